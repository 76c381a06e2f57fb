/*
 * Plays the splash on menu loads until MenuControllers::onceOpened is set, and goes straight to
 * the menu after that. The work is split into two sequences with the player's click between them:
 * splash() ends by making the account logo's button clickable, and StartGame runs hand_off(). Only
 * hand_off() sets the flag here, so enabling this object before then starts the splash again.
 */
#include "menu/loading.h"

#include "menu/daily_rewared.h"
#include "menu/fade.h"
#include "menu/menu_controllers.h"
#include "menu/scene_refs.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "progress/player_progress.h"

namespace skyramp {

namespace {

constexpr double logo_seconds = 6.8;
constexpr double fade_seconds = 2.0;
constexpr double account_logo_seconds = 5.0;
constexpr double consent_after_seconds = 1.0;
constexpr double menu_after_consent_seconds = 0.5;

}  // namespace

void Loading::describe(Describer<Loading>& d) {
    d.field("MainMenu", &Loading::MainMenu)
        .field("AccountLogo", &Loading::AccountLogo)
        .field("MenuController", &Loading::MenuController)
        .field("consent", &Loading::consent)
        .field("dailyReward", &Loading::dailyReward)
        .field("FadeScreen", &Loading::FadeScreen)
        .operation("StartGame", &Loading::StartGame);
}

void Loading::on_enable() {
    if (!MenuControllers::onceOpened) {
        start_sequence(splash(), "splash");
        return;
    }
    set_shown(MenuController, true);
    set_shown(MainMenu, true);
    game_object().set_active(false);
}

void Loading::StartGame() {
    start_sequence(hand_off(), "StartGame");
}

Sequence Loading::splash() {
    // The logo animation is the animator's state when there is one; otherwise the logo's own entrance
    // tweens play as the splash is shown.
    if (Animator* animator = game_object().get_component<Animator>()) animator->play(logo_state);
    co_await wait_game(logo_seconds);
    if (Image* screen = FadeScreen.get()) screen->game_object().set_active(true);
    fade::to_black_and_back(*this, FadeScreen);
    // This wait equals fade::clear_after_seconds, so the account logo appears while the screen is
    // black and the fade back reveals it.
    co_await wait_game(fade_seconds);
    set_shown(AccountLogo, true);
    co_await wait_game(account_logo_seconds);
    set_child_shown(AccountLogo.get(), 2, true);
    set_clickable(child_at(AccountLogo.get(), 3), true);
}

Sequence Loading::hand_off() {
    fade::to_black_and_back(*this, FadeScreen);
    // The fade to black takes one second, so the dialog appears once the screen is fully dark.
    co_await wait_game(consent_after_seconds);
    set_shown(consent, true);
    co_await wait_game(menu_after_consent_seconds);
    set_shown(AccountLogo, false);
    set_shown(MenuController, true);
    set_shown(MainMenu, true);
    MenuControllers::onceOpened = true;
    if (Image* screen = FadeScreen.get()) screen->game_object().set_active(false);
    // A missing reward object or component skips the reward without stopping the hand-off.
    if (progress::read(engine().store(), progress::open_once) == 0)
        if (auto* reward = dailyReward ? dailyReward->get_component<DailyRewared>() : nullptr)
            reward->DailyReward();
    // Switched off only after everything else, as this object runs the sequence.
    game_object().set_active(false);
}

}  // namespace skyramp
