#pragma once
// The vehicle of a car object: a raycast vehicle whose chassis is the object's Rigidbody. Game code sets its
// inputs every physics step; the car's wheels are child objects named "Wheel0".. in the vehicle's order.
// The car's tuning is scene data ("tuning", keys in camelCase, missing keys keep the default tuning). The
// Rigidbody's mass, drag and angular drag are the chassis's (the tuning has no mass of its own).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/physics/vehicle.h"
#include "platform/core/reflection.h"

namespace skyramp {

template <>
struct FieldCodec<physics::Drive> {
    /// "front", "rear" or "all".
    static ReadError read(const nlohmann::json& j, physics::Drive& v, ReadContext& ctx);
    static nlohmann::json write(physics::Drive v, WriteContext&);
};

template <>
struct FieldCodec<physics::WheelPlacement> {
    /// {"position": [x, y, z], "front": true}
    static ReadError read(const nlohmann::json& j, physics::WheelPlacement& v, ReadContext& ctx);
    static nlohmann::json write(const physics::WheelPlacement& v, WriteContext& ctx);
};

template <>
struct FieldCodec<physics::VehicleTuning> {
    /// An object of tuning keys; an unknown key is refused.
    static ReadError read(const nlohmann::json& j, physics::VehicleTuning& v, ReadContext& ctx);
    static nlohmann::json write(const physics::VehicleTuning& v, WriteContext& ctx);
};

/// The tuning a car prefab's scene data gives the CarController of its first object, with the mass of its
/// Rigidbody; null with `error` set when the data has no car or a bad tuning.
[[nodiscard]] std::optional<physics::VehicleTuning> prefab_tuning(const nlohmann::json& prefab,
                                                                  std::string& error);

/// The tunings of the car prefabs `<folder>/car0.json`, `car1.json`.. up to the first one missing; a prefab
/// that cannot be read is logged and stops the list.
[[nodiscard]] std::vector<physics::VehicleTuning> car_prefab_tunings(const std::string& folder);

class CarController : public Component {
public:
    physics::VehicleTuning tuning;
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
