#include "world/world_components.h"

#include "platform/reflection.h"
#include "world/auto_object.h"
#include "world/car_spawner.h"
#include "world/car_trigger.h"
#include "world/collision_prompt.h"
#include "world/ending_shashka.h"
#include "world/fire_works.h"
#include "world/menu_trigger.h"
#include "world/police_trigger.h"
#include "world/timed_event.h"
#include "world/wait_to_win.h"

namespace skyramp {

void register_world_components(ComponentRegistry& registry) {
    if (registry.find("CarTrigger")) return;
    registry.add<CarTrigger>("CarTrigger");
    registry.add<MenuTrigger>("MenuTrigger");
    registry.add<CollisionPrompt>("CollisionPrompt");
    registry.add<PoliceTrigger>("PoliceTrigger");
    registry.add<TimedEvent>("TimedEvent");
    registry.add<AutoObject>("AutoObject");
    registry.add<WaitToWin>("WaitToWin");
    registry.add<CarSpawner>("CarSpawner");
    registry.add<FireWorks>("FireWorks");
    registry.add<EndingShashka>("EndingShashka");
}

}  // namespace skyramp
