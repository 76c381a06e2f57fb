#pragma once
// The Bullet side of PhysicsWorld, shared with the vehicle; callers of the physics layer never include it.

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/physics_world.h"

namespace skyramp::physics {

/// Code that runs around every game step, in the order it was added; the world does not own it.
class StepListener {
public:
    virtual ~StepListener() = default;
    virtual void before_step(float dt) = 0;
    virtual void after_step(float dt) = 0;
};

/// A welded triangle mesh and, per triangle, the gentle creases near it that ray normals are smoothed over.
struct MeshData {
    std::vector<btScalar> coordinates;  // x, y, z per vertex
    std::vector<int> indices;           // three per triangle
    struct SmoothEdge {
        btVector3 from;
        btVector3 to;
        btVector3 normal;
    };
    std::vector<SmoothEdge> smooth_edges;
    std::vector<std::uint32_t> edge_offsets;  // triangle t's creases are [offsets[t], offsets[t + 1])
    std::unique_ptr<btTriangleIndexVertexArray> array;
    btTriangleInfoMap edge_info;
};

struct Slot {
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::unique_ptr<MeshData> mesh;
    std::unique_ptr<btRigidBody> body;
    std::uint32_t generation = 1;
    bool alive = false;
    bool enabled = false;
    bool held = false;  // a vehicle's chassis: only the vehicle may destroy it
    float mass = 0.0f;
    float linear_drag = 0.0f;
    float angular_drag = 0.0f;
    std::uint64_t user = 0;
};

struct CastFilter {
    std::uint32_t layer_mask = all_layers;
    const btCollisionObject* ignore = nullptr;
    bool hit_triggers = false;
};

struct CastHit {
    const btCollisionObject* object = nullptr;
    btVector3 point;
    btVector3 normal;
    btScalar fraction = 0;
};

/// Lets only pairs through whose layers touch, and keeps static and kinematic bodies apart unless one
/// of them is a trigger meeting a kinematic body.
class LayerFilter final : public btOverlapFilterCallback {
public:
    LayerFilter() { masks.fill(all_layers); }
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    std::array<std::uint32_t, layer_count> masks;
};

struct PhysicsWorld::Impl {
    explicit Impl(const WorldSettings& settings);
    ~Impl();

    [[nodiscard]] Slot* find(BodyId id);
    [[nodiscard]] const Slot* find(BodyId id) const;
    [[nodiscard]] BodyId id_of(const btCollisionObject* object) const;
    /// Closest hit on the segment `from`..`to`, with mesh normals smoothed across triangle edges.
    [[nodiscard]] std::optional<CastHit> cast(const btVector3& from, const btVector3& to,
                                              const CastFilter& filter) const;
    void add_to_world(Slot& slot);
    void remove_from_world(Slot& slot);

    WorldSettings settings;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    LayerFilter filter;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free_slots;
    std::vector<StepListener*> listeners;
    double substep = 0.0;

    struct KinematicMove {
        BodyId body;
        btTransform start;
        btTransform target;
    };
    std::vector<KinematicMove> moves;

    struct Pair {
        BodyId a;
        BodyId b;
        std::uint64_t user_a = 0;
        std::uint64_t user_b = 0;
        bool trigger = false;
    };
    struct Sample {
        Pair pair;
        bool touching = false;
    };
    std::vector<Pair> touching;             // pairs in touch after the last step, by ids
    std::vector<Sample> samples;            // every manifold with points, every sub-step of this step
    std::vector<ContactEvent> first_touch;  // where new pairs touched, per sub-step
    std::vector<ContactEvent> events;

    void scan_contacts();
    void finish_contacts();
    void apply_drag(float dt);
    void apply_moves(double fraction);
};

inline btVector3 to_bt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 to_glm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
/// Callers' rotations are normalised; a zero or broken one (a value-initialised glm::quat) counts as none.
inline btQuaternion to_bt(const glm::quat& q) {
    const float length2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(length2 > 1e-12f) || !std::isfinite(length2)) return btQuaternion::getIdentity();
    return btQuaternion(q.x, q.y, q.z, q.w).normalized();
}
inline glm::quat to_glm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform to_bt(const Pose& pose) {
    return btTransform(to_bt(pose.rotation), to_bt(pose.position));
}
inline Pose to_pose(const btTransform& t) {
    return {to_glm(t.getOrigin()), to_glm(t.getRotation())};
}

}  // namespace skyramp::physics
