#pragma once
// On the levels panel: whenever it is shown, takes the mode from GameManager::isExpertMode and makes the
// open levels of that mode clickable and the others locked. Also opens the next level of the mode on demand.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class LevelChecker : public Component {
public:
    // Scene data.
    std::vector<Ref<GameObject>>
        Levels;                  ///< level buttons in order; each but the first has a lock as child 0
    int LevelsUnlockedEasy = 1;  ///< last value read from the store
    int LevelsUnlockedExpert = 1;
    bool Expert = false;  ///< the mode shown; follows GameManager::isExpertMode on each show

    static void describe(Describer<LevelChecker>& d);
    void on_enable() override;

    /// Sets the mode shown at the next show.
    void SetDifficulty(bool expert);
    /// Opens the next level of the mode in GameManager::isExpertMode, up to the number of buttons.
    void RewardComplete();

private:
    void read_counts();
    void set_open(size_t index, bool open, bool touch_first_lock);
};

}  // namespace skyramp
