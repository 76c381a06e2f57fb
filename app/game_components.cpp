/*
 * Fills one registry with component types by calling each module's own register function, and adds
 * WaypointDriver and SpeedLabel directly. The program's main does this on the global registry
 * before it reads the build list and starts a run, so a new module needs its call here.
 */
#include "app/game_components.h"

#include "ads/ads_components.h"
#include "app/speed_label.h"
#include "content/content_components.h"
#include "level/level_components.h"
#include "menu/menu_components.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_components.h"
#include "platform/platform_components.h"
#include "platform/view/view_components.h"
#include "story/story_components.h"
#include "tools/driver/waypoint_driver.h"
#include "world/world_components.h"

namespace skyramp {

void register_game_components(ComponentRegistry& registry) {
    register_platform_components(registry);
    registry.add<WaypointDriver>();
    register_view_components(registry);
    register_physics_components(registry);
    register_ads_components(registry);
    register_level_components(registry);
    register_content_components(registry);
    register_world_components(registry);
    register_menu_components(registry);
    register_story_components(registry);
    registry.add<SpeedLabel>();
}

}  // namespace skyramp
