/*
 * Opens and closes the quit panel on the back key and freezes the game while it is up. One object
 * lives on across scene loads, and a later copy destroys itself in start(). exitcall tells whether
 * the panel is open and so what the back key does. Exit() and exitclose() mirror each other:
 * whatever one does to time scale, banner, tween and panel, the other undoes.
 */
#include "menu/exit_panel.h"

#include "menu/menu_ads.h"
#include "platform/anim/ui_open_close.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"

namespace skyramp {

Ref<GameObject> ExitPanel::instanc;

void ExitPanel::describe(Describer<ExitPanel>& d) {
    d.field("ExitPanel", &ExitPanel::ExitPanel_)
        .field("exitcall", &ExitPanel::exitcall)
        .field("closepanel", &ExitPanel::closepanel)
        .operation("Exit", &ExitPanel::Exit)
        .operation("exitclose", &ExitPanel::exitclose)
        .operation("Quit", &ExitPanel::Quit)
        .static_field("instanc", &ExitPanel::instanc);
}

void ExitPanel::start() {
    if (instanc && instanc.get() != &game_object()) {
        engine().destroy(game_object());
        return;
    }
    engine().scenes().keep_across_loads(game_object());
    instanc = &game_object();
}

void ExitPanel::update() {
    if (!engine().input().key_pressed(back_key)) return;
    if (exitcall)
        exitclose();
    else
        Exit();
}

// Flips the state instead of setting it, so it must run once per opening and once per closing; the
// guards in both callers see to that.
void ExitPanel::toggle_tween() {
    if (GameObject* panel = ExitPanel_.get())
        if (auto* tween = panel->get_component<UiOpenClose>()) tween->toggle();
}

void ExitPanel::Exit() {
    // A second call would record the 0 set below as the found scale, and closing would then leave
    // the game frozen.
    if (exitcall) return;
    // Nothing runs behind the panel; closing gives back the pause or the consent wait it found.
    found_time_scale_ = engine().time().time_scale();
    engine().time().set_time_scale(0);
    menu_ads::take_down_banner();
    toggle_tween();
    exitcall = true;
    closepanel = false;
    if (GameObject* panel = ExitPanel_.get()) panel->set_active(true);
    start_sequence(exit_ad(), "ExitAd");
}

Sequence ExitPanel::exit_ad() {
    co_await next_frame();
    log::info("ExitAd");
}

void ExitPanel::exitclose() {
    // Closing is valid only after Exit(), which fills in found_time_scale_.
    if (closepanel || !exitcall) return;
    exitcall = false;
    closepanel = true;
    toggle_tween();
    engine().time().set_time_scale(found_time_scale_);
    menu_ads::bring_back_banner();
    if (GameObject* panel = ExitPanel_.get()) panel->set_active(false);
}

void ExitPanel::Quit() {
    engine().device().quit_requested = true;
}

}  // namespace skyramp
