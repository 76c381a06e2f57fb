#include "platform/view/view_components.h"

#include "platform/view/atmosphere.h"
#include "platform/view/camera.h"
#include "platform/view/light.h"
#include "platform/view/mesh_renderer.h"
#include "platform/view/particle_system.h"
#include "platform/view/screen_material.h"

namespace skyramp {

void register_view_components(ComponentRegistry& registry) {
    if (registry.find("MeshRenderer")) return;
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<Camera>("Camera");
    registry.add<Light>("Light");
    registry.add<Atmosphere>("Atmosphere");
    registry.add<ParticleSystem>("ParticleSystem");
    registry.add<ScreenMaterial>("ScreenMaterial");
}

}  // namespace skyramp
