/*
 * Starts one sequence at start() that waits, then writes a single float to the Animator on the
 * same object.
 */
#include "story/cut_scene_anim_event.h"

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void CutSceneAnimEvent::describe(Describer<CutSceneAnimEvent>& d) {
    d.field("EventName", &CutSceneAnimEvent::EventName)
        .field("Value", &CutSceneAnimEvent::Value)
        .field("WaitTime", &CutSceneAnimEvent::WaitTime);
}

void CutSceneAnimEvent::start() {
    start_sequence(set_later(), "anim event");
}

Sequence CutSceneAnimEvent::set_later() {
    co_await wait_game(WaitTime);
    // Looked up after the wait, so no pointer is held across it; without an Animator nothing is
    // written.
    if (Animator* animator = game_object().get_component<Animator>()) animator->set_float(EventName, Value);
}

}  // namespace skyramp
