/*
 * Gathers the six state names at each show and plays them on the object's own animator, one per
 * layer. PlayAnims can also be called as a bound operation, and then works from the names gathered
 * at the last show.
 */
#include "world/play_animation.h"

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void PlayAnimation::describe(Describer<PlayAnimation>& d) {
    d.field("baseLayer", &PlayAnimation::baseLayer)
        .field("underBody", &PlayAnimation::underBody)
        .field("rightArm", &PlayAnimation::rightArm)
        .field("leftArm", &PlayAnimation::leftArm)
        .field("upperBody", &PlayAnimation::upperBody)
        .field("fullBody", &PlayAnimation::fullBody)
        .field("animatorSpeed", &PlayAnimation::animatorSpeed)
        .operation("PlayAnims", &PlayAnimation::PlayAnims);
}

void PlayAnimation::on_enable() {
    // The position in this list is the layer number, so the order must not change. A name edited
    // while the object is shown takes effect only at the next show.
    selectedAnims = {baseLayer, underBody, rightArm, leftArm, upperBody, fullBody};
    if (!controller_) controller_ = game_object().get_component<Animator>();
    if (controller_) PlayAnims();
}

void PlayAnimation::PlayAnims() {
    if (!controller_) return;
    // With leftArm empty, layer 3 plays "Null".
    for (std::size_t i = 0; i < selectedAnims.size(); ++i)
        controller_->play(selectedAnims[i].empty() ? empty_state : selectedAnims[i], static_cast<int>(i));
    controller_->set_speed(animatorSpeed);
}

}  // namespace skyramp
