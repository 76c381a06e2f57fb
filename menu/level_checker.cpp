/*
 * Derives which level buttons can be clicked from the unlock counts in the store and the mode in
 * GameManager::isExpertMode. Showing the panel repaints every button from a fresh read.
 * RewardComplete raises the stored count by one and only opens buttons, so it locks none. The two
 * count fields are copies of stored values and are overwritten at each read.
 */
#include "menu/level_checker.h"

#include <string>

#include "level/game_manager.h"
#include "menu/scene_refs.h"
#include "menu/stored_values.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"

namespace skyramp {

namespace {

const char* title_case(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void LevelChecker::describe(Describer<LevelChecker>& d) {
    d.field("Levels", &LevelChecker::Levels)
        .field("LevelsUnlockedEasy", &LevelChecker::LevelsUnlockedEasy)
        .field("LevelsUnlockedExpert", &LevelChecker::LevelsUnlockedExpert)
        .field("Expert", &LevelChecker::Expert)
        .operation("SetDifficulty", &LevelChecker::SetDifficulty)
        .operation("RewardComplete", &LevelChecker::RewardComplete);
}

void LevelChecker::read_counts() {
    LevelsUnlockedEasy = stored::levels_unlocked(engine().store(), false);
    LevelsUnlockedExpert = stored::levels_unlocked(engine().store(), true);
}

void LevelChecker::set_open(size_t index, bool open, bool touch_first_lock) {
    GameObject* button = Levels[index].get();
    set_clickable(button, open);
    // Button 0 has its child changed only when the caller asks for it, as RewardComplete does and
    // on_enable does not.
    if (index > 0 || touch_first_lock) set_child_shown(button, 0, !open);
}

void LevelChecker::on_enable() {
    // The mode played last decides, so a return from an Expert level shows Expert's unlocks.
    Expert = GameManager::isExpertMode;
    read_counts();
    log::info(std::string("ExpertMode: ") + title_case(Expert) + " " + title_case(GameManager::isExpertMode));
    // The count is compared with zero-based indices: with 3 levels unlocked, buttons 0, 1 and 2
    // open and button 3 stays locked.
    const size_t open = static_cast<size_t>(Expert ? LevelsUnlockedExpert : LevelsUnlockedEasy);
    for (size_t k = 0; k < Levels.size(); ++k) set_open(k, k < open, false);
}

void LevelChecker::SetDifficulty(bool expert) {
    Expert = expert;
}

void LevelChecker::RewardComplete() {
    SaveStore& store = engine().store();
    const bool expert = GameManager::isExpertMode;
    const int count = stored::levels_unlocked(store, expert);
    (expert ? LevelsUnlockedExpert : LevelsUnlockedEasy) = count;
    // Keeps the stored count within the buttons: with 10 buttons a count of 9 becomes 10, and a
    // count of 10 stops here.
    if (count >= static_cast<int>(Levels.size())) return;
    log::info("RewardComplete" + std::to_string(count));
    store.set_int(stored::levels_entry(expert).key, count + 1);
    log::info("afterRewardComplete" + std::to_string(count + 1));
    read_counts();
    const int opened = expert ? LevelsUnlockedExpert : LevelsUnlockedEasy;
    log::info(std::to_string(opened));
    for (size_t k = 0; k < static_cast<size_t>(opened) && k < Levels.size(); ++k) set_open(k, true, true);
}

}  // namespace skyramp
