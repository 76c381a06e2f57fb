/*
 * Moves, ages and emits particles on the CPU. Enabling and disabling keep a process-wide list of
 * systems, and awake starts emission through Play. update steps a system only while collisions is
 * off; otherwise simulate has to be called from outside. Each step moves and expires the living
 * particles first and then turns elapsed time into new ones, so a newborn stays at its origin
 * until the next step. draw only reads, blending size and colour by age.
 */
#include "platform/view/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace skyramp {

void ParticleSystem::describe(Describer<ParticleSystem>& d) {
    d.field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("looping", &ParticleSystem::looping)
        .field("duration", &ParticleSystem::duration)
        .field("rate", &ParticleSystem::rate)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("speed", &ParticleSystem::speed)
        .field("spread", &ParticleSystem::spread)
        .field("startSize", &ParticleSystem::startSize)
        .field("endSize", &ParticleSystem::endSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("gravity", &ParticleSystem::gravity)
        .field("collisions", &ParticleSystem::collisions)
        .operation("Play", &ParticleSystem::Play)
        .operation("Stop", &ParticleSystem::Stop)
        .operation("Clear", &ParticleSystem::Clear);
}

void ParticleSystem::awake() {
    if (playOnAwake) Play();
}

namespace {
// The list owns nothing: a system must leave it through on_disable before it is destroyed, or a
// dangling pointer stays behind.
std::vector<ParticleSystem*>& live_systems() {
    static std::vector<ParticleSystem*> systems;
    return systems;
}
}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::live() {
    return live_systems();
}

void ParticleSystem::on_enable() {
    live_systems().push_back(this);
}

void ParticleSystem::on_disable() {
    // Erases every entry equal to this and does nothing when there is none. playing_ is left
    // alone, so a system disabled while emitting goes on emitting once enabled again.
    std::erase(live_systems(), this);
    Clear();
}

void ParticleSystem::Play() {
    // Restarts the cycle clock but keeps living particles and the fraction in emit_debt_.
    playing_ = true;
    cycle_time_ = 0;
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
    emit_debt_ = 0;
}

void ParticleSystem::update() {
    // Colliding systems move with the physics steps, so their hits line up with the bodies.
    if (!collisions) simulate(static_cast<float>(engine().time().delta()));
}

void ParticleSystem::emit(int count) {
    Random& random = engine().random();
    const Vec3 origin = transform().position();
    const Quat rotation = transform().rotation();
    const float cone = glm::radians(spread);
    for (int i = 0; i < count; ++i) {
        // The square root spreads directions about evenly over the cone instead of crowding its
        // axis: with a spread of 15 degrees, a draw of 0.25 gives 7.5 degrees.
        const float theta = cone * std::sqrt(random.uniform(0, 1));
        const float phi = random.uniform(0, glm::two_pi<float>());
        const Vec3 local(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
        particles_.push_back({origin, rotation * local * speed, origin, 0});
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    for (auto& p : particles_) {
        p.previous = p.position;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    // Expiring before emission frees room under the cap in the same step.
    std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
    if (!playing_) return;
    cycle_time_ += dt;
    // Fractions carry over between steps: a rate of 20 with dt 0.02 adds 0.4, so the third step
    // reaches 1.2, emits one and keeps 0.2.
    emit_debt_ += rate * dt;
    const auto room = static_cast<float>(max_particles - particles_.size());
    const int count = static_cast<int>(std::min(emit_debt_, room));
    emit_debt_ -= static_cast<float>(count);
    // What the cap held back is dropped, not owed to later frames.
    emit_debt_ = std::min(emit_debt_, 1.0f);
    emit(count);
    // A looping cycle keeps its overshoot, so 5.01 of 5 seconds restarts at 0.01; the floor keeps
    // fmod from a zero divisor.
    if (cycle_time_ >= duration) {
        if (looping)
            cycle_time_ = std::fmod(cycle_time_, std::max(duration, 1e-3f));
        else
            playing_ = false;
    }
}

void ParticleSystem::draw(std::vector<render::Particle>& out) const {
    for (const auto& p : particles_) {
        const float t = lifetime > 0 ? std::clamp(p.age / lifetime, 0.0f, 1.0f) : 1;
        const Color c{glm::mix(startColor.r, endColor.r, t), glm::mix(startColor.g, endColor.g, t),
                      glm::mix(startColor.b, endColor.b, t), glm::mix(startColor.a, endColor.a, t)};
        out.push_back({p.position, glm::mix(startSize, endSize, t), {c.r, c.g, c.b, c.a}});
    }
}

}  // namespace skyramp
