/*
 * Packs the component's settings into the renderer's directional light, leaving out the alpha of
 * both colours.
 */
#include "platform/view/light.h"

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void Light::describe(Describer<Light>& d) {
    d.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient)
        .field("shadows", &Light::shadows)
        .field("softShadows", &Light::softShadows)
        .field("shadowDistance", &Light::shadowDistance);
}

render::DirectionalLight Light::light() const {
    render::DirectionalLight l;
    // Read from the transform at each call, so turning the object turns the light, while its
    // position plays no part.
    l.direction = transform().forward();
    l.colour = {color.r, color.g, color.b};
    l.intensity = intensity;
    l.ambient = {ambient.r, ambient.g, ambient.b};
    l.shadows = shadows;
    l.soft_shadows = softShadows;
    l.shadow_distance = shadowDistance;
    return l;
}

}  // namespace skyramp
