#pragma once
// A car on Bullet's raycast vehicle: drivetrain, brakes, steering, air control and a stunt detector.
// Car frame: +X right, +Y up, +Z forward (the engine's convention); origin at the centre of the chassis box.
//
// Sections: [tuning] [inputs] [stunt detector] [the vehicle] [bars]

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/physics_world.h"

namespace skyramp::physics {

// [SECTION] tuning

enum class Drive { front, rear, all };

struct WheelPlacement {
    glm::vec3 position{0.0f};  ///< where the suspension meets the chassis, car frame, metres
    bool front = false;        ///< front wheels steer
};

/// Four wheel mounts, car frame: `track` apart sideways, at `front_z` and `rear_z`, `height` up.
std::vector<WheelPlacement> four_wheels(float track, float front_z, float rear_z, float height);

/// A car's tuning. The defaults make a sound mid-range coupe; each shipped car's tuning is scene data of its
/// prefab (CarController's "tuning").

struct VehicleTuning {
    std::string name = "car";
    // chassis
    float mass = 1200.0f;                          ///< kg
    glm::vec3 half_extents{0.9f, 0.4f, 2.0f};      ///< metres, the chassis box
    glm::vec3 centre_of_mass{0.0f, -0.25f, 0.0f};  ///< car frame, metres
    // wheels and suspension
    std::vector<WheelPlacement> wheels = four_wheels(1.6f, 1.35f, -1.3f, -0.15f);
    float wheel_radius = 0.35f;           ///< metres
    float wheel_width = 0.25f;            ///< metres, for drawing
    float suspension_rest_length = 0.3f;  ///< metres, fully extended
    float suspension_travel = 0.2f;       ///< metres it compresses before bottoming out
    float suspension_stiffness = 40.0f;  ///< N/m per kg of car, each wheel; sag at rest = g / (wheels · this)
    float suspension_compression = 0.5f;  ///< damping ratio while compressing, 1 = critical
    float suspension_relaxation = 0.8f;   ///< damping ratio while extending, 1 = critical
    float friction_slip = 2.0f;           ///< tyre grip as a friction coefficient
    float roll_influence = 0.1f;          ///< 0..1; how much cornering forces roll the body
    float pitch_influence = 0.2f;         ///< 0..1; how much drive and brakes pitch the body
    // drivetrain
    Drive drive = Drive::rear;
    float max_engine_force = 9900.0f;  ///< N at the wheels, first gear, peak torque
    std::vector<float> torque_curve{0.75f, 0.9f, 1.0f, 0.95f, 0.85f};  ///< share of peak, idle..redline
    int gear_count = 5;
    float first_gear_share = 0.3f;    ///< first gear's top speed as a share of the car's top speed
    float top_speed = 45.0f;          ///< m/s, where the last gear hits the rev limiter
    float reverse_speed = 10.0f;      ///< m/s
    bool automatic = true;            ///< false: only gear presses and shift holds change gear
    float shift_hold_time = 0.4f;     ///< s a shift must be held before it repeats
    float brake_force = 12000.0f;     ///< N over all wheels at full brake
    float handbrake_force = 8000.0f;  ///< N over the rear wheels
    float handbrake_grip = 0.5f;      ///< share of rear grip left while the handbrake is on
    // steering
    float steering_angle = 0.55f;        ///< radians at full lock when slow
    float steering_at_top_speed = 0.3f;  ///< share of the lock left at top speed
    float steering_speed = 3.0f;         ///< radians per second the wheels turn toward the input
    // aids
    float downforce = 0.5f;         ///< extra load at top speed while all wheels touch, in car weights
    float air_control = 5.0f;       ///< rad/s² at full pitch, yaw or roll input in the air
    float air_spin_damping = 2.5f;  ///< 1/s; pitch and roll spin lost in the air without input
    float air_upright = 2.5f;       ///< 1/s²; how firmly the air turns the car toward the ground below
    float landing_cushion = 30.0f;  ///< m/s²; landings harder than this would bottom out are cushioned
    float boost_force = 9000.0f;    ///< N while boost is held
    float boost_top_speed = 58.0f;  ///< m/s above which boost stops pushing
};

// [SECTION] inputs

struct VehicleInput {
    float accelerator = 0.0f;  ///< -1..1; below 0 it brakes, and reverses once the car is nearly stopped
    float brake = 0.0f;        ///< 0..1
    float steering = 0.0f;     ///< -1 full left .. 1 full right
    bool handbrake = false;    ///< locks the rear wheels and loosens their grip
    float pitch = 0.0f;        ///< -1..1, in the air only; +1 lifts the nose
    float yaw = 0.0f;          ///< -1..1, in the air only; +1 turns right
    float roll = 0.0f;         ///< -1..1, in the air only; +1 dips the right side
    bool boost = false;
    float shift_up_hold = 0.0f;    ///< 0..1; above a half for shift_hold_time, shifts up and repeats
    float shift_down_hold = 0.0f;  ///< 0..1; the same, down
};

// [SECTION] stunt detector

struct JumpReport {
    float air_time = 0.0f;  ///< s
    float distance = 0.0f;  ///< metres over the ground plane from take-off to landing
    int flips = 0;          ///< whole turns about the car's right axis
    int rolls = 0;          ///< whole turns about its forward axis
    int spins = 0;          ///< whole turns about its up axis
};

struct StuntState {
    bool airborne = false;      ///< no wheel touches the ground
    float air_time = 0.0f;      ///< s since the last wheel left the ground, 0 on the ground
    bool jump_started = false;  ///< this step: airborne long enough to count as a jump
    bool jump_landed = false;   ///< this step: a jump ended; `last_jump` tells about it
    JumpReport current;         ///< the jump in progress
    JumpReport last_jump;
};

/// Follows one car every step: airborne time, jumps and the turns made in the air.
class StuntDetector {
public:
    bool jump_detection = true;   ///< false: only `airborne` and `air_time` are kept
    float min_jump_time = 0.3f;   ///< s in the air before a hop counts as a jump
    float turn_tolerance = 0.5f;  ///< radians a turn may fall short of a whole one and still count

    /// Call once per game step with the wheels touching, the car's pose after the step and the step in s.
    void update(int wheels_on_ground, const Pose& pose, float dt);
    void reset();
    [[nodiscard]] const StuntState& state() const { return state_; }

private:
    [[nodiscard]] int whole_turns(float radians) const;
    StuntState state_;
    Pose previous_;
    glm::vec3 turned_{0.0f};  // radians about right, up, forward since take-off
    glm::vec3 take_off_{0.0f};
    bool jumping_ = false;
    bool have_previous_ = false;
};

// [SECTION] the vehicle

/// One car in a PhysicsWorld; the world must outlive it. It steps with the world, once per game step.
class Vehicle {
public:
    /// Adds the chassis at `start` (the car frame); a bad tuning is logged and leaves a car without a body.
    Vehicle(PhysicsWorld& world, const VehicleTuning& tuning, const Pose& start, std::uint64_t user = 0,
            std::uint32_t layer = 0);
    ~Vehicle();  ///< removes the chassis from the world
    Vehicle(const Vehicle&) = delete;
    Vehicle& operator=(const Vehicle&) = delete;

    void set_input(const VehicleInput& input);  ///< taken from the next step on; values are clamped
    [[nodiscard]] const VehicleInput& input() const;
    void shift_up();    ///< one press, taken by the next step; manual gearbox only
    void shift_down();  ///< one press, taken by the next step; manual gearbox only
    void set_automatic(bool automatic);
    /// Puts the car at `pose` at rest, wheels straight, in first gear, the stunt detector cleared.
    void reset(const Pose& pose);

    [[nodiscard]] BodyId chassis() const;   ///< the rigid body: velocity, drag, contacts go through the world
    [[nodiscard]] float speed() const;      ///< m/s along the car's forward axis, negative when reversing
    [[nodiscard]] float speed_kmh() const;  ///< km/h, signed like speed()
    [[nodiscard]] int wheels_on_ground() const;
    [[nodiscard]] bool airborne() const;  ///< no wheel touches the ground
    [[nodiscard]] int gear() const;       ///< -1 reverse, 1..gear_count forward
    [[nodiscard]] Pose pose() const;      ///< the car frame in the world
    [[nodiscard]] std::size_t wheel_count() const;
    /// The wheel's centre; its rotation is the car's, steered about Y and spun about X (the axle).
    [[nodiscard]] Pose wheel_pose(std::size_t wheel) const;
    [[nodiscard]] const StuntState& stunts() const;
    [[nodiscard]] StuntDetector& stunt_detector();
    [[nodiscard]] const VehicleTuning& tuning() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// [SECTION] bars

/// Bars for a car screen, 0..1, from the tuning itself so that they match how the car drives.
struct VehicleBars {
    float acceleration = 0.0f;  ///< from the time to 80 km/h on the flat
    float top_speed = 0.0f;
    float handling = 0.0f;  ///< from grip and steering lock
};

[[nodiscard]] VehicleBars vehicle_bars(const VehicleTuning& tuning);
/// Seconds from rest to `kmh` on flat ground by the drivetrain alone; infinity if never.
[[nodiscard]] float time_to_speed(const VehicleTuning& tuning, float kmh);

}  // namespace skyramp::physics
