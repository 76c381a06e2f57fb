/*
 * Turns a finished item into a score and up to three events, two of which depend on the level's
 * kill counter.
 */
#include "world/item_on_dead.h"

#include "level/game_manager.h"
#include "platform/core/reflection.h"

namespace skyramp {

void ItemOnDead::describe(Describer<ItemOnDead>& d) {
    d.field("increamentScore", &ItemOnDead::increamentScore)
        .field("ThisItem", &ItemOnDead::ThisItem)
        .field("AllItem", &ItemOnDead::AllItem)
        .field("NoOfItems", &ItemOnDead::NoOfItems)
        .field("Items_Num", &ItemOnDead::Items_Num)
        .operation("ItemDone", &ItemOnDead::ItemDone);
}

void ItemOnDead::ItemDone() {
    if (GameManager* level = GameManager::GM.get()) {
        // Scored before the tests below so that they see this kill: with a target of 5 and 4
        // already counted, this call fires AllItem.
        if (increamentScore) level->Score(1);
        if (!all_fired_ && level->enemiesDefeated >= level->levelEnemies) {
            all_fired_ = true;
            AllItem.invoke();
        }
        // An Items_Num left at 0 is met by a counter of 0, so the event fires at the first call.
        if (!count_fired_ && level->enemiesDefeated >= Items_Num) {
            count_fired_ = true;
            NoOfItems.invoke();
        }
    }
    ThisItem.invoke();
}

}  // namespace skyramp
