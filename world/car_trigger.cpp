/*
 * Filters trigger callbacks through the inherited detects() and invokes the matching event. No
 * count is kept, so two tagged colliders entering raise the event twice.
 */
#include "world/car_trigger.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace skyramp {

void CarTrigger::describe(Describer<CarTrigger>& d) {
    describe_zone(d);
}

void CarTrigger::on_trigger_enter(Collider& other) {
    if (detects(other.game_object().tag)) TriggerEnterEvent.invoke();
}

void CarTrigger::on_trigger_exit(Collider& other) {
    if (detects(other.game_object().tag)) TriggerExitEvent.invoke();
}

}  // namespace skyramp
