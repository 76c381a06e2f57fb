#pragma once
// The level-complete claim video: a rewarded video that raises the level's coin reward. On payout it
// swaps the claim controls of the level screens for the collect control and writes the video reward into
// both coin labels; the collect button pays it. Kept across scene loads; a later duplicate removes itself.
//
// The level screens are reached through the component registered as "UIController" and its fields
// claimUI, collectUI, rewardAmount, levelCompleteCoins and levelCompleteCoinsClaim5x.

#include <string>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class RewardedAdsManager : public Component {
public:
    static Ref<RewardedAdsManager> instance;
    /// A claim video has been asked for and has neither paid nor failed yet.
    static bool adWatching;
    /// Which reward the pending video is for; "Claim5x" is the only one.
    static std::string rewardName;

    // Scene data.
    Ref<GameObject> rewardedVideoNotAvail;  ///< the video-not-available popup

    // Looked up when a video pays out.
    Ref<Component> uiController;
    Ref<GameObject> claim;
    Ref<GameObject> collect;

    static void describe(Describer<RewardedAdsManager>& d);
    void awake() override;
    void start() override;

    /// Asks for the claim video unless one is pending. For the claim-5x button.
    void WatchRewardedAd();
    /// Success callback of the claim video: shows the collect control with the video reward.
    void OnRewardVideoComplete();
    /// Hides the video-not-available popup.
    void ClosePopup();
};

}  // namespace skyramp
