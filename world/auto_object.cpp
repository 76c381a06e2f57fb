/*
 * Each enable starts up to two timed sequences that run side by side: one sets the visibility of
 * Smoke and Object and may hide its own object, the other raises the level's win flag.
 */
#include "world/auto_object.h"

#include "level/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void AutoObject::describe(Describer<AutoObject>& d) {
    d.field("Time", &AutoObject::Time)
        .field("Object", &AutoObject::Object)
        .field("Smoke", &AutoObject::Smoke)
        .field("Deactivate_This", &AutoObject::Deactivate_This)
        .field("Active", &AutoObject::Active)
        .field("DeActivate", &AutoObject::DeActivate)
        .field("Check_Win", &AutoObject::Check_Win)
        .field("Time_ToWin", &AutoObject::Time_ToWin);
}

void AutoObject::on_enable() {
    start_sequence(change(), "AutoObject change");
    if (Check_Win) start_sequence(win(), "AutoObject win");
}

Sequence AutoObject::change() {
    co_await wait_game(Time);
    // DeActivate alone also shows the targets; they are hidden when both flags are false.
    const bool visible = Active || DeActivate;
    for (const Ref<GameObject>& target : {Smoke, Object})
        if (target) target->set_active(visible);
    // A hide stops the object's sequences, so a win wait longer than Time ends here without
    // raising the flag.
    if (Deactivate_This) game_object().set_active(false);
}

Sequence AutoObject::win() {
    co_await wait_game(Time_ToWin);
    // A level that is already over by now is not turned into a win.
    if (!GameManager::GameOver) GameManager::Level_Complete = true;
}

}  // namespace skyramp
