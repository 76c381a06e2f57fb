/*
 * Reads the stored expert state afresh on each enable, so an unlock made while the panel was
 * hidden shows the next time it opens.
 */
#include "menu/activate_on_show.h"

#include "menu/scene_refs.h"
#include "menu/stored_values.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "story/tween_generic.h"

namespace skyramp {

void ActivateOnShow::describe(Describer<ActivateOnShow>& d) {
    d.field("tween", &ActivateOnShow::tween).field("expertmodeButton", &ActivateOnShow::expertmodeButton);
}

void ActivateOnShow::on_enable() {
    GameObject* button = expertmodeButton.get();
    if (stored::expert_open(engine().store())) {
        set_clickable(button, true);
        set_child_shown(button, 0, false);
    } else {
        // The button stays pressable, so a press still reaches the locked pop-up.
        set_child_shown(button, 0, true);
    }
    start_sequence(start_anim(), "StartAnim");
}

Sequence ActivateOnShow::start_anim() {
    // The tween is looked up only after this wait, and one that is unset by then is skipped.
    co_await end_of_frame();
    if (TweenGeneric* animation = tween.get()) animation->Play();
}

}  // namespace skyramp
