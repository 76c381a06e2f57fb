#include "level/car_effects.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/car_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/view/camera.h"
#include "platform/view/ground_marks.h"
#include "platform/view/particle_system.h"

namespace skyramp {

namespace {

ParticleSystem* effect(GameObject& car, const char* name) {
    GameObject* holder = car.find_child(name);
    return holder ? holder->get_component<ParticleSystem>() : nullptr;
}

/// Starts or stops a running effect as `on` says, leaving one already in that state alone.
void run(ParticleSystem* p, bool on) {
    if (!p || p->is_playing() == on) return;
    if (on)
        p->Play();
    else
        p->Stop();
}

/// A burst: the system's one short cycle played again from its start.
void burst(ParticleSystem* p) {
    if (p) p->Play();
}

constexpr glm::vec4 rubber{0.03f, 0.03f, 0.03f, 0.65f};
constexpr float shake_seconds = 0.45f;
constexpr float max_shake = 0.45f;  // metres
constexpr float longest_piece = 3;  // metres; a longer one is a jump or a teleport, not a slide
constexpr float shadow_reach = 40;  // metres below the car a blob shadow still falls
constexpr float shadow_fade = 14;   // metres up at which the blob shadow is gone

/// `v` laid flat on the plane of `normal`.
Vec3 flattened(Vec3 v, Vec3 normal) {
    return v - normal * glm::dot(v, normal);
}

/// A strip of mark from `a` to `b` on the surface of `normal`; pieces meet end to end, since an overlap
/// would show darker.
render::Decal strip(Vec3 a, Vec3 b, Vec3 normal, float width) {
    const Vec3 half = (b - a) * 0.5f;
    const Vec3 side = glm::normalize(glm::cross(normal, half)) * (width / 2);
    return {.centre = (a + b) / 2.0f + normal * 0.01f, .along = half, .across = side, .colour = rubber};
}

}  // namespace

void CarEffects::describe(Describer<CarEffects>& d) {
    d.field("slideSpeed", &CarEffects::slideSpeed)
        .field("impactSpeed", &CarEffects::impactSpeed)
        .field("streakSpeed", &CarEffects::streakSpeed)
        .field("scrapeSpeed", &CarEffects::scrapeSpeed)
        .field("landingAirTime", &CarEffects::landingAirTime);
}

bool CarEffects::sliding(const CarMotion& m) const {
    if (!m.on_ground) return false;
    const float slip = std::abs(glm::dot(m.velocity, m.right));
    return slip > slideSpeed || (m.handbrake && glm::length(m.velocity) > slideSpeed);
}

void CarEffects::start() {
    GameObject& car = game_object();
    controller_ = car.get_component<CarController>();
    body_ = car.get_component<Rigidbody>();
    smoke_left_ = effect(car, "TyreSmokeL");
    smoke_right_ = effect(car, "TyreSmokeR");
    flame_ = effect(car, "BoostFlame");
    streaks_ = effect(car, "SpeedLines");
    dust_ = effect(car, "Dust");
    sparks_ = effect(car, "Sparks");
    for (ParticleSystem* p : {smoke_left_, smoke_right_, flame_, streaks_}) run(p, false);
    ground_ = car.get_component<GroundMarks>();
    if (!ground_) ground_ = &car.add_component<GroundMarks>();
    tracks_.clear();
    if (const physics::Vehicle* v = controller_ ? controller_->vehicle() : nullptr) {
        for (size_t i = 0; i < v->tuning().wheels.size(); ++i)
            if (!v->tuning().wheels[i].front) tracks_.push_back({i, std::nullopt});
    }
}

void CarEffects::impact(float speed) {
    ++impacts_;
    burst(sparks_);
    const float metres = std::min(speed * shakePerSpeed, max_shake);
    for (Camera* camera : engine().find_components<Camera>())
        if (camera->game_object().tag == "MainCamera") camera->shake(metres, shake_seconds);
}

void CarEffects::on_collision_enter(const Collision& collision) {
    if (!sparks_ || collision.contacts.empty()) return;
    const physics::ContactPoint& contact = collision.contacts.front();
    // The ground under the wheels is no blow; a face standing up is.
    const bool upright_face = std::abs(contact.normal.y) < 0.6f;
    const float speed = std::abs(glm::dot(collision.relative_velocity, contact.normal));
    if (!upright_face || speed < scrapeSpeed) return;
    sparks_->transform().set_position(contact.position);
    impact(speed);
}

CarMotion CarEffects::motion() const {
    CarMotion m;
    m.velocity = body_ ? body_->velocity() : Vec3(0);
    m.right = transform().right();
    if (controller_) {
        m.on_ground = !controller_->airborne();
        m.handbrake = controller_->input().handbrake;
        m.boost = controller_->input().boost;
    }
    return m;
}

void CarEffects::update() {
    const float dt = static_cast<float>(engine().time().delta());
    if (dt <= 0) return;  // paused: the effects hold still with the car
    judge(motion(), dt);
    mark_ground();
}

void CarEffects::mark_ground() {
    auto* physics = engine().find_system<PhysicsSystem>();
    const physics::Vehicle* v = controller_ ? controller_->vehicle() : nullptr;
    if (!physics || !v || !ground_) return;
    const physics::PhysicsWorld& world = physics->world();
    const physics::RayFilter filter{.ignore = v->chassis()};
    const physics::VehicleTuning& tuning = v->tuning();
    const Vec3 down = -transform().up();
    for (Track& track : tracks_) {
        const Vec3 hub = v->wheel_pose(track.wheel).position;
        const auto hit =
            smoking_ ? world.raycast(hub, down, tuning.wheel_radius + 0.2f, filter) : std::nullopt;
        if (!hit) {
            track.last.reset();
            continue;
        }
        const float travelled = track.last ? glm::length(hit->point - *track.last) : 0;
        if (track.last && travelled < markStep) continue;
        // Straight along the surface's normal (down a wall it rides) a strip has no width to lie across.
        const bool lies_flat =
            glm::length(glm::cross(hit->normal, hit->point - track.last.value_or(hit->point))) > 1e-3f;
        if (track.last && travelled <= longest_piece && lies_flat)
            ground_->lay(strip(*track.last, hit->point, hit->normal, tuning.wheel_width));
        track.last = hit->point;
    }
    place_shadow();
}

void CarEffects::place_shadow() {
    const physics::Vehicle* v = controller_->vehicle();
    const physics::VehicleTuning& tuning = v->tuning();
    const auto hit = engine().find_system<PhysicsSystem>()->world().raycast(
        transform().position(), Vec3(0, -1, 0), shadow_reach, {.ignore = v->chassis()});
    if (!hit) {
        ground_->hold_shadow(std::nullopt);
        return;
    }
    // Standing, the chassis's centre is this far over the ground: the height counts from there.
    const float rest = tuning.half_extents.y + tuning.wheel_radius + tuning.suspension_rest_length;
    const float height = std::max(hit->distance - rest, 0.0f);
    const float fade = std::clamp(1 - height / shadow_fade, 0.0f, 1.0f);
    const float spread = 1 + height * 0.06f;
    const Vec3 n = hit->normal;
    Vec3 ahead = flattened(transform().forward(), n);
    if (glm::length(ahead) < 1e-3f) ahead = flattened(Vec3(0, 0, 1), n);
    ahead = glm::normalize(ahead);
    ground_->hold_shadow(
        render::Decal{.centre = hit->point + n * 0.02f,
                      .along = ahead * (tuning.half_extents.z * 1.15f * spread),
                      .across = glm::cross(n, ahead) * (tuning.half_extents.x * 1.3f * spread),
                      .colour = {0, 0, 0, 0.55f * fade * fade},
                      .round = true});
}

void CarEffects::judge(const CarMotion& now, float dt) {
    smoking_ = sliding(now);
    run(smoke_left_, smoking_);
    run(smoke_right_, smoking_);
    run(flame_, now.boost);
    run(streaks_, glm::length(now.velocity) > streakSpeed);

    if (!now.on_ground) {
        air_time_ += dt;
    } else {
        if (air_time_ >= landingAirTime) {
            ++landings_;
            burst(dust_);
        }
        air_time_ = 0;
    }
    // A hard hit takes much of the speed at once. Landings take the fall's speed, so only a fall far
    // harder than a jump's counts; the first frame has nothing to compare with.
    const Vec3 change = now.velocity - last_velocity_;
    const bool hit =
        glm::length(Vec3(change.x, 0, change.z)) > impactSpeed || std::abs(change.y) > 2 * impactSpeed;
    if (started_ && hit) impact(glm::length(change));
    started_ = true;
    last_velocity_ = now.velocity;
}

}  // namespace skyramp
