/*
 * Picks the lines at each show, types them in one sequence into a single text field, then shows
 * the fade object.
 */
#include "story/start_screen.h"

#include "level/game_manager.h"
#include "level/ui_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "story/typing.h"

namespace skyramp {

void Start_Screen::describe(Describer<Start_Screen>& d) {
    d.field("UC", &Start_Screen::UC)
        .field("Story", &Start_Screen::Story)
        .field("txt", &Start_Screen::txt)
        .field("FadeObj", &Start_Screen::FadeObj)
        .field("Use_End", &Start_Screen::Use_End);
}

void Start_Screen::on_enable() {
    // Without a controller the Story from scene data is typed even when Use_End is off.
    if (!Use_End && UC && UC->GM) Story = UC->GM->Starting_Story;
    start_sequence(type_lines(), "start screen");
}

Sequence Start_Screen::type_lines() {
    // A copy: the lines of this show stay as they were even if Story is replaced meanwhile.
    const std::vector<std::string> lines = Story;
    for (size_t line = 0; line < lines.size(); ++line) {
        // The break goes before each line but the first, so three lines get two breaks.
        if (line > 0 && txt) txt->text += "\n";
        co_await story::type_page(txt, lines[line], [] { return story::character_seconds; });
        // The pause also follows the last line, which delays the fade object by 0.75 s.
        co_await wait_game(line_gap_seconds);
    }
    if (FadeObj) FadeObj->set_active(true);
}

}  // namespace skyramp
