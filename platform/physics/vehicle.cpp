#include "platform/physics/vehicle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/store/log.h"
#include "platform/physics/bullet_world.h"

namespace skyramp::physics {

namespace {

constexpr float creep_speed = 1.0f;  // m/s; slower than this the accelerator's sign picks the direction
constexpr float hold_speed = 0.5f;   // m/s; slower than this an idle car is held by its brakes
constexpr float coast_deceleration = 0.5f;   // m/s² of rolling resistance when coasting
constexpr float upshift_rpm = 0.92f;         // share of a gear's top speed where the automatic shifts up
constexpr float downshift_rpm = 0.7f;        // share of the lower gear's top speed where it shifts down
constexpr float limiter_band = 0.05f;        // the rev limiter fades the force over this last share of a gear
constexpr float ground_probe_depth = 50.0f;  // m; how far below an airborne car the ground is looked for
constexpr float held = 0.5f;                 // an axis above this counts as held
constexpr float bar_sprint_kmh = 80.0f;      // the sprint behind the acceleration bar
constexpr float bar_step = 0.01f;            // s, the step of the drivetrain-only run behind the bars
constexpr float bar_give_up = 60.0f;         // s
constexpr float landing_after_flight = 0.2f;  // s in the air after which touching down is a landing
constexpr float lying_up_y = 0.5f;            // up axis height at or below which a car is tipped over
constexpr float lying_margin = 0.3f;  // m below the chassis's reach where a wheel-less car lies on something
constexpr float landing_window = 0.3f;           // s after touching down during which landings are cushioned
constexpr float chassis_friction = 0.4f;         // low, so a body scraping the track slides rather than snags
constexpr float suspension_force_limit = 20.0f;  // in car weights per wheel; the cushion does the rest
constexpr btScalar side_stiffness = 0.2f;        // share of a tyre's sideways slip taken out per sub-step
constexpr btScalar drive_grip_share = 2.0f;    // drive and braking may use twice the grip left over sideways
constexpr btScalar damper_speed_limit = 1.5f;  // m/s of suspension travel past which dampers stop adding
constexpr btScalar bump_stop_recovery = 0.2f;  // share of a bump stop overrun corrected per sub-step
constexpr btScalar bump_stop_speed = 2.0f;     // m/s at most to push a wheel back out of its bump stop

// [SECTION] drivetrain

float sample_curve(const std::vector<float>& curve, float x) {
    if (curve.size() == 1) return curve.front();
    const float at = std::clamp(x, 0.0f, 1.0f) * static_cast<float>(curve.size() - 1);
    const auto i = std::min(static_cast<std::size_t>(at), curve.size() - 2);
    return curve[i] + (curve[i + 1] - curve[i]) * (at - static_cast<float>(i));
}

float gear_top_speed(const VehicleTuning& t, int gear) {
    if (t.gear_count <= 1) return t.top_speed;
    const float steps_from_top =
        static_cast<float>(t.gear_count - gear) / static_cast<float>(t.gear_count - 1);
    return t.top_speed * std::pow(t.first_gear_share, steps_from_top);
}

float limiter(float rpm) {
    return std::clamp((1.0f - rpm) / limiter_band, 0.0f, 1.0f);
}

// Force at the wheels at full throttle: lower gears multiply torque in the ratio of their top speeds.
float engine_force(const VehicleTuning& t, int gear, float speed) {
    if (gear < 0) {
        const float rpm = std::max(0.0f, -speed) / t.reverse_speed;
        return t.max_engine_force * sample_curve(t.torque_curve, rpm) * limiter(rpm);
    }
    const float top = gear_top_speed(t, gear);
    const float rpm = std::max(0.0f, speed) / top;
    return t.max_engine_force * (gear_top_speed(t, 1) / top) * sample_curve(t.torque_curve, rpm) *
           limiter(rpm);
}

int automatic_gear(const VehicleTuning& t, int gear, float speed) {
    while (gear < t.gear_count && speed > upshift_rpm * gear_top_speed(t, gear)) ++gear;
    while (gear > 1 && speed < downshift_rpm * gear_top_speed(t, gear - 1)) --gear;
    return gear;
}

bool drives(Drive drive, bool front) {
    return drive == Drive::all || (drive == Drive::front) == front;
}

std::string tuning_fault(const VehicleTuning& t) {
    if (!(t.mass > 0)) return "mass must be positive";
    if (t.wheels.empty()) return "a car needs wheels";
    if (!(t.wheel_radius > 0) || !(t.suspension_rest_length > 0))
        return "wheel radius and rest length must be positive";
    if (t.suspension_travel < 0 || !(t.suspension_stiffness > 0))
        return "the suspension needs stiffness and travel";
    if (t.gear_count < 1 || t.torque_curve.empty()) return "a car needs a gear and a torque curve";
    if (!(t.top_speed > 0) || !(t.reverse_speed > 0)) return "top speeds must be positive";
    if (!(t.first_gear_share > 0) || t.first_gear_share > 1) return "first gear share must be in (0, 1]";
    return {};
}

// [SECTION] Bullet glue

class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(const PhysicsWorld::Impl& world, const btRigidBody* chassis)
        : world_(world), chassis_(chassis) {}

    // The chassis is left out of its own wheel rays, and wheels touch what its layer touches.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        const CastFilter filter{world_.filter.masks[chassis_->getUserIndex2()], chassis_, false};
        const std::optional<CastHit> hit = world_.cast(from, to, filter);
        last_hit_ = hit ? btRigidBody::upcast(hit->object) : nullptr;
        if (!hit) return nullptr;
        result.m_hitPointInWorld = hit->point;
        result.m_hitNormalInWorld = hit->normal;
        result.m_distFraction = hit->fraction;
        return const_cast<btCollisionObject*>(hit->object);
    }

    /// The body the last ray hit, if it is one.
    [[nodiscard]] const btRigidBody* last_hit() const { return last_hit_; }

private:
    const PhysicsWorld::Impl& world_;
    const btRigidBody* chassis_;
    const btRigidBody* last_hit_ = nullptr;
};

// Bullet's raycast vehicle with the car's own steps woven into its update.
class CarAction final : public btRaycastVehicle {
public:
    CarAction(btRigidBody* chassis, WheelRaycaster* raycaster, Vehicle::Impl& car)
        : btRaycastVehicle(btVehicleTuning(), chassis, raycaster), raycaster_(*raycaster), car_(car) {}
    void updateAction(btCollisionWorld* world, btScalar step) override;
    void updateVehicle(btScalar step) override;
    void updateFriction(btScalar step) override;

private:
    struct Push {
        btVector3 side, along, at;
        btScalar sideways, forward, roll;
    };
    void push_suspension(btScalar step);
    void spin_wheels(btScalar step);
    /// Velocity of the ground under wheel `i` at its contact: a moving platform's, so the tyres grip it
    /// and carry the car along instead of holding it still against the world.
    [[nodiscard]] btVector3 ground_velocity(int i) const;
    WheelRaycaster& raycaster_;
    Vehicle::Impl& car_;
    std::vector<const btRigidBody*> ground_;  // what each wheel stands on, from its last ray
    std::vector<btScalar> reach_;  // metres from each hard point to the ground, negative when out of reach
    std::vector<Push> pushes_;     // all wheels see the chassis as it was before any of them pushed
};

glm::vec3 local_turn(const glm::quat& from, const glm::quat& to) {
    glm::quat d = glm::inverse(from) * to;
    if (d.w < 0) d = -d;
    const glm::vec3 axis(d.x, d.y, d.z);
    const float s = glm::length(axis);
    if (s < 1e-7f) return glm::vec3(0.0f);
    return axis / s * (2.0f * std::atan2(s, d.w));
}

}  // namespace

// [SECTION] the car

struct Vehicle::Impl final : StepListener {
    Impl(PhysicsWorld& world, PhysicsWorld::Impl& internals, const VehicleTuning& tuning)
        : world(world), internals(internals), tuning(tuning) {}

    void build(const Pose& start, std::uint64_t user, std::uint32_t layer);
    void before_step(float dt) override;
    void after_step(float dt) override;
    void drive(float h);
    void assist(float h);
    void choose_gear(float dt);
    void manual_shifts(float dt);
    void steer(float h, float speed);
    void soften_dampers();
    void bump_stops(const std::vector<btScalar>& reach, float h);
    void air(float h);
    [[nodiscard]] bool lying_on_something() const;
    void cushion();
    void downforce(float h);
    [[nodiscard]] float forward_speed() const;
    [[nodiscard]] Pose frame() const;  // the car frame, from the chassis at its centre of mass
    [[nodiscard]] float pitch_influence() const { return tuning.pitch_influence; }
    [[nodiscard]] btVector3 axis(int column) const {
        return body->getWorldTransform().getBasis().getColumn(column);
    }
    [[nodiscard]] float gravity() const { return glm::length(internals.settings.gravity); }
    [[nodiscard]] int count_on_ground() const;
    /// A disabled chassis leaves the car at rest in its last state.
    [[nodiscard]] bool active() const { return world.enabled(chassis).value_or(false); }

    PhysicsWorld& world;
    PhysicsWorld::Impl& internals;
    VehicleTuning tuning;
    BodyId chassis;
    btRigidBody* body = nullptr;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<CarAction> action;
    VehicleInput input;
    bool automatic = true;
    int gear = 1;
    int presses = 0;  // net gear presses, up positive
    float hold_up = 0.0f;
    float hold_down = 0.0f;
    float steering = 0.0f;  // radians, positive to the right
    btVector3 ground_up{0, 1, 0};
    float flying = 0.0f;   // s without a wheel on the ground, by sub-steps
    float landing = 0.0f;  // s left of cushioning after a flight
    int on_ground = 0;
    std::vector<Pose> wheel_poses;
    StuntDetector stunts;
    int driven_wheels = 0;
    int rear_wheels = 0;
    struct Stop {
        btVector3 impulse, at;
    };
    std::vector<Stop> stops;  // every wheel judges the chassis as it was, so no wheel goes first
};

void CarAction::updateAction(btCollisionWorld*, btScalar step) {
    if (!car_.active()) return;
    car_.drive(step);
    updateVehicle(step);
    car_.assist(step);
}

// Bullet's own order (wheel rays, suspension, friction, wheel spin) with softer dampers and bump stops.
void CarAction::updateVehicle(btScalar step) {
    reach_.resize(m_wheelInfo.size());
    ground_.resize(m_wheelInfo.size());
    for (int i = 0; i < getNumWheels(); ++i) updateWheelTransform(i, false);
    for (int i = 0; i < getNumWheels(); ++i) {
        reach_[i] = rayCast(m_wheelInfo[i]);
        ground_[i] = raycaster_.last_hit();
    }
    car_.soften_dampers();
    updateSuspension(step);
    push_suspension(step);
    car_.bump_stops(reach_, step);
    updateFriction(step);
    spin_wheels(step);
}

btVector3 CarAction::ground_velocity(int i) const {
    const btRigidBody* ground = ground_[i];
    if (!ground || !ground->isKinematicObject()) return {0, 0, 0};
    return ground->getVelocityInLocalPoint(m_wheelInfo[i].m_raycastInfo.m_contactPointWS -
                                           ground->getCenterOfMassPosition());
}

// Per touching wheel: grip across the wheel first, so the car does not slide away under power, then drive
// or rolling resistance along it with what grip is left. Impulses act nearer the centre of mass than the
// tyres do (roll and pitch influence), so cornering and throttle lean the body without tipping it.
void CarAction::updateFriction(btScalar step) {
    int touching = 0;
    for (int i = 0; i < getNumWheels(); ++i) touching += m_wheelInfo[i].m_raycastInfo.m_isInContact;
    if (touching == 0) return;
    btRigidBody& chassis = *getRigidBody();
    const btMatrix3x3& basis = chassis.getWorldTransform().getBasis();
    const btVector3 up = basis.getColumn(1);
    pushes_.clear();
    for (int i = 0; i < getNumWheels(); ++i) {
        const btWheelInfo& wheel = m_wheelInfo[i];
        const btWheelInfo::RaycastInfo& ray = wheel.m_raycastInfo;
        if (!ray.m_isInContact) continue;
        const btVector3& normal = ray.m_contactNormalWS;
        const btVector3 steered =
            basis * btVector3(std::cos(wheel.m_steering), 0, -std::sin(wheel.m_steering));
        const btVector3 side = (steered - normal * steered.dot(normal)).normalized();
        const btVector3 along = side.cross(normal);
        const btVector3 at = ray.m_contactPointWS - chassis.getCenterOfMassPosition();
        const btVector3 velocity = chassis.getVelocityInLocalPoint(at) - ground_velocity(i);
        const btScalar grip =
            std::min(wheel.m_wheelsSuspensionForce, wheel.m_maxSuspensionForce) * wheel.m_frictionSlip * step;
        const btScalar sideways =
            std::clamp(-side_stiffness * side.dot(velocity) /
                           chassis.computeImpulseDenominator(ray.m_contactPointWS, side),
                       -grip, grip);
        btScalar forward = wheel.m_engineForce * step;
        if (wheel.m_engineForce == 0) {
            const btScalar stop =
                -along.dot(velocity) / chassis.computeImpulseDenominator(ray.m_contactPointWS, along);
            forward = std::clamp(stop / static_cast<btScalar>(touching), -wheel.m_brake, wheel.m_brake);
        }
        const btScalar left =
            std::sqrt(std::max(btScalar(0), grip * grip - sideways * sideways)) * drive_grip_share;
        pushes_.push_back(
            {side, along, at, sideways, std::clamp(forward, -left, left), wheel.m_rollInfluence});
    }
    auto lever = [&](const btVector3& at, btScalar influence) {
        return at - up * (up.dot(at) * (1 - influence));
    };
    for (const Push& push : pushes_) {
        chassis.applyImpulse(push.side * push.sideways, lever(push.at, push.roll));
        chassis.applyImpulse(push.along * push.forward, lever(push.at, car_.pitch_influence()));
    }
}

void CarAction::push_suspension(btScalar step) {
    for (int i = 0; i < getNumWheels(); ++i) {
        const btWheelInfo& wheel = m_wheelInfo[i];
        const btScalar force = std::min(wheel.m_wheelsSuspensionForce, wheel.m_maxSuspensionForce);
        const btVector3 at = wheel.m_raycastInfo.m_contactPointWS - getRigidBody()->getCenterOfMassPosition();
        getRigidBody()->applyImpulse(wheel.m_raycastInfo.m_contactNormalWS * force * step, at);
    }
}

void CarAction::spin_wheels(btScalar step) {
    constexpr btScalar air_spin_kept = 0.99f;
    const btVector3 forward = getChassisWorldTransform().getBasis().getColumn(2);
    for (int i = 0; i < getNumWheels(); ++i) {
        btWheelInfo& wheel = m_wheelInfo[i];
        if (wheel.m_raycastInfo.m_isInContact) {
            const btVector3& normal = wheel.m_raycastInfo.m_contactNormalWS;
            const btVector3 along = forward - normal * forward.dot(normal);
            const btVector3 at =
                wheel.m_raycastInfo.m_hardPointWS - getRigidBody()->getCenterOfMassPosition();
            wheel.m_deltaRotation =
                along.dot(getRigidBody()->getVelocityInLocalPoint(at)) * step / wheel.m_wheelsRadius;
        }
        wheel.m_rotation += wheel.m_deltaRotation;
        wheel.m_deltaRotation *= air_spin_kept;
    }
}

void Vehicle::Impl::build(const Pose& start, std::uint64_t user, std::uint32_t layer) {
    BodyDesc desc;
    desc.shape = Shape::compound({BoxPart{tuning.half_extents, Pose{-tuning.centre_of_mass}}});
    desc.mass = tuning.mass;
    desc.pose = {start.position + start.rotation * tuning.centre_of_mass, start.rotation};
    desc.friction = chassis_friction;
    desc.user = user;
    desc.layer = layer;
    chassis = world.create_body(desc);
    Slot* slot = internals.find(chassis);
    if (!slot) return;
    body = slot->body.get();
    body->forceActivationState(DISABLE_DEACTIVATION);
    raycaster = std::make_unique<WheelRaycaster>(internals, body);
    action = std::make_unique<CarAction>(body, raycaster.get(), *this);
    action->setCoordinateSystem(0, 1, 2);
    const auto wheels = static_cast<float>(tuning.wheels.size());
    const float damping_unit = 2.0f * std::sqrt(tuning.suspension_stiffness / wheels);
    btRaycastVehicle::btVehicleTuning bt;
    bt.m_suspensionStiffness = tuning.suspension_stiffness;
    bt.m_suspensionCompression = tuning.suspension_compression * damping_unit;
    bt.m_suspensionDamping = tuning.suspension_relaxation * damping_unit;
    bt.m_maxSuspensionTravelCm = tuning.suspension_travel * 100.0f;
    bt.m_frictionSlip = tuning.friction_slip;
    bt.m_maxSuspensionForce = suspension_force_limit * tuning.mass * gravity();
    for (const WheelPlacement& wheel : tuning.wheels) {
        btWheelInfo& info = action->addWheel(
            to_bt(wheel.position - tuning.centre_of_mass), btVector3(0, -1, 0), btVector3(-1, 0, 0),
            tuning.suspension_rest_length, tuning.wheel_radius, bt, wheel.front);
        info.m_rollInfluence = tuning.roll_influence;
    }
    for (const WheelPlacement& wheel : tuning.wheels) {
        driven_wheels += drives(tuning.drive, wheel.front);
        rear_wheels += !wheel.front;
    }
    wheel_poses.resize(tuning.wheels.size());
    slot->held = true;
    internals.world.addAction(action.get());
    internals.listeners.push_back(this);
    after_step(0.0f);
}

Pose Vehicle::Impl::frame() const {
    const Pose centre = to_pose(body->getWorldTransform());
    return {centre.position - centre.rotation * tuning.centre_of_mass, centre.rotation};
}

float Vehicle::Impl::forward_speed() const {
    return body->getLinearVelocity().dot(axis(2));
}

int Vehicle::Impl::count_on_ground() const {
    int count = 0;
    for (int i = 0; i < action->getNumWheels(); ++i)
        count += action->getWheelInfo(i).m_raycastInfo.m_isInContact;
    return count;
}

void Vehicle::Impl::before_step(float dt) {
    if (!active()) return;
    choose_gear(dt);
    if (on_ground > 0) return;
    // The air turns the car toward the ground it will land on, or toward world up over a void.
    const btVector3 from = body->getCenterOfMassPosition();
    const btVector3 up = -to_bt(internals.settings.gravity).normalized();
    const CastFilter filter{internals.filter.masks[body->getUserIndex2()], body, false};
    const std::optional<CastHit> hit = internals.cast(from, from - up * ground_probe_depth, filter);
    ground_up = hit ? hit->normal : up;
}

void Vehicle::Impl::choose_gear(float dt) {
    const float v = forward_speed();
    const float a = input.accelerator;
    if (a < 0 && v < creep_speed) {
        gear = -1;
    } else if (gear == -1 && (a > 0 ? v > -creep_speed : v > creep_speed)) {
        gear = 1;
    }
    if (gear < 0) return;
    if (automatic) {
        gear = automatic_gear(tuning, gear, v);
    } else {
        manual_shifts(dt);
    }
    presses = 0;
}

void Vehicle::Impl::manual_shifts(float dt) {
    auto repeat = [&](float value, float& timer) {
        timer = value > held ? timer + dt : 0.0f;
        if (timer < tuning.shift_hold_time) return 0;
        timer -= tuning.shift_hold_time;
        return 1;
    };
    const int change =
        presses + repeat(input.shift_up_hold, hold_up) - repeat(input.shift_down_hold, hold_down);
    gear = std::clamp(gear + change, 1, tuning.gear_count);
}

void Vehicle::Impl::steer(float h, float speed) {
    const float at_speed = std::clamp(std::abs(speed) / tuning.top_speed, 0.0f, 1.0f);
    const float lock = tuning.steering_angle * (1.0f + (tuning.steering_at_top_speed - 1.0f) * at_speed);
    const float target = input.steering * lock;
    const float turn = tuning.steering_speed * h;
    steering += std::clamp(target - steering, -turn, turn);
    for (int i = 0; i < action->getNumWheels(); ++i) {
        if (tuning.wheels[i].front) action->setSteeringValue(steering, i);
    }
}

// Per sub-step, before Bullet moves the car: steering, engine and brakes.
void Vehicle::Impl::drive(float h) {
    const float v = forward_speed();
    steer(h, v);
    const float a = input.accelerator;
    float braking = input.brake;
    float throttle = 0.0f;
    if ((gear < 0) == (a < 0)) {
        throttle = a;
    } else {
        braking = std::max(braking, std::abs(a));
    }
    const float force = braking > 0 ? 0.0f : throttle * engine_force(tuning, gear, v);
    const int wheels = action->getNumWheels();
    const float idle = std::abs(v) < hold_speed ? gravity() : coast_deceleration;
    const float per_wheel = h / static_cast<float>(wheels);
    const float brake = force != 0    ? 0.0f
                        : braking > 0 ? braking * tuning.brake_force * per_wheel
                                      : idle * tuning.mass * per_wheel;
    for (int i = 0; i < wheels; ++i) {
        const bool front = tuning.wheels[i].front;
        const bool locked = input.handbrake && !front;
        btWheelInfo& info = action->getWheelInfo(i);
        const bool driven = drives(tuning.drive, front) && !locked;
        action->applyEngineForce(driven ? force / static_cast<float>(driven_wheels) : 0.0f, i);
        info.m_brake = brake + (locked ? tuning.handbrake_force * h / static_cast<float>(rear_wheels) : 0.0f);
        info.m_frictionSlip = tuning.friction_slip * (locked ? tuning.handbrake_grip : 1.0f);
    }
    if (input.boost && v < tuning.boost_top_speed)
        body->applyCentralImpulse(axis(2) * tuning.boost_force * h);
}

// Per sub-step, after Bullet moved the car: the aids that keep it flying and landing well.
void Vehicle::Impl::assist(float h) {
    const int touching = count_on_ground();
    if (touching == 0 && !lying_on_something()) {
        flying += h;
        landing = 0;
        air(h);
        return;
    }
    if (touching == 0) {
        // On its roof or side: no air aids, so it stays where it came down until it is put back.
        flying = 0;
        landing = 0;
        return;
    }
    if (flying >= landing_after_flight) landing = landing_window;
    flying = 0;
    if (landing > 0) {
        landing -= h;
        cushion();
    }
    if (touching == action->getNumWheels()) downforce(h);
}

bool Vehicle::Impl::lying_on_something() const {
    // Tipped over, with something straight down from the centre within the chassis's reach in any pose.
    // An upright car off its wheels is hopping a bump or flying, and keeps its air aids.
    if (axis(1).y() > lying_up_y) return false;
    const btVector3 from = body->getCenterOfMassPosition();
    const btVector3 reach(0, -(glm::length(tuning.half_extents) + lying_margin), 0);
    btVehicleRaycaster::btVehicleRaycasterResult result;
    return raycaster->castRay(from, from + reach, result) != nullptr;
}

void Vehicle::Impl::air(float h) {
    const btMatrix3x3& basis = body->getWorldTransform().getBasis();
    btVector3 spin = basis.transpose() * body->getAngularVelocity();
    // Right-handed rotations: nose up is about -X, a right turn about +Y, the right side down about -Z.
    const btVector3 control(-input.pitch, input.yaw, -input.roll);
    const btScalar fade = 1 / (1 + tuning.air_spin_damping * h);
    if (input.pitch == 0) spin.setX(spin.x() * fade);
    if (input.roll == 0) spin.setZ(spin.z() * fade);
    spin += control * tuning.air_control * h;
    btVector3 world_spin = basis * spin;
    const btScalar free = 1 - std::max(std::abs(input.pitch), std::abs(input.roll));
    world_spin += axis(1).cross(ground_up) * tuning.air_upright * h * free;
    body->setAngularVelocity(world_spin);
}

// Dampers give way at high speeds, as real ones do, so the foot of a ramp or a kerb taken fast does not
// throw the car into the air.
void Vehicle::Impl::soften_dampers() {
    for (int i = 0; i < action->getNumWheels(); ++i) {
        btScalar& speed = action->getWheelInfo(i).m_suspensionRelativeVelocity;
        speed = std::clamp(speed, -damper_speed_limit, damper_speed_limit);
    }
}

// A wheel pressed past its travel meets a bump stop: the chassis stops sinking there as if it touched the
// ground with that wheel, and is eased back out, rather than dropping its body onto the ground.
void Vehicle::Impl::bump_stops(const std::vector<btScalar>& reach, float h) {
    const btScalar shortest = tuning.suspension_rest_length - tuning.suspension_travel + tuning.wheel_radius;
    stops.clear();
    for (int i = 0; i < action->getNumWheels(); ++i) {
        const btWheelInfo::RaycastInfo& ray = action->getWheelInfo(i).m_raycastInfo;
        if (!ray.m_isInContact || reach[i] >= shortest) continue;
        const btVector3 at = ray.m_contactPointWS - body->getCenterOfMassPosition();
        const btScalar target = std::min((shortest - reach[i]) * bump_stop_recovery / h, bump_stop_speed);
        const btScalar closing = ray.m_contactNormalWS.dot(body->getVelocityInLocalPoint(at)) - target;
        if (closing >= 0) continue;
        const btScalar denominator =
            body->computeImpulseDenominator(ray.m_contactPointWS, ray.m_contactNormalWS);
        stops.push_back({ray.m_contactNormalWS * (-closing / denominator), at});
    }
    for (const Stop& stop : stops)
        body->applyImpulse(stop.impulse / static_cast<btScalar>(stops.size()), stop.at);
}

// Just after a jump, a chassis closing on the ground faster than a wheel's remaining travel can absorb at
// `landing_cushion` has the excess taken off, so hard landings neither bottom out nor bounce. Only landings:
// ground rising under a moving car (bumps, the foot of a ramp) is left to the suspension.
void Vehicle::Impl::cushion() {
    const btScalar shortest = tuning.suspension_rest_length - tuning.suspension_travel;
    btScalar excess = 0;
    btVector3 normal(0, 0, 0);
    for (int i = 0; i < action->getNumWheels(); ++i) {
        const btWheelInfo::RaycastInfo& ray = action->getWheelInfo(i).m_raycastInfo;
        if (!ray.m_isInContact) continue;
        const btVector3 at = ray.m_contactPointWS - body->getCenterOfMassPosition();
        const btScalar closing = -ray.m_contactNormalWS.dot(body->getVelocityInLocalPoint(at));
        const btScalar room = std::max(btScalar(0), ray.m_suspensionLength - shortest);
        const btScalar over = closing - std::sqrt(2 * tuning.landing_cushion * room);
        if (over > excess) {
            excess = over;
            normal = ray.m_contactNormalWS;
        }
    }
    if (excess > 0) body->setLinearVelocity(body->getLinearVelocity() + normal * excess);
}

void Vehicle::Impl::downforce(float h) {
    const float share = forward_speed() / tuning.top_speed;
    const float force = tuning.downforce * tuning.mass * gravity() * share * share;
    body->applyCentralImpulse(-axis(1) * force * h);
}

void Vehicle::Impl::after_step(float dt) {
    if (!active()) return;
    on_ground = count_on_ground();
    for (int i = 0; i < action->getNumWheels(); ++i) {
        action->updateWheelTransform(i, false);
        const btWheelInfo& wheel = action->getWheelInfo(i);
        const glm::quat turn = glm::angleAxis(wheel.m_steering, glm::vec3(0, 1, 0)) *
                               glm::angleAxis(wheel.m_rotation, glm::vec3(1, 0, 0));
        wheel_poses[i] = {to_glm(wheel.m_worldTransform.getOrigin()), to_glm(body->getOrientation()) * turn};
    }
    if (dt > 0) stunts.update(on_ground, frame(), dt);
}

// [SECTION] Vehicle

Vehicle::Vehicle(PhysicsWorld& world, const VehicleTuning& tuning, const Pose& start, std::uint64_t user,
                 std::uint32_t layer)
    : impl_(std::make_unique<Impl>(world, *world.impl_, tuning)) {
    impl_->automatic = tuning.automatic;
    if (const std::string fault = tuning_fault(tuning); !fault.empty()) {
        log::error("vehicle " + tuning.name + ": " + fault + "; the car has no body");
        return;
    }
    impl_->build(start, user, layer);
}

Vehicle::~Vehicle() {
    if (!impl_->body) return;
    impl_->internals.world.removeAction(impl_->action.get());
    std::erase(impl_->internals.listeners, impl_.get());
    impl_->internals.find(impl_->chassis)->held = false;
    impl_->world.destroy_body(impl_->chassis);
}

void Vehicle::set_input(const VehicleInput& input) {
    auto unit = [](float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, -1.0f, 1.0f); };
    VehicleInput& in = impl_->input;
    in = input;
    in.accelerator = unit(input.accelerator);
    in.brake = std::max(0.0f, unit(input.brake));
    in.steering = unit(input.steering);
    in.pitch = unit(input.pitch);
    in.yaw = unit(input.yaw);
    in.roll = unit(input.roll);
    in.shift_up_hold = std::max(0.0f, unit(input.shift_up_hold));
    in.shift_down_hold = std::max(0.0f, unit(input.shift_down_hold));
}

const VehicleInput& Vehicle::input() const {
    return impl_->input;
}
void Vehicle::shift_up() {
    ++impl_->presses;
}
void Vehicle::shift_down() {
    --impl_->presses;
}
void Vehicle::set_automatic(bool automatic) {
    impl_->automatic = automatic;
}

void Vehicle::reset(const Pose& pose) {
    Impl& car = *impl_;
    if (!car.body) return;
    car.world.set_pose(car.chassis,
                       {pose.position + pose.rotation * car.tuning.centre_of_mass, pose.rotation});
    car.world.set_linear_velocity(car.chassis, glm::vec3(0.0f));
    car.world.set_angular_velocity(car.chassis, glm::vec3(0.0f));
    car.action->resetSuspension();
    car.steering = 0.0f;
    car.gear = 1;
    car.presses = 0;
    car.stunts.reset();
    car.after_step(0.0f);
}

BodyId Vehicle::chassis() const {
    return impl_->chassis;
}
float Vehicle::speed() const {
    return impl_->body ? impl_->forward_speed() : 0.0f;
}
float Vehicle::speed_kmh() const {
    return speed() * 3.6f;
}
int Vehicle::wheels_on_ground() const {
    return impl_->on_ground;
}
bool Vehicle::airborne() const {
    return impl_->body && impl_->on_ground == 0;
}
int Vehicle::gear() const {
    return impl_->gear;
}
std::size_t Vehicle::wheel_count() const {
    return impl_->wheel_poses.size();
}
const StuntState& Vehicle::stunts() const {
    return impl_->stunts.state();
}
StuntDetector& Vehicle::stunt_detector() {
    return impl_->stunts;
}
const VehicleTuning& Vehicle::tuning() const {
    return impl_->tuning;
}

Pose Vehicle::pose() const {
    return impl_->body ? impl_->frame() : Pose{};
}

Pose Vehicle::wheel_pose(std::size_t wheel) const {
    return wheel < impl_->wheel_poses.size() ? impl_->wheel_poses[wheel] : Pose{};
}

// [SECTION] stunt detector

void StuntDetector::update(int wheels_on_ground, const Pose& pose, float dt) {
    state_.jump_started = false;
    state_.jump_landed = false;
    const bool airborne = wheels_on_ground == 0;
    if (airborne && !state_.airborne) {
        turned_ = glm::vec3(0.0f);
        take_off_ = have_previous_ ? previous_.position : pose.position;
        state_.current = {};
        state_.air_time = 0.0f;
    }
    if (airborne) {
        state_.air_time += dt;
        if (have_previous_) turned_ += local_turn(previous_.rotation, pose.rotation);
        const glm::vec3 travel = pose.position - take_off_;
        state_.current = {state_.air_time, std::hypot(travel.x, travel.z), whole_turns(turned_.x),
                          whole_turns(turned_.z), whole_turns(turned_.y)};
        if (jump_detection && !jumping_ && state_.air_time >= min_jump_time) {
            jumping_ = true;
            state_.jump_started = true;
        }
    } else {
        if (jumping_) {
            state_.jump_landed = true;
            state_.last_jump = state_.current;
        }
        jumping_ = false;
        state_.air_time = 0.0f;
    }
    state_.airborne = airborne;
    previous_ = pose;
    have_previous_ = true;
}

void StuntDetector::reset() {
    state_ = {};
    turned_ = glm::vec3(0.0f);
    jumping_ = false;
    have_previous_ = false;
}

int StuntDetector::whole_turns(float radians) const {
    return static_cast<int>(
        std::floor((std::abs(radians) + turn_tolerance) / (2.0f * std::numbers::pi_v<float>)));
}

// [SECTION] wheels and bars

std::vector<WheelPlacement> four_wheels(float track, float front_z, float rear_z, float height) {
    const float x = track * 0.5f;
    return {{{x, height, front_z}, true},
            {{-x, height, front_z}, true},
            {{x, height, rear_z}, false},
            {{-x, height, rear_z}, false}};
}

float time_to_speed(const VehicleTuning& tuning, float kmh) {
    if (!tuning_fault(tuning).empty()) return std::numeric_limits<float>::infinity();
    const float target = kmh / 3.6f;
    float v = 0.0f;
    int gear = 1;
    for (float t = 0.0f; t < bar_give_up; t += bar_step) {
        if (v >= target) return t;
        gear = automatic_gear(tuning, gear, v);
        v += engine_force(tuning, gear, v) / tuning.mass * bar_step;
    }
    return std::numeric_limits<float>::infinity();
}

namespace {

float share(float value, float low, float high) {
    return std::clamp((value - low) / (high - low), 0.0f, 1.0f);
}

}  // namespace

VehicleBars vehicle_bars(const VehicleTuning& tuning) {
    return {
        share(6.0f - time_to_speed(tuning, bar_sprint_kmh), 0.0f, 4.5f),
        share(tuning.top_speed, 30.0f, 65.0f),
        0.6f * share(tuning.friction_slip, 1.4f, 2.8f) + 0.4f * share(tuning.steering_angle, 0.35f, 0.7f)};
}

}  // namespace skyramp::physics
