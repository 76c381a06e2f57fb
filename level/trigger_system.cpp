/*
 * Filters trigger contacts by tag and raises the zone's enter and exit events for those that
 * match. On entering, the respawn button is hidden before the event is raised, so bound actions
 * can still show it again.
 */
#include "level/trigger_system.h"

#include <algorithm>

#include "level/ui_controller.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace skyramp {

namespace {
const GameObject& topmost(const GameObject& object) {
    const GameObject* top = &object;
    while (top->parent()) top = top->parent();
    return *top;
}
}  // namespace

bool TaggedZone::detects(const std::string& tag) const {
    return std::find(tagsToDetect.begin(), tagsToDetect.end(), tag) != tagsToDetect.end();
}

void TriggerSystem::describe(Describer<TriggerSystem>& d) {
    describe_zone(d);
}

void TriggerSystem::on_trigger_enter(Collider& other) {
    const GameObject& object = other.game_object();
    // A car's collider may sit on an untagged child, so the root's tag counts too.
    if (!detects(object.tag) && !detects(topmost(object).tag)) return;
    if (game_object().name != keeps_respawn_name) hide_respawn_button();
    TriggerEnterEvent.invoke();
}

void TriggerSystem::on_trigger_exit(Collider& other) {
    // The root is not consulted here, so a part matched through its root raises the enter event
    // alone.
    if (detects(other.game_object().tag)) TriggerExitEvent.invoke();
}

void TriggerSystem::hide_respawn_button() const {
    UIController* screens = UIController::UC.get();
    if (screens && screens->ReSpawn) screens->ReSpawn->set_active(false);
}

}  // namespace skyramp
