#include "app/game_components.h"

#include "ads/ads_components.h"
#include "app/sandbox_driver.h"
#include "platform/physics/physics_components.h"
#include "platform/platform_components.h"
#include "platform/reflection.h"
#include "platform/view/view_components.h"

namespace skyramp {

void register_game_components(ComponentRegistry& registry) {
    register_platform_components(registry);
    register_view_components(registry);
    register_physics_components(registry);
    register_ads_components(registry);
    if (!registry.find("SandboxDriver")) registry.add<SandboxDriver>("SandboxDriver");
}

}  // namespace skyramp
