/*
 * Leads the show, the Return key and the button into Btn_Next(), which asks the page turner for
 * the next page and runs the end step when none is left. CurrentIndex is not reset here, so a
 * panel shown again does not start over. An empty Story ends as soon as the panel is shown.
 */
#include "story/in_game_instructions.h"

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/reflection.h"

namespace skyramp {

void In_Game_Instructions::describe(Describer<In_Game_Instructions>& d) {
    d.field("Story", &In_Game_Instructions::Story)
        .field("txt", &In_Game_Instructions::txt)
        .field("NextBtn", &In_Game_Instructions::NextBtn)
        .field("ObjectToActivate", &In_Game_Instructions::ObjectToActivate)
        .field("ObjectToDeActivate", &In_Game_Instructions::ObjectToDeActivate)
        .field("Objective", &In_Game_Instructions::Objective)
        .field("Current_Text", &In_Game_Instructions::Current_Text)
        .field("WinTrigger", &In_Game_Instructions::WinTrigger)
        .operation("Btn_Next", &In_Game_Instructions::Btn_Next);
}

void In_Game_Instructions::on_enable() {
    story::write(Current_Text, "");
    story::set_all_shown(ObjectToActivate, false);
    Btn_Next();
}

// Game over is tested first, so a Return pressed in that frame turns no page.
void In_Game_Instructions::update() {
    // The level ended under the open tip: it goes as if read, off the end panels, and wins nothing.
    if (GameManager::GameOver)
        end(false);
    else if (engine().input().key_pressed(keys::next_page))
        Btn_Next();
}

void In_Game_Instructions::Btn_Next() {
    if (!pages_.next(Story, CurrentIndex, txt, NextBtn)) end(WinTrigger);
}

void In_Game_Instructions::end(bool win) {
    // Brings back what on_enable() hid; an object in both lists ends up hidden, as the second call
    // comes later.
    story::set_all_shown(ObjectToActivate, true);
    story::set_all_shown(ObjectToDeActivate, false);
    story::write(Current_Text, Objective);
    if (win) GameManager::Level_Complete = true;
    game_object().set_active(false);
}

}  // namespace skyramp
