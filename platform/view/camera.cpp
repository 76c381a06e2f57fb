#include "platform/view/camera.h"

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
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
    const std::uint32_t never = layers.mask({"Invisible"});
    // Radar blips are drawn only by a camera that asks for them.
    if (culling.empty()) return ~(never | layers.mask({"Radar"}));
    std::uint32_t mask = 0;
    for (auto& name : culling)
        if (int i = layers.index(name); i >= 0) mask |= 1u << i;
    return mask & ~never;
}

render::Camera Camera::view() const {
    render::Camera c;
    c.position = transform().position();
    c.rotation = transform().rotation();
    c.fov = fieldOfView;
    c.near_plane = nearClip;
    c.far_plane = farClip;
    c.orthographic = orthographic;
    c.ortho_height = orthographicSize * 2;
    c.culling_mask = culling_mask();
    return c;
}

}  // namespace skyramp
