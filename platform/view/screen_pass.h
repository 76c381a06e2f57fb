#pragma once
// The immediate-mode screen pass: components that draw straight onto the screen each frame, beneath the
// screen elements (HUD controls), and the render textures cameras fill for them.

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/render/render_frame.h"

namespace skyramp {

class Camera;
class ScreenMaterial;

/// A render texture laid into a screen rectangle.
struct TextureDraw {
    std::string texture;
    render::UiRect rect;  ///< window pixels, origin top left
    float corner_radius = 0;
    float border_width = 0;
    glm::vec4 border_colour{1, 1, 1, 0.9f};
};

class ScreenPass {
public:
    explicit ScreenPass(glm::ivec2 screen) : screen_(screen) {}

    /// Window pixels.
    [[nodiscard]] glm::ivec2 screen() const { return screen_; }
    /// Draws the named render texture with `material` into `rect` (window pixels, origin top left).
    void draw_texture(const std::string& texture, const ScreenMaterial& material, render::UiRect rect);
    [[nodiscard]] const std::vector<TextureDraw>& draws() const { return draws_; }

private:
    glm::ivec2 screen_;
    std::vector<TextureDraw> draws_;
};

/// A component that draws in the screen pass; called once per drawn frame while enabled and shown.
class ScreenPainter : public Component {
public:
    virtual void paint(ScreenPass& pass) = 0;
};

/// Runs the painters and puts the first texture drawn by a camera (`targets`: texture name -> camera) into
/// the frame's second view; a texture no camera fills draws nothing.
void run_screen_pass(const std::vector<ScreenPainter*>& painters,
                     const std::map<std::string, const Camera*>& targets, glm::ivec2 window,
                     render::RenderFrame& frame);

}  // namespace skyramp
