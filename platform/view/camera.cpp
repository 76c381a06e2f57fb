/*
 * Turns a camera component into the plain values the renderer takes, adding a fading shake to the
 * position on the way out. The shake is kept as strength, length and start in game time, and its
 * offset is worked out afresh at each call. It therefore needs no update step, and the object's
 * own transform is not written.
 */
#include "platform/view/camera.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/noise.h"
#include "platform/core/reflection.h"

namespace skyramp {

void Camera::describe(Describer<Camera>& d) {
    d.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("culling", &Camera::culling)
        .field("viewport", &Camera::viewport)
        .field("cornerRadius", &Camera::cornerRadius)
        .field("background", &Camera::background)
        .field("borderWidth", &Camera::borderWidth)
        .field("targetTexture", &Camera::targetTexture);
}

std::uint32_t Camera::culling_mask() const {
    const Layers& layers = Layers::global();
    // Taken out of both results below, so naming "Invisible" in culling has no effect.
    const std::uint32_t never = layers.mask({"Invisible"});
    // Radar blips are drawn only by a camera that asks for them.
    if (culling.empty()) return ~(never | layers.mask({"Radar"}));
    // Names that match no layer are skipped, so a list of only unknown names gives 0, not the
    // default of an empty list.
    std::uint32_t mask = 0;
    for (auto& name : culling)
        if (int i = layers.index(name); i >= 0) mask |= 1u << i;
    return mask & ~never;
}

void Camera::shake(float metres, float seconds) {
    if (seconds <= 0 || metres <= 0) return;
    const double now = engine().time().game_time();
    const float left = shake_seconds_ > 0 ? 1 - static_cast<float>(now - shake_start_) / shake_seconds_ : 0;
    if (metres < shake_metres_ * left * left) return;
    shake_metres_ = metres;
    shake_seconds_ = seconds;
    shake_start_ = now;
}

Vec3 Camera::shake_offset() const {
    if (shake_seconds_ <= 0) return Vec3(0);
    // Subtracted as doubles before narrowing, since a float loses fine steps once game time grows
    // large.
    const float t = static_cast<float>(engine().time().game_time() - shake_start_);
    const float left = std::clamp(1 - t / shake_seconds_, 0.0f, 1.0f);
    if (left <= 0) return Vec3(0);
    // A jolt of about 18 swings a second, falling off with the square of the time left.
    const float x = perlin_noise(t * 18, 3.7f) * 2 - 1, y = perlin_noise(11.3f, t * 18) * 2 - 1;
    // Halfway through, left is 0.5, so a shake of 0.4 m is scaled down to 0.1 m.
    return (transform().right() * x + transform().up() * y) * (shake_metres_ * left * left);
}

render::Camera Camera::view() const {
    render::Camera c;
    c.position = transform().position() + shake_offset();
    c.rotation = transform().rotation();
    c.fov = fieldOfView;
    c.near_plane = nearClip;
    c.far_plane = farClip;
    c.orthographic = orthographic;
    // The field is half the height seen, so 50 becomes 100 here.
    c.ortho_height = orthographicSize * 2;
    c.culling_mask = culling_mask();
    return c;
}

}  // namespace skyramp
