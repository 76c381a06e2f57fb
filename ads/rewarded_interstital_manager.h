#pragma once
// The second source of rewarded videos: one rewarded interstitial, used by the ad facade whenever the ad
// network has no rewarded video ready. Kept across scene loads; a later duplicate removes itself.
//
// Two slots: the ad on screen is kept until its closed report while the next one loads into the other,
// so a show never loses its reports and a reward never waits for a reload. A failed load is asked again
// after a back-off. The reward runs on the main loop in the frame after the SDK reports it, once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/load_retry.h"
#include "ads/main_loop_channel.h"
#include "ads/rewarded_request.h"
#include "platform/ad_sdk/ad_sdk.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class RewardedInterstitalManager : public Component {
public:
    /// The keyword every rewarded-interstitial request carries.
    static constexpr std::string_view request_keyword = "corvane-admob-sample";

    // Scene data.
    bool TestAds = false;  ///< replaces the unit id by the network's published test id when enabled
    std::string RewardedInterstitialID;
    Ref<Text> _txtStatus;  ///< not used by any operation

    /// The single manager, or null before one has had its first frame.
    [[nodiscard]] static RewardedInterstitalManager* Instance() { return instance.get(); }
    static Ref<RewardedInterstitalManager> instance;
    /// The request of the last show; paid by the reward of the ad on screen.
    static RewardedRequest earn;

    static void describe(Describer<RewardedInterstitalManager>& d);
    void awake() override;
    void on_enable() override;
    void start() override;

    /// Releases the waiting ad (not the one on screen) and requests the next.
    void LoadRewardedInterstitial();
    /// Shows the waiting ad; `callback` runs once when the reward is earned, `on_failed` (may be empty)
    /// when no ad is waiting, the show fails or the ad closes unpaid.
    void ShowRewardedInterstitialAd(std::function<void()> callback, std::function<void()> on_failed = {});
    /// Logs "Ads Availablility : " and True or False (an ad is waiting).
    void CheckIFAdISAVAILABLE();

    /// An ad of this manager is on screen (from its show request to its closed report).
    [[nodiscard]] bool isShowingAd() const { return isShowingAd_; }
    /// An ad is waiting to be shown.
    [[nodiscard]] bool hasAd() const { return _ad != nullptr; }

private:
    void on_load_result(std::uint64_t request, std::shared_ptr<ad_sdk::RewardedInterstitialAd> ad,
                        std::optional<ad_sdk::LoadAdError> error);
    void on_opened();
    void on_closed();
    void on_failed_to_show(const ad_sdk::AdError& error);
    void on_earned();
    void end_show();
    Sequence retry_after(double seconds);

    MainLoopChannel reports_;
    std::shared_ptr<ad_sdk::RewardedInterstitialAd> _ad;         ///< loaded, waiting to be shown
    std::shared_ptr<ad_sdk::RewardedInterstitialAd> showingAd_;  ///< on screen until its closed report
    bool isShowingAd_ = false;
    std::uint64_t load_request_ = 0;  ///< the newest request; results of older ones are dropped
    bool loading_ = false;
    LoadRetry retry_;
};

}  // namespace skyramp
