/*
 * Each show starts a sequence that waits out waitTime and raises the event once; a later show
 * raises it again.
 */
#include "world/timed_event.h"

#include "platform/core/reflection.h"

namespace skyramp {

void TimedEvent::describe(Describer<TimedEvent>& d) {
    d.field("waitTime", &TimedEvent::waitTime).field("triggerEvent", &TimedEvent::triggerEvent);
}

void TimedEvent::on_enable() {
    start_sequence(fire_after_wait(), "TimedEvent");
}

Sequence TimedEvent::fire_after_wait() {
    co_await wait_game(waitTime);
    triggerEvent.invoke();
}

}  // namespace skyramp
