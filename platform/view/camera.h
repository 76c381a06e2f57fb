#pragma once
// A view of the world. The main camera (tagged "MainCamera", else the first full-screen camera) fills the
// screen; a camera with a smaller viewport is drawn into that part of the screen (the minimap).

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"
#include "platform/render/render_frame.h"

namespace skyramp {

class Camera : public Component {
public:
    float fieldOfView = 60;  ///< vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    bool orthographic = false;
    float orthographicSize = 50;  ///< half the height seen, metres
    /// Layer names drawn; empty draws every layer but "Radar" and "Invisible". No camera draws "Invisible".
    std::vector<std::string> culling;
    Vec4 viewport{0, 0, 1, 1};  ///< x, y, width, height as parts of the screen, from the bottom left
    float cornerRadius = 0;     ///< of a viewport camera's picture, as a part of its width
    Color background{0.2f, 0.3f, 0.25f, 1};
    float borderWidth = 0;  ///< pixels of outline around a viewport camera's picture
    /// Name of the render texture this camera draws into instead of the screen; a screen painter places
    /// that picture (GUIManager). Empty: the camera draws onto the screen.
    std::string targetTexture;

    static void describe(Describer<Camera>& d);

    /// Shakes the picture, not the object, by up to `metres`, dying away over `seconds` of game time; a
    /// weaker shake does not cut a stronger one short.
    void shake(float metres, float seconds);
    /// How far the picture is moved off the object now, world space.
    [[nodiscard]] Vec3 shake_offset() const;

    [[nodiscard]] bool full_screen() const { return viewport.z >= 1 && viewport.w >= 1; }
    /// The camera as the renderer takes it.
    [[nodiscard]] render::Camera view() const;
    [[nodiscard]] std::uint32_t culling_mask() const;

private:
    float shake_metres_ = 0, shake_seconds_ = 0;
    double shake_start_ = 0;
};

}  // namespace skyramp
