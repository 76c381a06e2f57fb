/*
 * Hands playback along a chain: AnimStop disables the Animator of this object and enables the
 * listed ones, while start() and Initial() set its speed.
 */
#include "story/cut_scene_animator.h"

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void CutSceneAnimator::describe(Describer<CutSceneAnimator>& d) {
    d.field("AnimToPlay", &CutSceneAnimator::AnimToPlay)
        .field("InitialAnim", &CutSceneAnimator::InitialAnim)
        .field("AnimSpeed", &CutSceneAnimator::AnimSpeed)
        .operation("Initial", &CutSceneAnimator::Initial)
        .operation("AnimStop", &CutSceneAnimator::AnimStop);
}

void CutSceneAnimator::start() {
    if (Animator* animator = own()) animator->set_speed(AnimSpeed);
}

void CutSceneAnimator::Initial() {
    Animator* animator = own();
    // With InitialAnim set, neither the enabled state nor the speed is touched here.
    if (InitialAnim || !animator) return;
    animator->set_enabled(false);
    animator->set_speed(AnimSpeed);
}

void CutSceneAnimator::AnimStop() {
    if (Animator* animator = own()) animator->set_enabled(false);
    // Empty references are skipped and the rest of the list is still switched on.
    for (const auto& next : AnimToPlay)
        if (next) next->set_enabled(true);
}

}  // namespace skyramp
