#pragma once
// Runs the physics world inside the engine's fixed steps: keeps one body per rigid body or lone collider,
// moves bodies of moved objects, writes simulated poses back, and calls the contact hooks of both sides.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"

namespace skyramp {

class Collider;
class Rigidbody;

class PhysicsSystem final : public EngineSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    [[nodiscard]] physics::PhysicsWorld& world() { return *world_; }

    void fixed_step(Engine& engine, double seconds) override;

    /// The body of a rigid body or lone collider, made now if it is due.
    physics::BodyId body_of(const Component& owner);
    /// Marks a body to be (re)built from its object's colliders before the next step or query.
    void changed(Component& owner);
    void removed(Component& owner);
    /// Applies a rigid body's isKinematic and useGravity to its existing body in place (keeping its pose,
    /// velocity and contacts); a body not made yet takes them when it is built.
    void motion_changed(Rigidbody& rigidbody);
    /// Prepares a rigid body to stand for a body made elsewhere (a vehicle's chassis), whose origin sits at
    /// `origin_offset` in the object's frame; returns the user value to create that body with.
    std::uint64_t reserve_external(Rigidbody& rigidbody, Vec3 origin_offset);
    void set_external_body(std::uint64_t user, physics::BodyId body);
    /// Moves a rigid body's object and body at once, keeping the body's velocity.
    void teleport(Rigidbody& rigidbody, Vec3 position, Quat rotation);

    /// The object a body belongs to, or null.
    [[nodiscard]] GameObject* object_of(std::uint64_t user) const;

private:
    struct Binding;
    Binding* binding_for(const Component& owner);
    Binding& new_binding(Component& owner);
    void build(Binding& b);
    void drop(const Component& owner);
    void release(Binding& b);
    void rebuild_due();
    void push_moved_objects();
    void pull_simulated_poses();
    void dispatch_contacts();
    void report_particle_hits(Engine& engine);
    Binding* binding_of(std::uint64_t user);

    std::unique_ptr<physics::PhysicsWorld> world_;
    std::vector<std::unique_ptr<Binding>> bindings_;  // slot = user value - 1
    std::vector<std::uint32_t> free_slots_;
};

}  // namespace skyramp
