#pragma once
// A plus button that pays coins for a rewarded video. The coin labels of the menu, when it is loaded, are
// reached through the component registered as "MenuControllers" and its list CoinsText.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class AdRewardWithPlusButton : public Component {
public:
    /// Coins one video pays.
    static constexpr int rewardCashAmmount = 400;

    static void describe(Describer<AdRewardWithPlusButton>& d);

    /// Asks for a video that pays rewardCashAmmount coins.
    void ButtonClick_CashReward();
    /// Adds the coins to "Coins" and shows the new balance in the menu's coin labels.
    void CallBack_RewardPlusButtonAd();
};

}  // namespace skyramp
