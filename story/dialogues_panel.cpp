/*
 * Starts an image fade and a wait of the same length side by side, so the instruction object
 * appears as the fade ends.
 */
#include "story/dialogues_panel.h"

#include "platform/anim/tween.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

void Dialogues_Panel::describe(Describer<Dialogues_Panel>& d) {
    d.field("_Instruction", &Dialogues_Panel::_Instruction);
}

void Dialogues_Panel::on_enable() {
    if (Image* image = game_object().get_component<Image>()) {
        // Reset to clear first, since an earlier show left the image black.
        image->set_color({0, 0, 0, 0});
        cross_fade_alpha(*image, 1, fade_seconds);
    }
    start_sequence(show_instruction(), "dialogue");
}

Sequence Dialogues_Panel::show_instruction() {
    co_await wait_game(fade_seconds);
    if (_Instruction) _Instruction->set_active(true);
}

}  // namespace skyramp
