#pragma once
// The vehicle of a car object: a raycast vehicle whose chassis is the object's Rigidbody. Game code sets its
// inputs every physics step; the car's wheels are child objects named "Wheel0".. in the vehicle's order.

#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/physics/vehicle.h"
#include "platform/reflection.h"

namespace skyramp {

class CarController : public Component {
public:
    int preset = 0;  ///< index into the eight car tunings
    bool jumpDetection = true;

    static void describe(Describer<CarController>& d);

    void set_accelerator(float v) { input_.accelerator = v; }
    void set_brake(float v) { input_.brake = v; }
    void set_steering(float v) { input_.steering = v; }
    void set_handbrake(bool v) { input_.handbrake = v; }
    void set_pitch(float v) { input_.pitch = v; }
    void set_yaw(float v) { input_.yaw = v; }
    void set_roll(float v) { input_.roll = v; }
    void set_boost(bool v) { input_.boost = v; }
    void set_shift_hold(float up, float down) {
        input_.shift_up_hold = up;
        input_.shift_down_hold = down;
    }
    void shift_up();
    void shift_down();
    [[nodiscard]] const physics::VehicleInput& input() const { return input_; }

    [[nodiscard]] int wheels_on_ground() const;
    [[nodiscard]] bool airborne() const { return wheels_on_ground() == 0; }
    [[nodiscard]] float speed_kmh() const;
    [[nodiscard]] int gear() const;
    /// The stunt detector's state after the last physics step.
    [[nodiscard]] const physics::StuntState& stunts() const;
    [[nodiscard]] physics::Vehicle* vehicle() const { return vehicle_.get(); }
    [[nodiscard]] const physics::VehicleTuning& tuning() const;

    void on_enable() override;
    void on_disable() override;
    void fixed_update() override;
    void update() override;

private:
    void place_wheels();
    std::unique_ptr<physics::Vehicle> vehicle_;
    physics::VehicleInput input_;
};

}  // namespace skyramp
