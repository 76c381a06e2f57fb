/*
 * Passes an AnimEnd call, registered as an operation, on to the actions bound to animEndEvent.
 */
#include "level/three_two_one.h"

#include "platform/core/reflection.h"

namespace skyramp {

void _321::describe(Describer<_321>& d) {
    d.field("animEndEvent", &_321::animEndEvent).operation("AnimEnd", &_321::AnimEnd);
}

void _321::AnimEnd() {
    animEndEvent.invoke();
}

}  // namespace skyramp
