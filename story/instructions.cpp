/*
 * Drives a paged panel through Btn_Next(), whether called by the show, the Return key or the
 * button. When the page turner has no page left, it either raises the level-won flag or runs
 * end().
 */
#include "story/instructions.h"

#include "level/game_manager.h"
#include "level/ui_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/reflection.h"

namespace skyramp {

void Instructions::describe(Describer<Instructions>& d) {
    d.field("UC", &Instructions::UC)
        .field("txt", &Instructions::txt)
        .field("NextBtn", &Instructions::NextBtn)
        .field("ObjectToActivate", &Instructions::ObjectToActivate)
        .field("ObjectToDeActivate", &Instructions::ObjectToDeActivate)
        .field("WinTrigger", &Instructions::WinTrigger)
        .field("invokeGameStart", &Instructions::invokeGameStart)
        .operation("Btn_Next", &Instructions::Btn_Next);
}

void Instructions::on_enable() {
    // Without a controller the pages taken earlier stay; with none at all, Btn_Next() goes
    // straight to its last step.
    if (UC && UC->GM) Story = UC->GM->Story;
    story::set_all_shown(ObjectToActivate, false);
    Btn_Next();
}

void Instructions::update() {
    if (engine().input().key_pressed(keys::next_page)) Btn_Next();
}

void Instructions::Btn_Next() {
    if (pages_.next(Story, CurrentIndex, txt, NextBtn)) return;
    if (WinTrigger) {
        GameManager::Level_Complete = true;
        // Leaves the panel open: the lists are not switched and the start event does not fire.
        return;
    }
    end();
}

void Instructions::end() {
    story::set_all_shown(ObjectToActivate, true);
    story::set_all_shown(ObjectToDeActivate, false);
    // Instructions shown again after their end must not start the level a second time.
    if (invokeGameStart && !start_fired_ && UC && UC->GM) {
        // Set before the event fires, so an action that leads back here cannot fire it again.
        start_fired_ = true;
        UC->GM->GameStartEvent.invoke();
    }
    game_object().set_active(false);
}

}  // namespace skyramp
