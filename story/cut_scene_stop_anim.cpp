/*
 * Starts a sequence that lets the Animator on the same object play for TimeToStop, then stops it.
 */
#include "story/cut_scene_stop_anim.h"

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void CutSceneStopAnim::describe(Describer<CutSceneStopAnim>& d) {
    d.field("TimeToStop", &CutSceneStopAnim::TimeToStop);
}

void CutSceneStopAnim::start() {
    start_sequence(stop_later(), "stop anim");
}

Sequence CutSceneStopAnim::stop_later() {
    co_await wait_game(TimeToStop);
    // Only the speed is changed; the controller stays enabled.
    if (Animator* animator = game_object().get_component<Animator>()) animator->set_speed(0);
}

}  // namespace skyramp
