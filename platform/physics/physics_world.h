#pragma once
// Rigid bodies, triggers, contact reports and ray queries on Bullet, addressed by handles.
// The world knows nothing of scene objects: callers map bodies back to their own objects through `user`.
//
// Sections: [ids and shapes] [body description] [reports and queries] [the world]

#include <cstddef>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace skyramp::physics {

// [SECTION] ids and shapes

/// Names a body; once the body is destroyed the id reads as missing, even if its slot is reused.
struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  ///< 0 never names a body
    friend auto operator<=>(const BodyId&, const BodyId&) = default;
};

/// A position in metres and a rotation, in world space unless said otherwise.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// One box of a compound shape, placed in the body's frame.
struct BoxPart {
    glm::vec3 half_extents{0.5f};
    Pose pose;
};

enum class ShapeKind { box, sphere, capsule, mesh, compound };

struct Shape {
    ShapeKind kind = ShapeKind::box;
    glm::vec3 half_extents{0.5f};        ///< box, metres
    float radius = 0.5f;                 ///< sphere and capsule, metres
    float height = 2.0f;                 ///< capsule, tip to tip along local Y, metres
    std::vector<glm::vec3> vertices;     ///< mesh, body frame
    std::vector<std::uint32_t> indices;  ///< mesh, three per triangle
    std::vector<BoxPart> parts;          ///< compound

    static Shape box(glm::vec3 half_extents);
    static Shape sphere(float radius);
    static Shape capsule(float radius, float height);
    /// Vertices closer than a tenth of a millimetre are welded; only static or kinematic bodies take meshes.
    static Shape mesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);
    static Shape compound(std::vector<BoxPart> parts);
};

// [SECTION] body description

constexpr std::uint32_t layer_count = 32;
constexpr std::uint32_t all_layers = ~0u;

struct BodyDesc {
    Shape shape;
    Pose pose;
    float mass = 0.0f;          ///< kg; 0 makes the body static
    bool kinematic = false;     ///< moved only by the caller, pushes dynamic bodies, never pushed
    bool gravity = true;        ///< false: the world's gravity does not act on it
    bool trigger = false;       ///< no collision response; overlaps are still reported
    bool enabled = true;        ///< false: takes no part in the simulation or in queries
    float linear_drag = 0.0f;   ///< 1/s; each game step velocity is scaled by 1/(1 + drag·dt)
    float angular_drag = 0.0f;  ///< 1/s; the same rule for angular velocity
    float friction = 0.5f;      ///< multiplied with the other body's friction
    float restitution = 0.0f;   ///< 0 = no bounce, 1 = elastic
    std::uint32_t layer = 0;    ///< 0..31, see PhysicsWorld::set_layers_collide
    std::uint64_t user = 0;     ///< the caller's own value, handed back in reports
};

// [SECTION] reports and queries

struct ContactPoint {
    glm::vec3 position{0.0f};  ///< world space, midway between the two surfaces
    glm::vec3 normal{0.0f};    ///< unit, on b's surface, pointing toward a
};

enum class ContactChange { enter, exit };

/// One pair that started or stopped touching during a game step.
struct ContactEvent {
    ContactChange change = ContactChange::enter;
    BodyId a;  ///< a < b; either may be destroyed by the time an exit is reported
    BodyId b;
    std::uint64_t user_a = 0;
    std::uint64_t user_b = 0;
    bool trigger = false;              ///< either body is a trigger
    std::vector<ContactPoint> points;  ///< enter only; where they first touched
};

/// Which bodies a ray may hit.
struct RayFilter {
    std::uint32_t layer_mask = all_layers;  ///< bit n set: bodies on layer n are hit
    BodyId ignore;                          ///< this body is never hit, e.g. the caster itself
    bool hit_triggers = false;
};

struct RayHit {
    BodyId body;
    std::uint64_t user = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  ///< unit, facing the ray; smoothed across the edges of meshes
    float distance = 0.0f;   ///< metres from the ray's start
};

/// Where one particle travelled during one particle step.
struct ParticleSegment {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
};

struct ParticleHit {
    BodyId body;
    std::uint64_t user = 0;
    std::size_t particle = 0;  ///< index of the first segment that hit the body
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
};

// [SECTION] the world

struct WorldSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};  ///< m/s²
    double max_substep = 1.0 / 120.0;  ///< s; each game step is cut into equal sub-steps no longer than this
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(const WorldSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Adds a body; an unusable description is logged and yields an id that reads as missing.
    BodyId create_body(const BodyDesc& desc);
    /// Removes the body; bodies resting on it wake up, its open contacts report exit after the next step.
    /// A vehicle's chassis is refused (logged): it goes when its Vehicle does.
    void destroy_body(BodyId id);
    [[nodiscard]] bool exists(BodyId id) const;

    // Reads give nothing and writes return false for a missing body.
    [[nodiscard]] std::optional<Pose> pose(BodyId id) const;  ///< of the body's origin (its centre of mass)
    bool set_pose(BodyId id, const Pose& pose);               ///< teleports; velocities are kept
    /// Kinematic bodies only: glides to `target` over the next step, pushing what is in the way.
    bool move_kinematic(BodyId id, const Pose& target);
    [[nodiscard]] std::optional<glm::vec3> linear_velocity(BodyId id) const;   ///< m/s
    [[nodiscard]] std::optional<glm::vec3> angular_velocity(BodyId id) const;  ///< rad/s, world axes
    bool set_linear_velocity(BodyId id, glm::vec3 velocity);
    bool set_angular_velocity(BodyId id, glm::vec3 velocity);
    bool add_velocity(BodyId id, glm::vec3 change);          ///< m/s added at once, whatever the mass
    bool add_angular_velocity(BodyId id, glm::vec3 change);  ///< rad/s added at once, whatever the inertia
    [[nodiscard]] std::optional<float> linear_drag(BodyId id) const;
    [[nodiscard]] std::optional<float> angular_drag(BodyId id) const;
    bool set_linear_drag(BodyId id, float drag);   ///< 1/s, negative values count as 0
    bool set_angular_drag(BodyId id, float drag);  ///< 1/s, negative values count as 0
    [[nodiscard]] std::optional<bool> enabled(BodyId id) const;
    bool set_enabled(BodyId id, bool enabled);      ///< a disabled body keeps its state and is left out
    bool set_kinematic(BodyId id, bool kinematic);  ///< a dynamic body turned kinematic stops where it is
    bool set_gravity(BodyId id, bool on);           ///< whether the world's gravity acts on the body
    [[nodiscard]] std::optional<std::uint64_t> user(BodyId id) const;
    bool set_layer(BodyId id, std::uint32_t layer);
    /// Whether bodies on the two layers touch; all layers touch each other at first.
    void set_layers_collide(std::uint32_t layer_a, std::uint32_t layer_b, bool collide);

    /// Advances the world by `dt` seconds of game time in equal sub-steps and gathers its contact changes.
    void step(double dt);
    /// The pairs that started or stopped touching during the last step: exits first, each list by ids.
    [[nodiscard]] const std::vector<ContactEvent>& contacts() const;

    /// The closest hit within `max_distance` metres along `direction` (any length but zero).
    [[nodiscard]] std::optional<RayHit> raycast(glm::vec3 from, glm::vec3 direction, float max_distance,
                                                const RayFilter& filter = {}) const;
    /// The bodies hit by particles during one particle step, each body once; triggers are not hit.
    [[nodiscard]] std::vector<ParticleHit> particle_hits(std::span<const ParticleSegment> segments,
                                                         std::uint32_t layer_mask = all_layers) const;

    [[nodiscard]] double last_substep() const;     ///< s; length of the sub-steps of the last step
    [[nodiscard]] std::size_t body_count() const;  ///< bodies and triggers alive, shown or hidden

    struct Impl;

private:
    friend class Vehicle;
    std::unique_ptr<Impl> impl_;
};

}  // namespace skyramp::physics
