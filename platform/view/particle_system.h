#pragma once
// Billboard particles emitted from the object's position along its forward axis, simulated in game time.
// With collisions on, the physics steps them and reports each object hit at most once per particle step, so
// hits count physics steps whatever the frame rate. Emission draws from the engine's one random source.
// Switching `looping` off lets the running cycle finish: emission stops at its end, live particles fade.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"
#include "platform/render/render_frame.h"

namespace skyramp {

class ParticleSystem : public Component {
public:
    /// Live particles of one system at most; emission beyond it is dropped (a rate of 1e7 would fill memory).
    static constexpr size_t max_particles = 10000;

    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;      ///< seconds of one emission cycle
    float rate = 20;         ///< particles per second, up to max_particles alive
    float lifetime = 1.5f;   ///< seconds
    float speed = 5;         ///< metres per second at birth, along forward within `spread`
    float spread = 15;       ///< cone half-angle, degrees
    float startSize = 0.5f;  ///< metres
    float endSize = 1.5f;
    Color startColor{1, 0.8f, 0.3f, 1};
    Color endColor{0.6f, 0.1f, 0.05f, 0};
    float gravity = 0;        ///< metres per second squared, downward
    bool collisions = false;  ///< report hits to the hit objects' on_particle_collision

    struct Particle {
        Vec3 position, velocity, previous;
        float age = 0;
    };

    static void describe(Describer<ParticleSystem>& d);

    void Play();
    void Stop();  ///< stops emitting; living particles finish their lives
    void Clear();
    [[nodiscard]] bool is_playing() const { return playing_; }
    [[nodiscard]] bool is_alive() const { return playing_ || !particles_.empty(); }
    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }

    /// One simulation step of `dt` game seconds (the physics step drives it when collisions are on).
    void simulate(float dt);
    void draw(std::vector<render::Particle>& out) const;

    /// Enabled systems on shown objects, of every engine; the physics step walks these, not the scene tree.
    [[nodiscard]] static const std::vector<ParticleSystem*>& live();

    void awake() override;
    void update() override;
    void on_enable() override;
    void on_disable() override;

private:
    void emit(int count);
    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycle_time_ = 0;
    float emit_debt_ = 0;
};

}  // namespace skyramp
