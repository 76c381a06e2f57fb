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
#include "platform/reflection.h"

namespace skyramp {

void register_level_components(ComponentRegistry& registry) {
    if (registry.find("GameManager")) return;
    registry.add<GameManager>("GameManager");
    registry.add<Speedometer>("Speedometer");
    registry.add<CarEffects>("CarEffects");
    registry.add<UIController>("UIController");
    registry.add<countDownTimer>("countDownTimer");
    registry.add<StarsCalculate>("StarsCalculate");
    registry.add<Starting_Anim>("Starting_Anim");
    registry.add<_321>("_321");
    registry.add<PlayerCarSpawner>("PlayerCarSpawner");
    registry.add<CarControlInput>("CarControlInput");
    registry.add<SteeringWheel>("SteeringWheel");
    registry.add<Car_Position>("Car_Position");
    registry.add<CarRecovery>("CarRecovery");
    registry.add<RespawnTrigger>("RespawnTrigger");
    registry.add<TriggerSystem>("TriggerSystem");
}

}  // namespace skyramp
