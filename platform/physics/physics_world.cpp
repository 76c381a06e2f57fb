/*
 * Runs a Bullet world behind generation-checked ids. A body description is checked, turned into a
 * Bullet shape and kept in a slot whose index is written on the Bullet body, so contacts and casts
 * lead back to it. A step applies drag once, then advances queued kinematic moves, simulates and
 * samples contacts in each sub-step. At the end the samples are compared with the pairs touching
 * before, which yields enter and exit events. Triangle meshes also carry crease data, which casts
 * use to bend the normal near gentle edges.
 */
#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "platform/store/log.h"
#include "platform/physics/bullet_world.h"

namespace skyramp::physics {

namespace {

constexpr float weld_cell = 1e-4f;           // metres; vertices rounding to the same cell are one
constexpr float crease_cosine = 0.7071f;     // faces meeting at more than 45° keep a hard edge
constexpr float coplanar_cosine = 0.99999f;  // faces closer than this to one plane meet without a crease
constexpr btScalar touch_distance = 0.0f;    // a pair starts touching once its surfaces meet
constexpr btScalar smoothing_band = 0.5f;    // metres from a smooth mesh edge over which normals bend

// [SECTION] shapes

bool positive(glm::vec3 v) {
    return v.x > 0 && v.y > 0 && v.z > 0 && std::isfinite(v.x + v.y + v.z);
}
bool positive(float v) {
    return v > 0 && std::isfinite(v);
}

// A Bullet shape with the data it points into. Bullet does not take ownership of child shapes or
// mesh arrays, so children and mesh must live as long as shape.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::unique_ptr<MeshData> mesh;
};

std::optional<BuiltShape> refuse(const std::string& why) {
    log::error("physics: " + why + "; the body is not created");
    return std::nullopt;
}

// Gives each occupied cell one vertex, the first to land in it, and fills remap with the new index
// of every old vertex. With cells of 0.0001, x = 0.50001 and 0.50003 both round to 5000 and merge,
// while 0.50006 rounds to 5001 and stays apart. Without this, triangles with their own copies of a
// corner would share no edge in find_smooth_edges().
std::vector<btVector3> weld(const std::vector<glm::vec3>& vertices, std::vector<int>& remap) {
    std::map<std::tuple<long long, long long, long long>, int> cells;
    std::vector<btVector3> welded;
    remap.reserve(vertices.size());
    for (const glm::vec3& v : vertices) {
        const auto cell = std::make_tuple(std::llround(v.x / weld_cell), std::llround(v.y / weld_cell),
                                          std::llround(v.z / weld_cell));
        const auto [it, added] = cells.try_emplace(cell, static_cast<int>(welded.size()));
        if (added) welded.push_back(to_bt(v));
        remap.push_back(it->second);
    }
    return welded;
}

// Where two faces meet at a crease gentler than 45°, the edge gets the normal halfway between them. Each
// triangle lists its own crease edges and those of the triangles in the same plane beside it, so that how a
// flat stretch is cut into triangles does not change which creases a point sees.
void find_smooth_edges(const std::vector<btVector3>& vertices, MeshData& mesh) {
    const std::vector<int>& indices = mesh.indices;
    const std::size_t triangles = indices.size() / 3;
    std::vector<btVector3> faces(triangles);
    std::map<std::pair<int, int>, std::vector<std::size_t>> sides;  // welded edge -> the triangle edges on it
    for (std::size_t t = 0; t < triangles; ++t) {
        const btVector3& a = vertices[indices[3 * t]];
        faces[t] = (vertices[indices[3 * t + 1]] - a).cross(vertices[indices[3 * t + 2]] - a).normalized();
        for (std::size_t e = 0; e < 3; ++e) {
            // The smaller vertex comes first in the key, so both triangles on an edge find the
            // same entry whichever way they run along it. The value 3 * t + e names edge e of
            // triangle t; dividing by 3 gives the triangle back.
            sides[std::minmax(indices[3 * t + e], indices[3 * t + (e + 1) % 3])].push_back(3 * t + e);
        }
    }
    std::vector<std::ptrdiff_t> across(indices.size(), -1);  // the triangle beside each triangle edge
    for (const auto& [edge, on] : sides) {
        // An edge with one triangle is a border, and one with three or more has no single
        // neighbour; both keep -1.
        if (on.size() != 2) continue;
        across[on[0]] = static_cast<std::ptrdiff_t>(on[1] / 3);
        across[on[1]] = static_cast<std::ptrdiff_t>(on[0] / 3);
    }
    auto bend = [&](std::size_t t, std::ptrdiff_t other) {
        // -2 lies below any cosine, so an edge without a neighbour counts as neither crease nor
        // coplanar.
        return other < 0 ? -2 : faces[t].dot(faces[other]);
    };
    auto add_creases = [&](std::size_t t) {
        for (std::size_t e = 0; e < 3; ++e) {
            const btScalar cosine = bend(t, across[3 * t + e]);
            // Only angles between the two limits pass: normals 20° apart have cosine 0.94 and make
            // a crease, 60° gives 0.5 and stays hard, 0.2° gives 0.999994 and counts as flat.
            if (cosine < crease_cosine || cosine >= coplanar_cosine) continue;
            mesh.smooth_edges.push_back({vertices[indices[3 * t + e]], vertices[indices[3 * t + (e + 1) % 3]],
                                         (faces[t] + faces[across[3 * t + e]]).normalized()});
        }
    };
    for (std::size_t t = 0; t < triangles; ++t) {
        // The edges of triangle t run from edge_offsets[t] up to edge_offsets[t + 1]. If three
        // triangles list 2, 0 and 1 edges, the offsets end up as 0, 2, 2, 3.
        mesh.edge_offsets.push_back(static_cast<std::uint32_t>(mesh.smooth_edges.size()));
        add_creases(t);
        for (std::size_t e = 0; e < 3; ++e) {
            if (bend(t, across[3 * t + e]) >= coplanar_cosine)
                add_creases(static_cast<std::size_t>(across[3 * t + e]));
        }
    }
    mesh.edge_offsets.push_back(static_cast<std::uint32_t>(mesh.smooth_edges.size()));
}

std::optional<BuiltShape> build_mesh(const Shape& shape) {
    if (shape.indices.empty() || shape.indices.size() % 3 != 0) {
        return refuse("a mesh needs three indices per triangle");
    }
    for (std::uint32_t index : shape.indices) {
        if (index >= shape.vertices.size()) return refuse("a mesh index points past its vertices");
    }
    std::vector<int> remap;
    const std::vector<btVector3> vertices = weld(shape.vertices, remap);
    auto mesh = std::make_unique<MeshData>();
    for (std::size_t t = 0; t + 2 < shape.indices.size(); t += 3) {
        const int a = remap[shape.indices[t]], b = remap[shape.indices[t + 1]],
                  c = remap[shape.indices[t + 2]];
        // Welding can pull the corners of a sliver onto one point or one line; such a triangle has
        // no normal for find_smooth_edges() to use.
        if ((vertices[b] - vertices[a]).cross(vertices[c] - vertices[a]).length2() <= 0) continue;
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
    }
    if (mesh->indices.empty()) return refuse("a mesh has no triangle with an area");
    for (const btVector3& v : vertices)
        mesh->coordinates.insert(mesh->coordinates.end(), {v.x(), v.y(), v.z()});
    find_smooth_edges(vertices, *mesh);
    // Bullet keeps pointers into indices and coordinates instead of copying them, so neither
    // vector may be changed or resized from here on.
    mesh->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(vertices.size()), mesh->coordinates.data(), 3 * static_cast<int>(sizeof(btScalar)));
    auto bvh = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
    // Records the angles between neighbouring triangles, which btAdjustInternalEdgeContacts()
    // reads to correct contacts on inner edges. The shape keeps a pointer to edge_info.
    btGenerateInternalEdgeInfo(bvh.get(), &mesh->edge_info);
    BuiltShape built;
    built.shape = std::move(bvh);
    built.mesh = std::move(mesh);
    return built;
}

// btCompoundShape keeps plain pointers, so built.children owns the boxes. One bad box refuses the
// whole body.
std::optional<BuiltShape> build_compound(const Shape& shape) {
    if (shape.parts.empty()) return refuse("a compound shape needs at least one box");
    BuiltShape built;
    auto compound = std::make_unique<btCompoundShape>();
    for (const BoxPart& part : shape.parts) {
        if (!positive(part.half_extents)) return refuse("box half extents must be positive");
        built.children.push_back(std::make_unique<btBoxShape>(to_bt(part.half_extents)));
        compound->addChildShape(to_bt(part.pose), built.children.back().get());
    }
    built.shape = std::move(compound);
    return built;
}

std::optional<BuiltShape> build_shape(const Shape& shape) {
    BuiltShape built;
    switch (shape.kind) {
        case ShapeKind::box:
            if (!positive(shape.half_extents)) return refuse("box half extents must be positive");
            built.shape = std::make_unique<btBoxShape>(to_bt(shape.half_extents));
            return built;
        case ShapeKind::sphere:
            if (!positive(shape.radius)) return refuse("a sphere radius must be positive");
            built.shape = std::make_unique<btSphereShape>(shape.radius);
            return built;
        case ShapeKind::capsule:
            if (!positive(shape.radius)) return refuse("a capsule radius must be positive");
            // Bullet takes the distance between the two sphere centres rather than the full
            // height: height 2 and radius 0.5 give 1. A height below twice the radius gives 0,
            // which leaves a sphere.
            built.shape = std::make_unique<btCapsuleShape>(shape.radius,
                                                           std::max(0.0f, shape.height - 2 * shape.radius));
            return built;
        case ShapeKind::mesh:
            return build_mesh(shape);
        case ShapeKind::compound:
            return build_compound(shape);
    }
    return refuse("unknown shape kind");
}

// [SECTION] bodies

bool is_dynamic(const btRigidBody& body) {
    return !body.isStaticOrKinematicObject();
}

// Fast small bodies sweep a sphere between sub-steps so they do not pass through thin walls.
void configure_sweep(btRigidBody& body) {
    btVector3 min, max;
    body.getCollisionShape()->getAabb(btTransform::getIdentity(), min, max);
    const btVector3 size = max - min;
    // Half of the thinnest side: a box measuring 0.2 by 1 by 2 gets 0.1, so it is swept once it
    // moves more than 0.1 in a sub-step, with a sphere of radius 0.08.
    const btScalar smallest = std::min({size.x(), size.y(), size.z()}) * btScalar(0.5);
    body.setCcdMotionThreshold(is_dynamic(body) ? smallest : 0);
    body.setCcdSweptSphereRadius(smallest * btScalar(0.8));
}

// Puts a body into static, kinematic or dynamic mode. slot.mass is not changed here, so a body can
// turn kinematic, with a Bullet mass of 0, and later get its old mass back.
void configure_motion(Slot& slot, bool kinematic) {
    btRigidBody& body = *slot.body;
    const bool dynamic = slot.mass > 0 && !kinematic && !slot.mesh;
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (dynamic) body.getCollisionShape()->calculateLocalInertia(slot.mass, inertia);
    body.setMassProps(dynamic ? slot.mass : 0, inertia);
    body.updateInertiaTensor();
    // Bullet passes over sleeping bodies, so a kinematic one is kept awake to have its moves
    // processed.
    body.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    if (!dynamic) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    configure_sweep(body);
}

// The flag is needed besides the value: adding a body to the world gives it the world's gravity
// again unless the flag is set.
void configure_gravity(btRigidBody& body, bool on, const btVector3& gravity) {
    body.setFlags(on ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                     : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(on ? gravity : btVector3(0, 0, 0));
}

// Bullet asks this of every new contact point with a mesh; the mesh is always the second object.
bool adjust_mesh_edges(btManifoldPoint& point, const btCollisionObjectWrapper* object0, int, int,
                       const btCollisionObjectWrapper* object1, int part1, int index1) {
    btAdjustInternalEdgeContacts(point, object1, object0, part1, index1);
    return false;
}

// The nearest point is the projection clamped to the segment: for a = (0, 0, 0), b = (2, 0, 0) and
// p = (3, 1, 0), t is 1.5, cut to 1, and the distance is 1.41. a and b must differ; crease edges
// do, since the triangles kept have an area.
btScalar distance_to_segment(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const btScalar t = std::clamp((p - a).dot(ab) / ab.length2(), btScalar(0), btScalar(1));
    return (p - (a + ab * t)).length();
}

// Near a crease the face normal bends toward the crease's normal, reaching it on the crease itself, so a
// wheel rolling over it sees the surface turn gradually rather than at once.
btVector3 smoothed_normal(const MeshData& mesh, const btTransform& frame, int triangle,
                          const btVector3& point, const btVector3& face_normal) {
    // -1 means the cast reported no triangle. The second test keeps the read of
    // edge_offsets[triangle + 1] in range.
    if (triangle < 0 || static_cast<std::size_t>(triangle) + 1 >= mesh.edge_offsets.size())
        return face_normal;
    const btVector3 local_point = frame.invXform(point);
    btVector3 blend(0, 0, 0);
    btScalar total = 0;
    for (std::uint32_t i = mesh.edge_offsets[triangle]; i < mesh.edge_offsets[triangle + 1]; ++i) {
        const MeshData::SmoothEdge& edge = mesh.smooth_edges[i];
        // Falls from 1 on the edge to 0 at 0.5 m: a point 0.1 m away weighs 0.8.
        const btScalar weight =
            std::max(btScalar(0), 1 - distance_to_segment(local_point, edge.from, edge.to) / smoothing_band);
        blend += edge.normal * weight;
        total += weight;
    }
    if (total <= 0) return face_normal;
    auto corner = [&](int c) {
        const int i = mesh.indices[3 * triangle + c];
        return btVector3(mesh.coordinates[3 * i], mesh.coordinates[3 * i + 1], mesh.coordinates[3 * i + 2]);
    };
    const btVector3 winding = (corner(1) - corner(0)).cross(corner(2) - corner(0)).normalized();
    // Below a total of 1 the face's own normal fills the rest: weight 0.8 leaves it 0.2. Above 1,
    // as can happen where two creases meet, the creases alone decide the direction.
    blend = total > 1 ? blend / total : blend + winding * (1 - total);
    const btVector3 world = frame.getBasis() * blend.normalized();
    return world.dot(face_normal) < 0 ? -world : world;
}

struct ClosestCast final : btCollisionWorld::ClosestRayResultCallback {
    ClosestCast(const btVector3& from, const btVector3& to, const CastFilter& filter)
        : ClosestRayResultCallback(from, to), filter(filter) {}

    // Replaces Bullet's group and mask test. A body without contact response is a trigger, and the
    // layer comes from getUserIndex2(), where create_body() puts it: layer 3 needs the bit of
    // value 8 in layer_mask.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == filter.ignore) return false;
        if (!filter.hit_triggers && !object->hasContactResponse()) return false;
        return (filter.layer_mask >> object->getUserIndex2()) & 1u;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world) override {
        // Bullet calls this for ever nearer hits, so the last triangle stored belongs to the
        // closest one. Shapes without local info give -1.
        triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normal_in_world);
    }

    CastFilter filter;
    int triangle = -1;
};

// A pair is identified by its two ids; the user values and trigger flag take no part. The sorted
// contact lists and the searches in them rely on this key.
auto pair_key(const PhysicsWorld::Impl::Pair& pair) {
    return std::tie(pair.a, pair.b);
}
bool by_key(const PhysicsWorld::Impl::Pair& x, const PhysicsWorld::Impl::Pair& y) {
    return pair_key(x) < pair_key(y);
}

ContactEvent first_touch_of(const PhysicsWorld::Impl::Pair& pair, const btPersistentManifold& manifold,
                            bool swapped) {
    ContactEvent event{ContactChange::enter, pair.a, pair.b, pair.user_a, pair.user_b, pair.trigger, {}};
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        const btManifoldPoint& point = manifold.getContactPoint(i);
        // m_normalWorldOnB points from Bullet's second body to its first. When the ids were
        // swapped it is turned round, so an event's normal points from b to a in either case.
        const btVector3 normal = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
        event.points.push_back(
            {to_glm((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f), to_glm(normal)});
    }
    return event;
}

}  // namespace

// [SECTION] shape factories

Shape Shape::box(glm::vec3 half_extents) {
    Shape shape;
    shape.half_extents = half_extents;
    return shape;
}

Shape Shape::sphere(float radius) {
    Shape shape;
    shape.kind = ShapeKind::sphere;
    shape.radius = radius;
    return shape;
}

Shape Shape::capsule(float radius, float height) {
    Shape shape;
    shape.kind = ShapeKind::capsule;
    shape.radius = radius;
    shape.height = height;
    return shape;
}

Shape Shape::mesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
    Shape shape;
    shape.kind = ShapeKind::mesh;
    shape.vertices = std::move(vertices);
    shape.indices = std::move(indices);
    return shape;
}

Shape Shape::compound(std::vector<BoxPart> parts) {
    Shape shape;
    shape.kind = ShapeKind::compound;
    shape.parts = std::move(parts);
    return shape;
}

// [SECTION] internals

bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    // Two bodies that the simulation does not move are skipped unless one is a trigger and one is
    // kinematic. A platform passing through a static trigger goes on to the layer test; a solid
    // platform against a wall, or two static bodies, does not.
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) {
        const bool trigger = !a->hasContactResponse() || !b->hasContactResponse();
        if (!trigger || !(a->isKinematicObject() || b->isKinematicObject())) return false;
    }
    return (masks[a->getUserIndex2()] >> b->getUserIndex2()) & 1u;
}

PhysicsWorld::Impl::Impl(const WorldSettings& settings) : settings(settings) {
    world.setGravity(to_bt(settings.gravity));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    gContactAddedCallback = adjust_mesh_edges;
}

PhysicsWorld::Impl::~Impl() {
    for (Slot& slot : slots) {
        if (slot.alive && slot.enabled) world.removeRigidBody(slot.body.get());
    }
}

// The generation must match as well as the index, so an id kept after destroy_body() finds nothing
// even when the slot holds a new body.
Slot* PhysicsWorld::Impl::find(BodyId id) {
    if (id.index >= slots.size()) return nullptr;
    Slot& slot = slots[id.index];
    return slot.alive && slot.generation == id.generation ? &slot : nullptr;
}

const Slot* PhysicsWorld::Impl::find(BodyId id) const {
    return const_cast<Impl*>(this)->find(id);
}

BodyId PhysicsWorld::Impl::id_of(const btCollisionObject* object) const {
    const auto index = static_cast<std::uint32_t>(object->getUserIndex());
    return {index, slots[index].generation};
}

void PhysicsWorld::Impl::add_to_world(Slot& slot) {
    btRigidBody* body = slot.body.get();
    world.addRigidBody(body, 1 << body->getUserIndex2(), btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::remove_from_world(Slot& slot) {
    const btRigidBody* body = slot.body.get();
    // Wakes whatever touches the body while its manifolds still exist, since removal frees them.
    // Otherwise a crate asleep on a removed floor would stay hanging in the air.
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (manifold->getBody0() == body) manifold->getBody1()->activate(true);
        if (manifold->getBody1() == body) manifold->getBody0()->activate(true);
    }
    world.removeRigidBody(slot.body.get());
}

std::optional<CastHit> PhysicsWorld::Impl::cast(const btVector3& from, const btVector3& to,
                                                const CastFilter& filter) const {
    ClosestCast callback(from, to, filter);
    world.rayTest(from, to, callback);
    if (!callback.hasHit()) return std::nullopt;
    CastHit hit{callback.m_collisionObject, callback.m_hitPointWorld, callback.m_hitNormalWorld.normalized(),
                callback.m_closestHitFraction};
    const Slot& slot = slots[hit.object->getUserIndex()];
    if (slot.mesh) {
        hit.normal = smoothed_normal(*slot.mesh, hit.object->getWorldTransform(), callback.triangle,
                                     hit.point, hit.normal);
    }
    return hit;
}

void PhysicsWorld::Impl::apply_drag(float dt) {
    for (Slot& slot : slots) {
        if (!slot.alive || !slot.enabled || !is_dynamic(*slot.body) || !slot.body->isActive()) continue;
        btRigidBody& body = *slot.body;
        if (slot.linear_drag > 0)
            body.setLinearVelocity(body.getLinearVelocity() / (1 + slot.linear_drag * dt));
        if (slot.angular_drag > 0) {
            body.setAngularVelocity(body.getAngularVelocity() / (1 + slot.angular_drag * dt));
        }
    }
}

// Places each moved body at a fraction of the way from start to target, so with three sub-steps it
// stands at 1/3, 2/3 and then the target. Bullet works out a kinematic body's speed from the
// change of pose, which is what lets it push others. A body destroyed after its move was queued is
// passed over.
void PhysicsWorld::Impl::apply_moves(double fraction) {
    for (const KinematicMove& move : moves) {
        Slot* slot = find(move.body);
        if (!slot) continue;
        const auto t = static_cast<btScalar>(fraction);
        btTransform pose(move.start.getRotation().slerp(move.target.getRotation(), t),
                         move.start.getOrigin().lerp(move.target.getOrigin(), t));
        slot->body->setWorldTransform(pose);
    }
}

// Runs after every sub-step, so a touch that begins and ends inside one step still gets recorded.
// Pairs are ordered by id, because Bullet may list the same two bodies either way round.
void PhysicsWorld::Impl::scan_contacts() {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0) continue;
        const BodyId first = id_of(manifold->getBody0());
        const BodyId second = id_of(manifold->getBody1());
        const bool swapped = second < first;
        Pair pair{swapped ? second : first, swapped ? first : second, 0, 0,
                  !manifold->getBody0()->hasContactResponse() || !manifold->getBody1()->hasContactResponse()};
        // The user values are copied into the pair so that an exit can still name a body destroyed
        // since.
        pair.user_a = slots[pair.a.index].user;
        pair.user_b = slots[pair.b.index].user;
        bool touches = false;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            // Bullet keeps points while surfaces are still slightly apart; only a distance of 0 or
            // less counts as touching.
            touches = touches || manifold->getContactPoint(p).getDistance() <= touch_distance;
        }
        samples.push_back({pair, touches});
        // touching still holds the pairs of the previous step here, so a new pair is recorded in
        // each sub-step in which it touches.
        if (touches && !std::binary_search(touching.begin(), touching.end(), pair, by_key)) {
            first_touch.push_back(first_touch_of(pair, *manifold, swapped));
        }
    }
}

// A pair enters when its surfaces meet and leaves only once Bullet drops its last contact point, so a
// body resting on another does not flicker in and out.
void PhysicsWorld::Impl::finish_contacts() {
    std::sort(samples.begin(), samples.end(),
              [](const Sample& x, const Sample& y) { return by_key(x.pair, y.pair); });
    std::vector<Pair> now;
    for (std::size_t i = 0; i < samples.size();) {
        std::size_t end = i;
        bool touches = false;
        for (; end < samples.size() && !by_key(samples[i].pair, samples[end].pair); ++end) {
            touches = touches || samples[end].touching;
        }
        const Pair& pair = samples[i].pair;
        // With gaps of 0.01, -0.001 and 0.005 in three successive steps, a pair is left out,
        // enters, then stays; it exits in the first step with no sample.
        if (touches || std::binary_search(touching.begin(), touching.end(), pair, by_key))
            now.push_back(pair);
        i = end;
    }
    auto event_key = [](const ContactEvent& e) { return std::tie(e.a, e.b); };
    // Stable, so the records of one pair stay in sub-step order and lower_bound below lands on the
    // first touch.
    std::stable_sort(
        first_touch.begin(), first_touch.end(),
        [&](const ContactEvent& x, const ContactEvent& y) { return event_key(x) < event_key(y); });
    events.clear();
    std::vector<Pair> changed;
    std::set_difference(touching.begin(), touching.end(), now.begin(), now.end(), std::back_inserter(changed),
                        by_key);
    for (const Pair& pair : changed) {
        events.push_back({ContactChange::exit, pair.a, pair.b, pair.user_a, pair.user_b, pair.trigger, {}});
    }
    changed.clear();
    std::set_difference(now.begin(), now.end(), touching.begin(), touching.end(), std::back_inserter(changed),
                        by_key);
    for (const Pair& pair : changed) {
        const auto found = std::lower_bound(
            first_touch.begin(), first_touch.end(), pair,
            [&](const ContactEvent& e, const Pair& p) { return event_key(e) < pair_key(p); });
        // A record must exist: a pair that is new in now touched in some sub-step while absent
        // from touching, and scan_contacts() stores one in that case.
        events.push_back(std::move(*found));
    }
    touching = std::move(now);
    samples.clear();
    first_touch.clear();
}

// [SECTION] the world

PhysicsWorld::PhysicsWorld(const WorldSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}

PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::create_body(const BodyDesc& desc) {
    if (desc.layer >= layer_count) {
        log::error("physics: layer " + std::to_string(desc.layer) +
                   " is not in 0..31; the body is not created");
        return {};
    }
    if (!(desc.mass >= 0) || !std::isfinite(desc.mass)) {
        log::error("physics: a body's mass must be 0 or more; the body is not created");
        return {};
    }
    // Built before a slot is taken, so a refused shape leaves the slots as they were.
    std::optional<BuiltShape> built = build_shape(desc.shape);
    if (!built) return {};
    if (built->mesh && desc.mass > 0 && !desc.kinematic) {
        log::error("physics: a mesh body cannot be dynamic; it is made static");
    }
    Impl& w = *impl_;
    if (w.free_slots.empty()) {
        w.free_slots.push_back(static_cast<std::uint32_t>(w.slots.size()));
        w.slots.emplace_back();
    }
    const std::uint32_t index = w.free_slots.back();
    w.free_slots.pop_back();
    Slot& slot = w.slots[index];
    slot.shape = std::move(built->shape);
    slot.children = std::move(built->children);
    slot.mesh = std::move(built->mesh);
    slot.alive = true;
    slot.enabled = desc.enabled;
    slot.mass = desc.mass;
    slot.linear_drag = std::max(0.0f, desc.linear_drag);
    slot.angular_drag = std::max(0.0f, desc.angular_drag);
    slot.user = desc.user;

    // Mass is left at 0 here; configure_motion() sets it with the inertia of the finished shape.
    // With no motion state, the body's world transform is the one pose to read and write.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, slot.shape.get());
    info.m_startWorldTransform = to_bt(desc.pose);
    info.m_friction = desc.friction;
    info.m_restitution = desc.restitution;
    slot.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *slot.body;
    body.setUserIndex(static_cast<int>(index));
    body.setUserIndex2(static_cast<int>(desc.layer));
    int flags = body.getCollisionFlags();
    if (desc.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (slot.mesh) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    body.setCollisionFlags(flags);
    configure_motion(slot, desc.kinematic);
    configure_gravity(body, desc.gravity, w.world.getGravity());
    // Comes last, because Bullet files a body as static or moving, and gives it gravity, when it
    // is added.
    if (slot.enabled) w.add_to_world(slot);
    return {index, slot.generation};
}

void PhysicsWorld::destroy_body(BodyId id) {
    Slot* slot = impl_->find(id);
    if (!slot) return;
    if (slot->held) {
        log::error("physics: a vehicle's chassis goes with its vehicle; it is not destroyed on its own");
        return;
    }
    if (slot->enabled) impl_->remove_from_world(*slot);
    // The body points at its shape, so it goes before the slot is cleared.
    slot->body.reset();
    // Makes the ids handed out for this slot stale: generation 3 becomes 4. The largest value
    // wraps to 1, not 0.
    const std::uint32_t generation = slot->generation + 1 == 0 ? 1 : slot->generation + 1;
    *slot = Slot{};
    slot->generation = generation;
    impl_->free_slots.push_back(id.index);
}

bool PhysicsWorld::exists(BodyId id) const {
    return impl_->find(id) != nullptr;
}

std::optional<Pose> PhysicsWorld::pose(BodyId id) const {
    const Slot* slot = impl_->find(id);
    if (!slot) return std::nullopt;
    return to_pose(slot->body->getWorldTransform());
}

bool PhysicsWorld::set_pose(BodyId id, const Pose& pose) {
    Slot* slot = impl_->find(id);
    if (!slot) return false;
    btRigidBody& body = *slot->body;
    const btTransform transform = to_bt(pose);
    body.setWorldTransform(transform);
    // Bullet measures a kinematic body's speed from this transform; left behind, the jump would
    // look like a very fast move.
    body.setInterpolationWorldTransform(transform);
    if (is_dynamic(body)) body.activate(true);
    // Refreshes the bounds at once, so that a ray cast before the next step finds the body in its
    // new place.
    if (slot->enabled) impl_->world.updateSingleAabb(&body);
    // A queued move would otherwise pull the body back onto its old path during the next step.
    std::erase_if(impl_->moves, [&](const Impl::KinematicMove& move) { return move.body == id; });
    return true;
}

bool PhysicsWorld::move_kinematic(BodyId id, const Pose& target) {
    Slot* slot = impl_->find(id);
    if (!slot || !slot->body->isKinematicObject()) return false;
    // Only the latest target counts. The move starts from the pose at this moment and is carried
    // out by the next step().
    std::erase_if(impl_->moves, [&](const Impl::KinematicMove& move) { return move.body == id; });
    impl_->moves.push_back({id, slot->body->getWorldTransform(), to_bt(target)});
    return true;
}

std::optional<glm::vec3> PhysicsWorld::linear_velocity(BodyId id) const {
    const Slot* slot = impl_->find(id);
    if (!slot) return std::nullopt;
    return to_glm(slot->body->getLinearVelocity());
}

std::optional<glm::vec3> PhysicsWorld::angular_velocity(BodyId id) const {
    const Slot* slot = impl_->find(id);
    if (!slot) return std::nullopt;
    return to_glm(slot->body->getAngularVelocity());
}

namespace {

btRigidBody* dynamic_body(Slot* slot) {
    return slot && is_dynamic(*slot->body) ? slot->body.get() : nullptr;
}

}  // namespace

bool PhysicsWorld::set_linear_velocity(BodyId id, glm::vec3 velocity) {
    btRigidBody* body = dynamic_body(impl_->find(id));
    if (!body) return false;
    body->setLinearVelocity(to_bt(velocity));
    body->activate(true);
    return true;
}

bool PhysicsWorld::set_angular_velocity(BodyId id, glm::vec3 velocity) {
    btRigidBody* body = dynamic_body(impl_->find(id));
    if (!body) return false;
    body->setAngularVelocity(to_bt(velocity));
    body->activate(true);
    return true;
}

bool PhysicsWorld::add_velocity(BodyId id, glm::vec3 change) {
    const std::optional<glm::vec3> now = linear_velocity(id);
    return now && set_linear_velocity(id, *now + change);
}

bool PhysicsWorld::add_angular_velocity(BodyId id, glm::vec3 change) {
    const std::optional<glm::vec3> now = angular_velocity(id);
    return now && set_angular_velocity(id, *now + change);
}

std::optional<float> PhysicsWorld::linear_drag(BodyId id) const {
    const Slot* slot = impl_->find(id);
    if (!slot) return std::nullopt;
    return slot->linear_drag;
}

std::optional<float> PhysicsWorld::angular_drag(BodyId id) const {
    const Slot* slot = impl_->find(id);
    if (!slot) return std::nullopt;
    return slot->angular_drag;
}

bool PhysicsWorld::set_linear_drag(BodyId id, float drag) {
    Slot* slot = impl_->find(id);
    if (!slot) return false;
    slot->linear_drag = std::max(0.0f, drag);
    return true;
}

bool PhysicsWorld::set_angular_drag(BodyId id, float drag) {
    Slot* slot = impl_->find(id);
    if (!slot) return false;
    slot->angular_drag = std::max(0.0f, drag);
    return true;
}

std::optional<bool> PhysicsWorld::enabled(BodyId id) const {
    const Slot* slot = impl_->find(id);
    if (!slot) return std::nullopt;
    return slot->enabled;
}

// A disabled body keeps its slot, id and settings and only leaves the Bullet world, so it takes
// part in no contacts or casts until it returns.
bool PhysicsWorld::set_enabled(BodyId id, bool enabled) {
    Slot* slot = impl_->find(id);
    if (!slot) return false;
    if (slot->enabled == enabled) return true;
    slot->enabled = enabled;
    if (enabled) {
        impl_->add_to_world(*slot);
        slot->body->activate(true);
    } else {
        impl_->remove_from_world(*slot);
    }
    return true;
}

bool PhysicsWorld::set_kinematic(BodyId id, bool kinematic) {
    Slot* slot = impl_->find(id);
    if (!slot) return false;
    // Bullet sorts bodies into static and moving when they are added, so the body is taken out,
    // changed and put back.
    if (slot->enabled) impl_->remove_from_world(*slot);
    configure_motion(*slot, kinematic);
    // Bullet stores gravity as a force scaled by mass, so it is worked out again after the mass
    // has changed, keeping the on or off choice held in the flag.
    configure_gravity(*slot->body, !(slot->body->getFlags() & BT_DISABLE_WORLD_GRAVITY),
                      impl_->world.getGravity());
    if (slot->enabled) impl_->add_to_world(*slot);
    return true;
}

bool PhysicsWorld::set_gravity(BodyId id, bool on) {
    Slot* slot = impl_->find(id);
    if (!slot) return false;
    configure_gravity(*slot->body, on, impl_->world.getGravity());
    slot->body->activate(true);
    return true;
}

std::optional<std::uint64_t> PhysicsWorld::user(BodyId id) const {
    const Slot* slot = impl_->find(id);
    if (!slot) return std::nullopt;
    return slot->user;
}

bool PhysicsWorld::set_layer(BodyId id, std::uint32_t layer) {
    Slot* slot = impl_->find(id);
    if (!slot || layer >= layer_count) return false;
    // Pairs are filtered when they start to overlap, so the body is added again to have its pairs
    // judged by the new layer.
    if (slot->enabled) impl_->remove_from_world(*slot);
    slot->body->setUserIndex2(static_cast<int>(layer));
    if (slot->enabled) impl_->add_to_world(*slot);
    return true;
}

void PhysicsWorld::set_layers_collide(std::uint32_t layer_a, std::uint32_t layer_b, bool collide) {
    if (layer_a >= layer_count || layer_b >= layer_count) {
        log::error("physics: layers must be in 0..31");
        return;
    }
    // Sets or clears one bit in one row; running it both ways keeps the table symmetric, as
    // LayerFilter reads just one row. For layers 3 and 5, row 3 changes bit 5 and row 5 changes
    // bit 3.
    auto set = [&](std::uint32_t row, std::uint32_t column) {
        std::uint32_t& mask = impl_->filter.masks[row];
        mask = collide ? mask | (1u << column) : mask & ~(1u << column);
    };
    set(layer_a, layer_b);
    set(layer_b, layer_a);
    // Pairs that already overlap were let through by the old rule; adding the bodies again re-filters them.
    for (Slot& slot : impl_->slots) {
        if (!slot.alive || !slot.enabled) continue;
        impl_->remove_from_world(slot);
        impl_->add_to_world(slot);
    }
}

void PhysicsWorld::step(double dt) {
    if (!(dt > 0) || !std::isfinite(dt)) {
        log::error("physics: a step must last a positive time");
        return;
    }
    Impl& w = *impl_;
    // With a max_substep of 0.01, a dt of 0.025 gives ceil(2.5) = 3 sub-steps of about 0.0083. The
    // small subtraction keeps a quotient such as 2.0000000001 at 2 instead of 3.
    const int count = std::max(1, static_cast<int>(std::ceil(dt / w.settings.max_substep - 1e-9)));
    w.substep = dt / count;
    for (std::size_t i = 0; i < w.listeners.size(); ++i) w.listeners[i]->before_step(static_cast<float>(dt));
    w.apply_drag(static_cast<float>(dt));
    for (int k = 1; k <= count; ++k) {
        w.apply_moves(static_cast<double>(k) / count);
        // A maximum of 0 sub-steps makes Bullet advance by exactly this time, with no splitting or
        // carry-over of its own.
        w.world.stepSimulation(static_cast<btScalar>(w.substep), 0);
        w.scan_contacts();
    }
    w.moves.clear();
    w.finish_contacts();
    for (std::size_t i = 0; i < w.listeners.size(); ++i) w.listeners[i]->after_step(static_cast<float>(dt));
}

// Rebuilt by finish_contacts() in each step, so a caller that needs the events longer has to copy
// them.
const std::vector<ContactEvent>& PhysicsWorld::contacts() const {
    return impl_->events;
}

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 from, glm::vec3 direction, float max_distance,
                                            const RayFilter& filter) const {
    const float length = glm::length(direction);
    if (!(length > 0) || !(max_distance > 0)) return std::nullopt;
    // direction need not be a unit vector: (0, 0, 2) with max_distance 10 is scaled by 5 to end 10
    // away. A hit at fraction 0.25 is then at distance 2.5.
    const glm::vec3 end = from + direction * (max_distance / length);
    const Slot* ignored = impl_->find(filter.ignore);
    const CastFilter cast{filter.layer_mask, ignored ? ignored->body.get() : nullptr, filter.hit_triggers};
    const std::optional<CastHit> hit = impl_->cast(to_bt(from), to_bt(end), cast);
    if (!hit) return std::nullopt;
    const BodyId body = impl_->id_of(hit->object);
    return RayHit{body, impl_->slots[body.index].user, to_glm(hit->point), to_glm(hit->normal),
                  static_cast<float>(hit->fraction) * max_distance};
}

std::vector<ParticleHit> PhysicsWorld::particle_hits(std::span<const ParticleSegment> segments,
                                                     std::uint32_t layer_mask) const {
    std::vector<ParticleHit> hits;
    const CastFilter filter{layer_mask, nullptr, false};
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].from == segments[i].to) continue;
        const std::optional<CastHit> hit =
            impl_->cast(to_bt(segments[i].from), to_bt(segments[i].to), filter);
        if (!hit) continue;
        const BodyId body = impl_->id_of(hit->object);
        // One hit per body, from the first segment in the list that reaches it; later particles
        // striking it are dropped.
        if (std::any_of(hits.begin(), hits.end(), [&](const ParticleHit& h) { return h.body == body; }))
            continue;
        hits.push_back({body, impl_->slots[body.index].user, i, to_glm(hit->point), to_glm(hit->normal)});
    }
    return hits;
}

std::size_t PhysicsWorld::body_count() const {
    return static_cast<std::size_t>(
        std::count_if(impl_->slots.begin(), impl_->slots.end(), [](const Slot& slot) { return slot.alive; }));
}

// Length of the sub-steps in the latest step(), not of the step as a whole.
double PhysicsWorld::last_substep() const {
    return impl_->substep;
}

}  // namespace skyramp::physics
