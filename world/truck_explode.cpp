/*
 * Schedules three steps on a Timeline: the explosion, the fire and the object lists. start finds
 * the body and begins the first countdown, and the enable and disable hooks in the class carry
 * countdowns across a hide. Every countdown has its own three steps but acts on the same body and
 * objects.
 */
#include "world/truck_explode.h"

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/rigidbody.h"

namespace skyramp {

namespace {
void show(const Ref<GameObject>& object, bool shown) {
    if (object) object->set_active(shown);
}
}  // namespace

void TruckExplode::describe(Describer<TruckExplode>& d) {
    d.field("TimeToWait", &TruckExplode::TimeToWait)
        .field("ExplosionObj", &TruckExplode::ExplosionObj, Need::required)
        .field("Fire", &TruckExplode::Fire, Need::optional)
        .field("ObjectsToActivate", &TruckExplode::ObjectsToActivate, Need::optional)
        .field("ObjectsToDeactivate", &TruckExplode::ObjectsToDeactivate, Need::optional)
        .operation("StartBeep", &TruckExplode::StartBeep);
}

void TruckExplode::start() {
    // Fetched before the countdown starts, because explode relies on it.
    R_body = game_object().get_component<Rigidbody>();
    StartBeep();
}

void TruckExplode::StartBeep() {
    const double at = TimeToWait;
    // With TimeToWait at 3, the steps are due at 3, 5 and 8 s; their order here must match the
    // indices in step.
    countdowns_.start(*this, {at, at + fire_after, at + lists_after}, [this](std::size_t i) { step(i); });
}

void TruckExplode::step(std::size_t index) {
    if (index == 0)
        explode();
    else if (index == 1)
        show(Fire, true);
    else
        apply_lists();
}

void TruckExplode::explode() {
    if (R_body) R_body->set_kinematic(false);
    show(ExplosionObj, true);
    // Without a body the explosion still shows; only the throw is left out.
    if (!R_body) return;
    R_body->set_use_gravity(true);
    // The push follows the truck's own up axis, so one lying on its side is thrown sideways.
    R_body->add_velocity_change(transform().up() * launch_speed);
    R_body->add_angular_velocity_change(Vec3(7, 0, 7));
}

void TruckExplode::apply_lists() {
    for (const auto& object : ObjectsToActivate) show(object, true);
    // Runs second, so an object in both lists ends hidden.
    for (const auto& object : ObjectsToDeactivate) show(object, false);
}

}  // namespace skyramp
