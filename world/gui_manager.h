#pragma once
// Lays the minimap's render texture into its rectangle of the screen, beneath the HUD controls, while the
// level is being driven.

#include <string>

#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"
#include "platform/view/screen_material.h"
#include "platform/view/screen_pass.h"

namespace skyramp {

class GUIManager : public ScreenPainter {
public:
    std::string MiniMapTexture;  ///< the render texture the minimap camera draws into (its targetTexture)
    Ref<ScreenMaterial> MiniMapMaterial;
    Vec2 _Pos{0.75f, 0};       ///< top-left corner, as parts of the screen width and height from the top left
    Vec2 _Size{0.25f, 0.25f};  ///< as parts of the screen width and height

    static void describe(Describer<GUIManager>& d);

    void paint(ScreenPass& pass) override;
    /// The minimap's rectangle in pixels of a `screen`-sized window, origin top left.
    [[nodiscard]] render::UiRect rectangle(glm::ivec2 screen) const;

private:
    /// A level without its screens controller draws the map whenever it is not over.
    [[nodiscard]] static bool driving_controls_shown();
};

}  // namespace skyramp
