/*
 * Checks the level's PlayerCar on each physics step and rescues it when it cannot drive on. A car
 * below the floor fails the level; otherwise its pose and speed feed two step counters, and a full
 * counter sends it back through its Car_Position. The counters hold unbroken runs, so one good
 * step starts the wait again.
 */
#include "level/car_recovery.h"

#include <string>

#include "level/car_position.h"
#include "level/game_manager.h"
#include "level/level_scene.h"
#include "level/ui_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/car_controller.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/log.h"

namespace skyramp {

bool tipped_over(const CarController& vehicle) {
    const auto wheels = static_cast<int>(vehicle.tuning.wheels.size());
    // An up.y of 0.5 is a lean of 60 degrees. The wheel test spares a car that is upside down in a
    // loop with all its wheels touching.
    return vehicle.transform().up().y <= CarRecovery::tipped_up_y && vehicle.wheels_on_ground() < wheels;
}

void CarRecovery::describe(Describer<CarRecovery>& d) {
    d.field("floorHeight", &CarRecovery::floorHeight);
}

void CarRecovery::fixed_update() {
    GameManager* level = GameManager::GM.get();
    GameObject* car = level ? level->PlayerCar.get() : nullptr;
    // An ended level holds the car's last inputs while the finish drag stops it: that is no wedge.
    if (!car || GameManager::GameOver) {
        tipped_steps_ = stuck_steps_ = 0;
        return;
    }
    if (car->transform().position().y < floorHeight) {
        fall_out(*car);
        return;
    }
    if (const auto* vehicle = car->get_component<CarController>()) watch_pose(*car, *vehicle);
}

void CarRecovery::fall_out(GameObject& car) {
    log::info("Car fell below the level floor");
    // The test below relies on the failure sequence having raised GameOver already, which it does
    // before its first wait.
    GameManager::GM->callLevelFail(std::string(fall_text));
    // A failure guard left up by an earlier end refuses the fail; the car must not fall on for ever then.
    if (!GameManager::GameOver) recover(car, "fell below the level");
}

void CarRecovery::watch_pose(GameObject& car, const CarController& vehicle) {
    const bool tipped = tipped_over(vehicle);
    if (tipped) offer_respawn_button();
    const auto* body = car.get_component<Rigidbody>();
    // Speed counts in any direction, so a car sliding backwards under throttle is not stuck.
    // Without a body the car never counts as stuck.
    const bool stuck =
        body && glm::length(body->velocity()) < stuck_speed && vehicle.input().accelerator >= stuck_throttle;
    tipped_steps_ = tipped ? tipped_steps_ + 1 : 0;
    stuck_steps_ = stuck ? stuck_steps_ + 1 : 0;
    // With a fixed step of 0.02 s, for example, 3 s makes 150 steps. Lying over is tested first
    // and names the reason when both counters are full.
    if (tipped_steps_ >= recover_steps)
        recover(car, "upside down");
    else if (stuck_steps_ >= recover_steps)
        recover(car, "stuck");
}

void CarRecovery::recover(GameObject& car, const char* why) {
    // Cleared before the lookup, so a car without a Car_Position logs the error once per full wait
    // and not on each step.
    tipped_steps_ = stuck_steps_ = 0;
    auto* memory = car.get_component<Car_Position>();
    if (!memory) {
        log::error(std::string("Car recovery: the player's car has no Car_Position; it stays ") + why);
        return;
    }
    memory->SetPosition();
    log::info(std::string("Car recovered: ") + why);
}

void CarRecovery::offer_respawn_button() const {
    if (UIController* screens = GameManager::UC.get()) level::set_shown(screens->ReSpawn, true);
}

}  // namespace skyramp
