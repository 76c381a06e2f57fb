/*
 * Adds the view's component types to a registry. Finding MeshRenderer there stands for the whole
 * set and makes a repeated call do nothing, so MeshRenderer must not be added separately
 * beforehand.
 */
#include "platform/view/view_components.h"

#include "platform/core/reflection.h"
#include "platform/view/atmosphere.h"
#include "platform/view/camera.h"
#include "platform/view/ground_marks.h"
#include "platform/view/light.h"
#include "platform/view/mesh_renderer.h"
#include "platform/view/particle_system.h"
#include "platform/view/screen_material.h"

namespace skyramp {

void register_view_components(ComponentRegistry& registry) {
    if (registry.has<MeshRenderer>()) return;
    registry.add<MeshRenderer>();
    registry.add<Camera>();
    registry.add<Light>();
    registry.add<Atmosphere>();
    registry.add<ParticleSystem>();
    registry.add<ScreenMaterial>();
    registry.add<GroundMarks>();
}

}  // namespace skyramp
