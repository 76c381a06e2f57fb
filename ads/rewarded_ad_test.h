#pragma once
// Test buttons for rewarded videos and banners; the image on this object shows the result of the last
// rewarded request (green paid, red failed).

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class RewardedAdTest : public Component {
public:
    static void describe(Describer<RewardedAdTest>& d);

    /// Asks the facade for a rewarded video.
    void RewardedAdTestFunc();
    /// Turns the image green and logs "RewardedAd Success".
    void RewardedAdSuccessCallback();
    /// Turns the image red and logs "RewardedAd Failed".
    void RewardedAdFailedCallback();
    /// A medium rectangle at the top-right through the facade.
    void ShowBigBanner();
    /// A full-width adaptive banner at the bottom through the facade.
    void ShowSmartBanner();
    /// Asks the rewarded-interstitial manager directly, when there is one.
    void RewardedInterstitialAdTestFunc();

private:
    void set_colour(float r, float g, float b);
};

}  // namespace skyramp
