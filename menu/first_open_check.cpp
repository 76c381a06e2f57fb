/*
 * Seeds the store once, because the flag it tests for 1 is the one it then sets to 0.
 */
#include "menu/first_open_check.h"

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "progress/player_progress.h"

namespace skyramp {

void FirstOpenCheck::awake() {
    SaveStore& store = engine().store();
    if (progress::read(store, progress::first_time_opening) != 1) return;
    store.set_int(progress::first_time_opening.key, 0);
    store.set_text(progress::total_car.key, "0");
}

}  // namespace skyramp
