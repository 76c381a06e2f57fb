/*
 * Turns a car's JSON tuning into a VehicleTuning and back, and runs the vehicle built from it.
 * Reading and writing go through one table of keys, used both for the component's own field and
 * for tunings taken straight from prefab files. Enabling the component builds the vehicle with its
 * Rigidbody's mass and drags; from then on each fixed step hands it the collected inputs, and each
 * frame copies its wheel poses to the wheel objects. Disabling destroys the vehicle, and the
 * queries then answer with resting values.
 */
#include "platform/physics/car_controller.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/log.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace skyramp {

namespace {

using physics::Drive;
using physics::VehicleTuning;
using physics::WheelPlacement;

// One JSON key with the functions that read and write its field. They hide the field's type, so
// fields of different types fit in one list.
struct TuningKey {
    const char* name;
    std::function<ReadError(const nlohmann::json&, VehicleTuning&, ReadContext&)> read;
    std::function<nlohmann::json(const VehicleTuning&, WriteContext&)> write;
};

// F is deduced from the member pointer and selects the FieldCodec, so a new tuning field needs
// only a line in the table, provided its type has a codec.
template <class F>
TuningKey key(const char* name, F VehicleTuning::*member) {
    return {
        name,
        [member](const nlohmann::json& j, VehicleTuning& t, ReadContext& ctx) {
            return FieldCodec<F>::read(j, t.*member, ctx);
        },
        [member](const VehicleTuning& t, WriteContext& ctx) { return FieldCodec<F>::write(t.*member, ctx); }};
}

// The one list that both reading and writing follow: a field left out here is refused as an
// unknown key when read and is not written. The mass is absent because it comes from the
// Rigidbody.
const std::vector<TuningKey>& tuning_keys() {
    static const std::vector<TuningKey> keys{
        key("name", &VehicleTuning::name),
        key("halfExtents", &VehicleTuning::half_extents),
        key("centreOfMass", &VehicleTuning::centre_of_mass),
        key("wheels", &VehicleTuning::wheels),
        key("wheelRadius", &VehicleTuning::wheel_radius),
        key("wheelWidth", &VehicleTuning::wheel_width),
        key("suspensionRestLength", &VehicleTuning::suspension_rest_length),
        key("suspensionTravel", &VehicleTuning::suspension_travel),
        key("suspensionStiffness", &VehicleTuning::suspension_stiffness),
        key("suspensionCompression", &VehicleTuning::suspension_compression),
        key("suspensionRelaxation", &VehicleTuning::suspension_relaxation),
        key("frictionSlip", &VehicleTuning::friction_slip),
        key("rollInfluence", &VehicleTuning::roll_influence),
        key("pitchInfluence", &VehicleTuning::pitch_influence),
        key("drive", &VehicleTuning::drive),
        key("maxEngineForce", &VehicleTuning::max_engine_force),
        key("torqueCurve", &VehicleTuning::torque_curve),
        key("gearCount", &VehicleTuning::gear_count),
        key("firstGearShare", &VehicleTuning::first_gear_share),
        key("topSpeed", &VehicleTuning::top_speed),
        key("reverseSpeed", &VehicleTuning::reverse_speed),
        key("automatic", &VehicleTuning::automatic),
        key("shiftHoldTime", &VehicleTuning::shift_hold_time),
        key("brakeForce", &VehicleTuning::brake_force),
        key("handbrakeForce", &VehicleTuning::handbrake_force),
        key("handbrakeGrip", &VehicleTuning::handbrake_grip),
        key("steeringAngle", &VehicleTuning::steering_angle),
        key("steeringAtTopSpeed", &VehicleTuning::steering_at_top_speed),
        key("steeringSpeed", &VehicleTuning::steering_speed),
        key("downforce", &VehicleTuning::downforce),
        key("airControl", &VehicleTuning::air_control),
        key("airSpinDamping", &VehicleTuning::air_spin_damping),
        key("airUpright", &VehicleTuning::air_upright),
        key("landingCushion", &VehicleTuning::landing_cushion),
        key("boostForce", &VehicleTuning::boost_force),
        key("boostTopSpeed", &VehicleTuning::boost_top_speed),
    };
    return keys;
}

// Searched by name when reading and by value when writing, so the two directions cannot disagree.
constexpr std::pair<Drive, const char*> drive_names[] = {
    {Drive::front, "front"}, {Drive::rear, "rear"}, {Drive::all, "all"}};

/// Reads `j[name]` into `read` with the path extended by the name.
ReadError read_member(const nlohmann::json& j, const std::string& name, ReadContext& ctx,
                      const std::function<ReadError(const nlohmann::json&)>& read) {
    // The path is cut back to this length whatever the read returns, so the next member does not
    // inherit the name. While "drive" is read under "/objects/0/CarController/tuning", the path is
    // "/objects/0/CarController/tuning/drive".
    const size_t base = ctx.path.size();
    ctx.path += "/" + name;
    // The const operator[] needs the key to exist; callers take the name from j's own items.
    ReadError error = read(j[name]);
    ctx.path.resize(base);
    return error;
}

// Tunings hold no references, so nothing is ever deferred.
class PlainReadContext final : public ReadContext {
public:
    void defer_reference(const nlohmann::json&, Assign) override {}
};

/// The fields of the first component of `type` on a prefab's root object; null without one.
const nlohmann::json* root_component_fields(const nlohmann::json& prefab, std::string_view type) {
    // Each level is checked before it is indexed, since a const lookup of a missing key is
    // undefined behaviour in nlohmann::json. A discarded document from a failed parse is not an
    // object and ends here too.
    if (!prefab.is_object() || !prefab.contains("objects") || !prefab["objects"].is_array() ||
        prefab["objects"].empty())
        return nullptr;
    const nlohmann::json& root = prefab["objects"][0];
    if (!root.is_object() || !root.contains("components") || !root["components"].is_array()) return nullptr;
    for (const nlohmann::json& component : root["components"])
        if (component.is_object() && component.value("type", "") == type) {
            // Static because its address is returned. A component without "fields" yields this
            // empty object, which callers can tell from null, the answer for no such component.
            static const nlohmann::json none = nlohmann::json::object();
            return component.contains("fields") ? &component["fields"] : &none;
        }
    return nullptr;
}

}  // namespace

ReadError FieldCodec<Drive>::read(const nlohmann::json& j, Drive& v, ReadContext& ctx) {
    for (const auto& [drive, name] : drive_names)
        if (j.is_string() && j.get<std::string>() == name) {
            v = drive;
            return {};
        }
    // Reached for a value that is not a string as well as for an unknown name; v is left as it
    // was.
    return ctx.fail("expected \"front\", \"rear\" or \"all\"");
}

nlohmann::json FieldCodec<Drive>::write(Drive v, WriteContext&) {
    for (const auto& [drive, name] : drive_names)
        if (drive == v) return name;
    return nullptr;
}

ReadError FieldCodec<WheelPlacement>::read(const nlohmann::json& j, WheelPlacement& v, ReadContext& ctx) {
    if (!j.is_object()) return ctx.fail("expected a wheel {position, front}");
    // Members that are absent leave v's values alone, and the first bad one ends the read, with
    // the members before it already stored.
    for (const auto& [name, value] : j.items()) {
        ReadError error;
        if (name == "position")
            error = read_member(j, name, ctx, [&](const nlohmann::json& m) {
                return FieldCodec<Vec3>::read(m, v.position, ctx);
            });
        else if (name == "front")
            error = read_member(j, name, ctx, [&](const nlohmann::json& m) {
                return FieldCodec<bool>::read(m, v.front, ctx);
            });
        else
            error = ctx.fail("unexpected member \"" + name + "\"");
        if (error) return error;
    }
    return {};
}

nlohmann::json FieldCodec<WheelPlacement>::write(const WheelPlacement& v, WriteContext& ctx) {
    return {{"position", FieldCodec<Vec3>::write(v.position, ctx)}, {"front", v.front}};
}

// Overwrites only the keys present in j, so the caller decides the defaults by what v holds
// beforehand. After an error v may be partly changed.
ReadError FieldCodec<VehicleTuning>::read(const nlohmann::json& j, VehicleTuning& v, ReadContext& ctx) {
    if (!j.is_object()) return ctx.fail("expected an object of tuning values");
    for (const auto& [name, value] : j.items()) {
        const auto& keys = tuning_keys();
        const auto found = std::find_if(keys.begin(), keys.end(),
                                        [&name = name](const TuningKey& k) { return name == k.name; });
        if (found == keys.end()) return ctx.fail("no tuning value \"" + name + "\"");
        if (auto error =
                read_member(j, name, ctx, [&](const nlohmann::json& m) { return found->read(m, v, ctx); }))
            return error;
    }
    return {};
}

nlohmann::json FieldCodec<VehicleTuning>::write(const VehicleTuning& v, WriteContext& ctx) {
    nlohmann::json out = nlohmann::json::object();
    // Writes every listed key, also those still at their default, so a saved tuning keeps its
    // values if the defaults change.
    for (const TuningKey& k : tuning_keys()) out[k.name] = k.write(v, ctx);
    return out;
}

std::optional<VehicleTuning> prefab_tuning(const nlohmann::json& prefab, std::string& error) {
    const nlohmann::json* fields = root_component_fields(prefab, "CarController");
    const nlohmann::json* body = root_component_fields(prefab, "Rigidbody");
    // Both components are required: one carries the tuning, the other the mass.
    if (!fields || !body) {
        error = "no CarController and Rigidbody on the first object";
        return std::nullopt;
    }
    VehicleTuning tuning;
    // The car weighs what its Rigidbody says, as it does when driven.
    tuning.mass = body->value("mass", Rigidbody().mass);
    // A car without a "tuning" entry is valid and gets the default values with its Rigidbody's
    // mass.
    if (!fields->contains("tuning")) return tuning;
    PlainReadContext ctx;
    // Starting path for error messages; it names the component by type instead of by its index in
    // the array.
    ctx.path = "/objects/0/CarController/tuning";
    if (auto failed = FieldCodec<VehicleTuning>::read((*fields)["tuning"], tuning, ctx)) {
        error = *failed;
        return std::nullopt;
    }
    return tuning;
}

std::vector<VehicleTuning> car_prefab_tunings(const std::string& folder) {
    std::vector<VehicleTuning> tunings;
    // Numbers must run without a gap: with car0, car1 and car3 in the folder the result holds two
    // tunings.
    for (int k = 0;; ++k) {
        const std::string path = folder + "/car" + std::to_string(k) + ".json";
        std::ifstream file(path);
        if (!file) return tunings;
        std::string error;
        // With exceptions off, malformed JSON gives a discarded value, which prefab_tuning refuses
        // like any other document without a car.
        const nlohmann::json doc = nlohmann::json::parse(file, nullptr, false);
        std::optional<VehicleTuning> tuning = prefab_tuning(doc, error);
        if (!tuning) {
            log::error(path + ": " + error);
            // Stopping instead of skipping keeps entry k of the list the tuning of car k.
            return tunings;
        }
        tunings.push_back(std::move(*tuning));
    }
}

void CarController::describe(Describer<CarController>& d) {
    d.field("tuning", &CarController::tuning).field("jumpDetection", &CarController::jumpDetection);
}

// The order matters: the reserved user value goes into the vehicle's constructor, and the chassis
// that is registered under it and given the drags exists only after that.
void CarController::on_enable() {
    auto* system = engine().find_system<PhysicsSystem>();
    auto* rigidbody = game_object().get_component<Rigidbody>();
    if (!system || !rigidbody) {
        log::error(game_object().path() + ": CarController needs the physics and a Rigidbody on its object");
        return;
    }
    // Works on a copy, so the Rigidbody's mass does not leak into the component's tuning. Later
    // edits of the tuning field take effect when the component is next enabled.
    physics::VehicleTuning t = tuning;
    t.mass = rigidbody->mass;
    const std::uint64_t user = system->reserve_external(*rigidbody, t.centre_of_mass);
    const physics::Pose start{transform().position(), transform().rotation()};
    // The layer is held to 0..31: -1 becomes 0 and 40 becomes 31.
    vehicle_ = std::make_unique<physics::Vehicle>(
        system->world(), t, start, user, static_cast<std::uint32_t>(std::clamp(game_object().layer, 0, 31)));
    vehicle_->stunt_detector().jump_detection = jumpDetection;
    system->set_external_body(user, vehicle_->chassis());
    system->world().set_linear_drag(vehicle_->chassis(), rigidbody->drag);
    system->world().set_angular_drag(vehicle_->chassis(), rigidbody->angularDrag);
}

void CarController::on_disable() {
    // The collected inputs are kept, so a vehicle built by a later enable starts from the last
    // ones set.
    vehicle_.reset();
}

void CarController::shift_up() {
    if (vehicle_) vehicle_->shift_up();
}

void CarController::shift_down() {
    if (vehicle_) vehicle_->shift_down();
}

// Gives 0 without a vehicle, so airborne() is true while the component is disabled.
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
    // Static because a reference is returned, which must outlive the call.
    static const physics::StuntState none;
    return vehicle_ ? vehicle_->stunts() : none;
}

// The setters only store values; they reach the vehicle here, so of several calls between two
// steps the last one counts. Gear shifts bypass this and go to the vehicle at once.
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
        // A wheel without a matching child object is simply not drawn from here; the others are
        // still placed.
        if (!wheel) continue;
        const physics::Pose p = vehicle_->wheel_pose(i);
        wheel->transform().set_position(p.position);
        wheel->transform().set_rotation(p.rotation);
    }
}

}  // namespace skyramp
