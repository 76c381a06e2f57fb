/*
 * Rates the drive whenever the star display is enabled: clears the stars, takes the elapsed
 * seconds and thresholds from the level controller, and shows as many stars as were earned.
 */
#include "level/stars_calculate.h"

#include "level/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"

namespace skyramp {

// The stricter limit is tested first. With limits 30 and 45, 30 seconds earn 3 stars, 31 earn 2
// and 46 earn 1.
int stars_for(int seconds, float three_stars, float two_stars) {
    if (three_stars >= static_cast<float>(seconds)) return 3;
    if (two_stars >= static_cast<float>(seconds)) return 2;
    return 1;
}

void StarsCalculate::describe(Describer<StarsCalculate>& d) {
    d.field("levelTime", &StarsCalculate::levelTime).field("Stars", &StarsCalculate::Stars);
}

void StarsCalculate::on_enable() {
    // Shown again, the display must not keep stars of an earlier rating.
    for (const Ref<GameObject>& star : Stars)
        if (star) star->set_active(false);
    const GameManager* controller = GameManager::GM.get();
    if (!controller) {
        log::error("StarsCalculate: no GameManager to rate the drive");
        return;
    }
    levelTime = controller->intTime;
    const int earned = stars_for(levelTime, controller->_threeStars, controller->_twoStars);
    // The size check lets a display with fewer than three star objects work.
    for (int i = 0; i < earned && i < static_cast<int>(Stars.size()); ++i)
        if (Stars[i]) Stars[i]->set_active(true);
}

}  // namespace skyramp
