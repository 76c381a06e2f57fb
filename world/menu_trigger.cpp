/*
 * Passes entering and leaving colliders through the inherited tag filter and raises the zone's
 * enter or exit event for those that match.
 */
#include "world/menu_trigger.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace skyramp {

void MenuTrigger::describe(Describer<MenuTrigger>& d) {
    describe_zone(d);
    d.field("destroyObj", &MenuTrigger::destroyObj);
}

void MenuTrigger::on_trigger_enter(Collider& other) {
    GameObject& entered = other.game_object();
    if (!detects(entered.tag)) return;
    TriggerEnterEvent.invoke();
    // Destroying comes after the event, so its handlers run before the object is handed over for
    // destruction.
    if (destroyObj) engine().destroy(entered);
}

void MenuTrigger::on_trigger_exit(Collider& other) {
    if (detects(other.game_object().tag)) TriggerExitEvent.invoke();
}

}  // namespace skyramp
