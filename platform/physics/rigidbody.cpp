/*
 * Forwards a scene object's motion calls to the physics world, finding the system and body id
 * afresh on each call rather than caching a handle. Setters store the setting in its field before
 * passing it on, so it is kept even with no system. Velocities have no field here: without a
 * system or body, reads give zero and writes do nothing.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_system.h"

namespace skyramp {

void Rigidbody::describe(Describer<Rigidbody>& d) {
    d.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic);
}

PhysicsSystem* Rigidbody::system() const {
    return engine().find_system<PhysicsSystem>();
}

// The fallback id has generation 0, which never names a body.
physics::BodyId Rigidbody::body() const {
    PhysicsSystem* p = system();
    return p ? p->body_of(*this) : physics::BodyId{};
}

void Rigidbody::on_enable() {
    if (auto* p = system()) p->changed(*this);
}

void Rigidbody::on_disable() {
    if (auto* p = system()) p->removed(*this);
}

Vec3 Rigidbody::velocity() const {
    PhysicsSystem* p = system();
    return p ? p->world().linear_velocity(body()).value_or(Vec3(0)) : Vec3(0);
}

void Rigidbody::set_velocity(Vec3 v) {
    if (auto* p = system()) p->world().set_linear_velocity(body(), v);
}

Vec3 Rigidbody::angular_velocity() const {
    PhysicsSystem* p = system();
    return p ? p->world().angular_velocity(body()).value_or(Vec3(0)) : Vec3(0);
}

void Rigidbody::set_angular_velocity(Vec3 v) {
    if (auto* p = system()) p->world().set_angular_velocity(body(), v);
}

// Independent of mass, so convert forces first: 10 N on 2 kg for 0.02 s is 0.1 m/s.
void Rigidbody::add_velocity_change(Vec3 dv) {
    if (auto* p = system()) p->world().add_velocity(body(), dv);
}

void Rigidbody::add_angular_velocity_change(Vec3 dw) {
    if (auto* p = system()) p->world().add_angular_velocity(body(), dw);
}

void Rigidbody::set_drag(float d) {
    drag = d;
    if (auto* p = system()) p->world().set_linear_drag(body(), d);
}

void Rigidbody::set_kinematic(bool kinematic) {
    isKinematic = kinematic;
    // The call carries no new value, only the component, so the field must be set first.
    if (auto* p = system()) p->motion_changed(*this);
}

void Rigidbody::set_use_gravity(bool on) {
    useGravity = on;
    if (auto* p = system()) p->motion_changed(*this);
}

void Rigidbody::teleport(Vec3 position, Quat rotation) {
    if (auto* p = system()) {
        p->teleport(*this, position, rotation);
        return;
    }
    // With no system to do the move, the transform is written directly.
    transform().set_position(position);
    transform().set_rotation(rotation);
}

}  // namespace skyramp
