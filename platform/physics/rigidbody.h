#pragma once
// A simulated body. The colliders on its object give its shape; the physics step writes its pose back.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace skyramp {

class PhysicsSystem;

class Rigidbody : public Component {
public:
    float mass = 1;
    float drag = 0;  ///< 1/s: each step velocity is scaled by 1/(1 + drag·dt)
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;

    static void describe(Describer<Rigidbody>& d);

    // Each reads zero or does nothing while the body does not exist (hidden object, no collider).
    [[nodiscard]] Vec3 velocity() const;
    void set_velocity(Vec3 v);
    [[nodiscard]] Vec3 angular_velocity() const;
    void set_angular_velocity(Vec3 v);
    /// Adds to the velocity at once, whatever the mass (a velocity-change impulse).
    void add_velocity_change(Vec3 dv);
    void add_angular_velocity_change(Vec3 dw);
    void set_drag(float d);
    /// Switches between moved by hand and moved by physics in place: the body keeps its pose and contacts,
    /// and a body turned dynamic takes velocity changes in the same frame.
    void set_kinematic(bool kinematic);
    void set_use_gravity(bool on);
    /// Moves the body and its object at once, keeping the velocity.
    void teleport(Vec3 position, Quat rotation);

    /// The body in the physics world, made now if it is due; invalid while there is none.
    [[nodiscard]] physics::BodyId body() const;

    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsSystem;
    [[nodiscard]] PhysicsSystem* system() const;
};

}  // namespace skyramp
