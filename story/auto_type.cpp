/*
 * Types a story page by page in a coroutine, then hands over to what follows. start launches
 * type_story, which types, holds and clears each page before calling finish; with no pages, finish
 * comes straight after the first clearing.
 */
#include "story/auto_type.h"

#include "level/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "story/typing.h"

namespace skyramp {

void AutoType::describe(Describer<AutoType>& d) {
    d.field("Fade_Obj", &AutoType::Fade_Obj)
        .field("txt", &AutoType::txt)
        .field("story", &AutoType::story)
        .field("winTrigger", &AutoType::winTrigger)
        .field("Speed", &AutoType::Speed)
        .field("Check_Fade", &AutoType::Check_Fade)
        .operation("Btn_Skip", &AutoType::Btn_Skip);
}

void AutoType::start() {
    start_sequence(type_story(), "auto type");
}

Sequence AutoType::type_story() {
    story::write(txt, "");
    for (size_t page = 0; page < story.size(); ++page) {
        // Passing a callable rather than a number lets a later call see the Speed that Btn_Skip
        // has halved.
        co_await story::type_page(txt, story[page], [this] { return Speed; });
        co_await wait_game(page_hold_seconds);
        story::write(txt, "");
    }
    finish();
}

void AutoType::finish() {
    if (winTrigger) GameManager::Level_Complete = true;
    if (Fade_Obj && !Check_Fade)
        Fade_Obj->set_active(true);
    else
        game_object().set_active(false);
}

void AutoType::Btn_Skip() {
    // Without this guard each further press would halve Speed again.
    if (Skip_Pressed) return;
    Skip_Pressed = true;
    Speed /= 2;
}

}  // namespace skyramp
