/*
 * Darkens the screen, changes the scene behind it and clears it again, with darkening_ marking the
 * time in which on_disable() has to do the clearing.
 */
#include "story/fade_call.h"

#include "level/game_manager.h"
#include "level/level_scene.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void Fade_Call::describe(Describer<Fade_Call>& d) {
    d.field("fadeEvent", &Fade_Call::fadeEvent).field("DeactivatePlayerCar", &Fade_Call::DeactivatePlayerCar);
}

void Fade_Call::on_enable() {
    start_sequence(fade_through_black(), "fade call");
}

void Fade_Call::on_disable() {
    if (!darkening_ || level::being_destroyed(game_object())) return;
    darkening_ = false;
    if (GameManager* gm = GameManager::GM.get()) gm->FadeFromBlack();
}

Sequence Fade_Call::fade_through_black() {
    GameManager* gm = GameManager::GM.get();
    if (gm) gm->FadeToBlack();
    darkening_ = gm != nullptr;
    co_await wait_game(black_after_seconds);
    // Lowered before the actions run: if one of them hides this object, on_disable() does not
    // start a second fade back.
    darkening_ = false;
    // Fetched again, as the manager may have changed during the wait.
    gm = GameManager::GM.get();
    if (gm && DeactivatePlayerCar) level::set_shown(gm->PlayerCar, false);
    // The actions may hide this object; the fade back below still runs to the end of this step.
    fadeEvent.invoke();
    if (gm) gm->FadeFromBlack();
}

}  // namespace skyramp
