/*
 * Passes named inputs to the CarController on the same game object: the continuous ones in
 * fixed_update, the gear presses in update. Each physics step first publishes whether the car is
 * airborne, then stops if the level is not running, and otherwise sends the driving inputs only to
 * a car on the ground. The wheel references filled in start let steering choose between wheel,
 * tilt and axis.
 */
#include "level/car_control_input.h"

#include "level/game_manager.h"
#include "level/steering_wheel.h"
#include "level/ui_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/car_controller.h"

namespace skyramp {

void CarControlInput::describe(Describer<CarControlInput>& d) {
    d.field("accelAxis", &CarControlInput::accelAxis)
        .field("brakeAxis", &CarControlInput::brakeAxis)
        .field("steerAxis", &CarControlInput::steerAxis)
        .field("ebrakeAxis", &CarControlInput::ebrakeAxis)
        .field("boostButton", &CarControlInput::boostButton)
        .field("upshiftButton", &CarControlInput::upshiftButton)
        .field("downshiftButton", &CarControlInput::downshiftButton)
        .field("pitchAxis", &CarControlInput::pitchAxis)
        .field("yawAxis", &CarControlInput::yawAxis)
        .field("rollAxis", &CarControlInput::rollAxis)
        .field("SW", &CarControlInput::SW)
        .field("steeringObj", &CarControlInput::steeringObj)
        .field("steerFactor", &CarControlInput::steerFactor);
}

void CarControlInput::start() {
    UIController* screens = UIController::UC.get();
    // Without screens or a wheel, SW and steeringObj keep the values they already had.
    if (!screens || !screens->steeringWheel) return;
    steeringObj = screens->steeringWheel;
    SW = steeringObj->get_component<SteeringWheel>();
}

void CarControlInput::fixed_update() {
    auto* car = game_object().get_component<CarController>();
    if (!car) return;
    // Written before the checks below, so the flag stays current before the start and after the
    // end too.
    GameManager::isInAir = car->airborne();
    // Nothing drives the car before the start (the 3-2-1 hands over by starting the clock) or after the end.
    const GameManager* level = GameManager::GM.get();
    // With no GameManager the clock is not asked, so only GameOver can hold the inputs back.
    if (GameManager::GameOver || (level && !level->startTimer)) return;
    // In the air the car keeps the pedals and steering it took off with.
    if (!GameManager::isInAir) pass_driving_inputs(*car);
    pass_other_inputs(*car);
}

void CarControlInput::update() {
    const Input& input = engine().input();
    auto* car = game_object().get_component<CarController>();
    if (!car) return;
    if (!upshiftButton.empty() && input.key_pressed(upshiftButton)) car->shift_up();
    if (!downshiftButton.empty() && input.key_pressed(downshiftButton)) car->shift_down();
}

void CarControlInput::pass_driving_inputs(CarController& car) const {
    // An empty name leaves the car's last value in place instead of sending zero.
    if (!accelAxis.empty()) car.set_accelerator(axis(accelAxis));
    if (!brakeAxis.empty()) car.set_brake(axis(brakeAxis));
    if (!steerAxis.empty()) car.set_steering(steering());
}

float CarControlInput::steering() const {
    // The desktop's keys and pads steer through the axis alone.
    if (engine().device().desktop_input) return axis(steerAxis);
    // A wheel that is hidden does not count, and steering falls through to tilt or the axis.
    if (SW && steeringObj && steeringObj->shown()) return SW->GetClampedValue();
    const GameManager* level = GameManager::GM.get();
    // A steerFactor of 2 and a sideways reading of 0.25 give 0.5; no limit is applied here.
    if (level && level->useTilt) return steerFactor * engine().input().acceleration.x;
    return axis(steerAxis);
}

void CarControlInput::pass_other_inputs(CarController& car) const {
    // The axis becomes a switch: 0.6 is on, exactly 0.5 is still off.
    if (!ebrakeAxis.empty()) car.set_handbrake(axis(ebrakeAxis) > 0.5f);
    if (!pitchAxis.empty()) car.set_pitch(axis(pitchAxis));
    if (!yawAxis.empty()) car.set_yaw(axis(yawAxis));
    if (!rollAxis.empty()) car.set_roll(axis(rollAxis));
    if (!boostButton.empty()) car.set_boost(engine().input().key_held(boostButton));
    // Needs no check for empty names, because axis returns 0 for them.
    car.set_shift_hold(axis(upshiftButton), axis(downshiftButton));
}

float CarControlInput::axis(const std::string& name) const {
    return name.empty() ? 0 : engine().input().axis(name);
}

}  // namespace skyramp
