/*
 * Alternates between a timed wait and a per-frame fade, with `change` as the switch between them:
 * the wait sequence sets it, update() fades while it is set, and next_picture() clears it and
 * starts the next wait.
 */
#include "story/back_ground_change.h"

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace skyramp {

namespace {

constexpr Color opaque_white{1, 1, 1, 1};

}  // namespace

void BackGroundChange::describe(Describer<BackGroundChange>& d) {
    d.field("sprites", &BackGroundChange::sprites)
        .field("bG1", &BackGroundChange::bG1)
        .field("bG2", &BackGroundChange::bG2)
        .field("speed", &BackGroundChange::speed)
        .field("change", &BackGroundChange::change);
}

void BackGroundChange::on_enable() {
    // Hiding stopped the wait; a fade that was under way simply goes on.
    if (!change) start_sequence(wait_then_change(), "background wait");
}

Sequence BackGroundChange::wait_then_change() {
    co_await wait_game(show_seconds);
    change = true;
}

void BackGroundChange::update() {
    Image* front = bG1.get();
    Image* back = bG2.get();
    if (!change || !front || !back) return;
    if (front->alpha() > 0) {
        back->color = opaque_white;
        // At the default speed of 0.5 a full fade takes 2 s; the last step may land below 0, which
        // the `> 0` test also takes as done.
        front->color = Color{1, 1, 1, front->alpha() - speed * static_cast<float>(engine().time().delta())};
    } else {
        next_picture();
    }
}

void BackGroundChange::next_picture() {
    change = false;
    Image& front = *bG1;
    Image& back = *bG2;
    // The front is fully clear by now, so taking over the back's picture at full alpha shows no
    // jump; only after this copy may the back sprite be replaced.
    front.sprite = back.sprite;
    front.color = opaque_white;
    if (!sprites.empty()) back.sprite = sprites[engine().random().index(sprites.size())];
    start_sequence(wait_then_change(), "background wait");
}

}  // namespace skyramp
