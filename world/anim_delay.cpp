/*
 * Toggles the panel's UiOpenClose once the timeline's wait has run, and checks the game-over flag
 * every frame to end that wait and close the panel.
 */
#include "world/anim_delay.h"

#include "level/game_manager.h"
#include "platform/anim/ui_open_close.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void AnimDelay::describe(Describer<AnimDelay>& d) {
    d.field("delay", &AnimDelay::delay).operation("StartAnim", &AnimDelay::StartAnim);
}

void AnimDelay::StartAnim() {
    waits_.start(*this, {delay}, [this](std::size_t) {
        if (auto* panel = game_object().get_component<UiOpenClose>()) panel->toggle();
    });
}

void AnimDelay::update() {
    if (!GameManager::GameOver) return;
    // Cancelled before the close, so that a pending toggle cannot open the panel again afterwards.
    waits_.cancel();
    auto* panel = game_object().get_component<UiOpenClose>();
    if (panel && panel->is_open()) panel->close();
}

}  // namespace skyramp
