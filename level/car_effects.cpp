#include "level/car_effects.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/car_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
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
    marks_ = effect(car, "SkidMarks");
    flame_ = effect(car, "BoostFlame");
    streaks_ = effect(car, "SpeedLines");
    dust_ = effect(car, "Dust");
    sparks_ = effect(car, "Sparks");
    for (ParticleSystem* p : {smoke_left_, smoke_right_, marks_, flame_, streaks_}) run(p, false);
}

void CarEffects::on_collision_enter(const Collision& collision) {
    if (!sparks_ || collision.contacts.empty()) return;
    const physics::ContactPoint& contact = collision.contacts.front();
    // The ground under the wheels is no blow; a face standing up is.
    const bool upright_face = std::abs(contact.normal.y) < 0.6f;
    if (!upright_face || std::abs(glm::dot(collision.relative_velocity, contact.normal)) < scrapeSpeed)
        return;
    ++impacts_;
    sparks_->transform().set_position(contact.position);
    burst(sparks_);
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
}

void CarEffects::judge(const CarMotion& now, float dt) {
    smoking_ = sliding(now);
    run(smoke_left_, smoking_);
    run(smoke_right_, smoking_);
    run(marks_, smoking_);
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
    if (started_ && hit) {
        ++impacts_;
        burst(sparks_);
    }
    started_ = true;
    last_velocity_ = now.velocity;
}

}  // namespace skyramp
