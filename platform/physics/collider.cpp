/*
 * Registers colliders with the physics system while they are enabled and builds their physics
 * shapes. Each shape method applies the given scale to the collider's own dimensions, or to the
 * drawn mesh, so the result needs no further scaling.
 */
#include "platform/physics/collider.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/log.h"
#include "platform/physics/physics_system.h"
#include "platform/view/mesh_renderer.h"

namespace skyramp {

namespace {
// Null when the engine has no physics system; enabling and disabling then do nothing.
PhysicsSystem* physics_of(const Component& c) {
    return c.engine().find_system<PhysicsSystem>();
}
}  // namespace

void Collider::on_enable() {
    if (auto* p = physics_of(*this)) p->changed(*this);
}

void Collider::on_disable() {
    if (auto* p = physics_of(*this)) p->removed(*this);
}

void BoxCollider::describe(Describer<BoxCollider>& d) {
    describe_common(d);
    d.field("size", &BoxCollider::size);
}

// The box takes half extents, and abs keeps them positive under mirroring: size (2, 1, 4) at scale
// (1, -2, 1) gives (1, 1, 2).
physics::Shape BoxCollider::shape(Vec3 scale) const {
    return physics::Shape::box(glm::abs(size * scale) * 0.5f);
}

void SphereCollider::describe(Describer<SphereCollider>& d) {
    describe_common(d);
    d.field("radius", &SphereCollider::radius);
}

// A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2) gives 1.5.
physics::Shape SphereCollider::shape(Vec3 scale) const {
    const Vec3 s = glm::abs(scale);
    return physics::Shape::sphere(radius * std::max({s.x, s.y, s.z}));
}

void CapsuleCollider::describe(Describer<CapsuleCollider>& d) {
    describe_common(d);
    d.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}

// The capsule stands along y: the wider of x and z scales the radius, y the height.
physics::Shape CapsuleCollider::shape(Vec3 scale) const {
    const Vec3 s = glm::abs(scale);
    return physics::Shape::capsule(radius * std::max(s.x, s.z), height * s.y);
}

void MeshCollider::describe(Describer<MeshCollider>& d) {
    describe_common(d);
}

physics::Shape MeshCollider::shape(Vec3 scale) const {
    const auto* drawn = game_object().get_component<MeshRenderer>();
    if (!drawn) {
        log::error(game_object().path() + ": MeshCollider needs a MeshRenderer on its object");
        return physics::Shape::box(Vec3(0.5f) * scale);
    }
    // A local library that lasts until the shape is built from the mesh.
    render::MeshLibrary scratch;
    const render::Mesh* mesh = scratch.get(drawn->mesh(scratch));
    std::vector<glm::vec3> vertices;
    vertices.reserve(mesh->positions.size());
    for (const auto& p : mesh->positions) vertices.push_back(p * scale);
    return physics::Shape::mesh(std::move(vertices), mesh->indices);
}

}  // namespace skyramp
