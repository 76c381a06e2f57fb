/*
 * Runs a panel that stops the game by setting the time scale to 0 and, on no, puts back the scale
 * it found. isExitCall guards the cycle: opening sets it and the end of the closing wait clears
 * it, so a second opening in between is ignored.
 */
#include "menu/sc_manager.h"

#include "menu/scene_refs.h"
#include "platform/anim/ui_open_close.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace skyramp {

namespace {

constexpr double resume_after_seconds = 1.0;

}  // namespace

Ref<SC_Manager> SC_Manager::SC_Instance;

void SC_Manager::describe(Describer<SC_Manager>& d) {
    d.field("EP_Root", &SC_Manager::EP_Root)
        .field("EP_Panel", &SC_Manager::EP_Panel)
        .field("EP_YesButton", &SC_Manager::EP_YesButton)
        .field("EP_NoButton", &SC_Manager::EP_NoButton)
        .field("isExitCall", &SC_Manager::isExitCall)
        .operation("ExitPanelEvent", &SC_Manager::ExitPanelEvent)
        .operation("EP_YesEvent", &SC_Manager::EP_YesEvent)
        .operation("EP_NoEvent", &SC_Manager::EP_NoEvent)
        .static_field("SC_Instance", &SC_Manager::SC_Instance);
}

void SC_Manager::start() {
    if (SC_Instance && SC_Instance.get() != this) {
        // A copy that arrives with a later scene removes its whole game object, so the kept
        // instance stays the one in use.
        engine().destroy(game_object());
        return;
    }
    SC_Instance = this;
    engine().scenes().keep_across_loads(game_object());
}

void SC_Manager::toggle_tween() {
    if (GameObject* panel = EP_Panel.get())
        if (auto* tween = panel->get_component<UiOpenClose>()) tween->toggle();
}

void SC_Manager::set_buttons_clickable(bool clickable) {
    set_clickable(EP_YesButton.get(), clickable);
    set_clickable(EP_NoButton.get(), clickable);
}

void SC_Manager::ExitPanelEvent() {
    if (isExitCall) return;
    isExitCall = true;
    // Must be read before the 0 is written, or close_later would put back 0 and leave the game
    // stopped.
    found_time_scale_ = engine().time().time_scale();
    engine().time().set_time_scale(0);
    set_shown(EP_Root, true);
    toggle_tween();
    set_buttons_clickable(true);
}

void SC_Manager::EP_YesEvent() {
    engine().device().quit_requested = true;
}

void SC_Manager::EP_NoEvent() {
    if (!isExitCall) return;
    // isExitCall stays true during the wait, so the check above would let a second press toggle
    // the tween again; disabling the buttons prevents that.
    set_buttons_clickable(false);
    toggle_tween();
    start_sequence(close_later(), "EP_NoEvent");
}

Sequence SC_Manager::close_later() {
    // Counts real time because the time scale is still 0 here.
    co_await wait_real(resume_after_seconds);
    set_shown(EP_Root, false);
    isExitCall = false;
    engine().time().set_time_scale(found_time_scale_);
}

}  // namespace skyramp
