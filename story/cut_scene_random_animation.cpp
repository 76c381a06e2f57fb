/*
 * Runs one endless sequence that reads an Animator integer, waits, and writes a different number
 * back; it ends when the controller or the parameter is gone.
 */
#include "story/cut_scene_random_animation.h"

#include <functional>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

// Nothing to set from scene data: the parameter name, the period and the range are constants.
void CutSceneRandomAnimation::describe(Describer<CutSceneRandomAnimation>&) {}

void CutSceneRandomAnimation::start() {
    Anim = game_object().get_component<Animator>();
    draws_.seed(std::hash<std::string>{}(game_object().path()));
    if (Anim && Anim->find_integer(parameter)) start_sequence(cycle(), "random animation");
}

Sequence CutSceneRandomAnimation::cycle() {
    std::optional<std::uint64_t> drawn_in_frame;
    for (;;) {
        if (!Anim) co_return;
        const auto counter = Anim->find_integer(parameter);
        if (!counter) co_return;
        Previous = *counter;
        if (Previous != 0)
            co_await wait_game(cycle_seconds);
        else if (drawn_in_frame == engine().time().frame())
            co_await next_frame();  // a Counter set back to 0 at once must not spin the frame
        // The controller may have gone during either wait, so it is tested again before the write.
        if (!Anim) co_return;
        Anim->set_integer(parameter, draw_other_than(Previous));
        drawn_in_frame = engine().time().frame();
    }
}

// Draws until the value differs: after a 2 only 1, 3 or 4 get through, while a previous 0 accepts
// the first draw.
int CutSceneRandomAnimation::draw_other_than(int previous) {
    int value = previous;
    while (value == previous) value = 1 + static_cast<int>(draws_.index(highest));
    return value;
}

}  // namespace skyramp
