#include "platform/physics/car_controller.h"

#include <algorithm>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace skyramp {

void CarController::describe(Describer<CarController>& d) {
    d.field("preset", &CarController::preset).field("jumpDetection", &CarController::jumpDetection);
}

const physics::VehicleTuning& CarController::tuning() const {
    const auto& presets = physics::vehicle_presets();
    return presets[static_cast<size_t>(std::clamp(preset, 0, static_cast<int>(presets.size()) - 1))];
}

void CarController::on_enable() {
    auto* system = engine().find_system<PhysicsSystem>();
    auto* rigidbody = game_object().get_component<Rigidbody>();
    if (!system || !rigidbody) {
        log::error(game_object().path() + ": CarController needs the physics and a Rigidbody on its object");
        return;
    }
    const physics::VehicleTuning& t = tuning();
    const std::uint64_t user = system->reserve_external(*rigidbody, t.centre_of_mass);
    const physics::Pose start{transform().position(), transform().rotation()};
    vehicle_ = std::make_unique<physics::Vehicle>(
        system->world(), t, start, user, static_cast<std::uint32_t>(std::clamp(game_object().layer, 0, 31)));
    vehicle_->stunt_detector().jump_detection = jumpDetection;
    system->set_external_body(user, vehicle_->chassis());
    system->world().set_linear_drag(vehicle_->chassis(), rigidbody->drag);
}

void CarController::on_disable() {
    vehicle_.reset();
}

void CarController::shift_up() {
    if (vehicle_) vehicle_->shift_up();
}

void CarController::shift_down() {
    if (vehicle_) vehicle_->shift_down();
}

int CarController::wheels_on_ground() const {
    return vehicle_ ? vehicle_->wheels_on_ground() : 0;
}

float CarController::speed_kmh() const {
    return vehicle_ ? vehicle_->speed_kmh() : 0;
}

int CarController::gear() const {
    return vehicle_ ? vehicle_->gear() : 1;
}

const physics::StuntState& CarController::stunts() const {
    static const physics::StuntState none;
    return vehicle_ ? vehicle_->stunts() : none;
}

void CarController::fixed_update() {
    if (vehicle_) vehicle_->set_input(input_);
}

void CarController::update() {
    place_wheels();
    if (auto* sound = game_object().get_component<EngineSound>()) sound->set_speed(speed_kmh());
}

void CarController::place_wheels() {
    if (!vehicle_) return;
    for (size_t i = 0; i < vehicle_->wheel_count(); ++i) {
        GameObject* wheel = game_object().find_child("Wheel" + std::to_string(i));
        if (!wheel) continue;
        const physics::Pose p = vehicle_->wheel_pose(i);
        wheel->transform().set_position(p.position);
        wheel->transform().set_rotation(p.rotation);
    }
}

}  // namespace skyramp
