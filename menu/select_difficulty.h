#pragma once
// The Easy and Expert buttons of the mode panel: records the mode, refuses Expert with a pop-up until Easy
// level 5 is open, and otherwise moves to the levels panel behind a loading overlay with a large banner
// and an interstitial (game time).

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class Select_Difficulty : public Component {
public:
    // Scene data.
    Ref<GameObject> levelSelection;    ///< the levels panel
    Ref<GameObject> loading;           ///< overlay during the move
    Ref<GameObject> selectDifficulty;  ///< the mode panel
    Ref<GameObject> popup;             ///< shown while Expert is locked

    static void describe(Describer<Select_Difficulty>& d);

    /// false: Easy, true: Expert. Sets GameManager::isExpertMode even when Expert is then refused.
    void expertMode(bool condition);

private:
    Sequence wait();
    Sequence loading1_ad();
};

}  // namespace skyramp
