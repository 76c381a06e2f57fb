/*
 * Reacts to the first collider with the right tag by handing the zone's pose to the level car's
 * Car_Position, then destroys the zone's own object.
 */
#include "level/respawn_trigger.h"

#include "level/car_position.h"
#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/collider.h"

namespace skyramp {

void RespawnTrigger::describe(Describer<RespawnTrigger>& d) {
    d.field("CarTag", &RespawnTrigger::CarTag);
}

void RespawnTrigger::on_trigger_enter(Collider& other) {
    if (other.game_object().tag != CarTag) return;
    GameManager* level = GameManager::GM.get();
    GameObject* car = level ? level->PlayerCar.get() : nullptr;
    if (auto* memory = car ? car->get_component<Car_Position>() : nullptr)
        memory->UpdatePosition(transform());
    // The zone is spent even when there is no level car to remember the pose.
    engine().destroy(game_object());
}

}  // namespace skyramp
