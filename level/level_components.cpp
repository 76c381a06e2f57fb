/*
 * Enters the level's component types into a registry in one pass.
 */
#include "level/level_components.h"

#include "level/car_control_input.h"
#include "level/car_effects.h"
#include "level/car_position.h"
#include "level/car_recovery.h"
#include "level/count_down_timer.h"
#include "level/game_manager.h"
#include "level/player_car_spawner.h"
#include "level/respawn_trigger.h"
#include "level/speedometer.h"
#include "level/stars_calculate.h"
#include "level/starting_anim.h"
#include "level/steering_wheel.h"
#include "level/three_two_one.h"
#include "level/trigger_system.h"
#include "level/ui_controller.h"
#include "platform/core/reflection.h"

namespace skyramp {

// A new level component needs its own line here, next to its include, before this function can
// make it known to the registry.
void register_level_components(ComponentRegistry& registry) {
    // GameManager stands for the whole list: it is added first, so finding it means an earlier
    // call has been here. Registering it by another route beforehand would skip all the other
    // types.
    if (registry.has<GameManager>()) return;
    registry.add<GameManager>();
    registry.add<Speedometer>();
    registry.add<CarEffects>();
    registry.add<UIController>();
    registry.add<countDownTimer>();
    registry.add<StarsCalculate>();
    registry.add<Starting_Anim>();
    registry.add<_321>();
    registry.add<PlayerCarSpawner>();
    registry.add<CarControlInput>();
    registry.add<SteeringWheel>();
    registry.add<Car_Position>();
    registry.add<CarRecovery>();
    registry.add<RespawnTrigger>();
    registry.add<TriggerSystem>();
}

}  // namespace skyramp
