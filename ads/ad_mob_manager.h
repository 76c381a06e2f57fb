#pragma once
// The ad network manager: initialises the ad SDK, owns the interstitial, the rewarded video, the banner and
// the large banner, loads, shows and reloads them, and hands the rewarded video's reward to game code in
// its per-frame step. Offline banner requests go to the house banners. Found or created once and kept
// across scene loads.
//
// Every SDK report arrives on the SDK's thread and is handled on the main loop, in the next frame.
// A load that fails clears its loading flag and the format is asked again after a back-off (LoadRetry);
// a banner released while its load is outstanding clears its flag too, and its late reports are dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ads/load_retry.h"
#include "ads/main_loop_channel.h"
#include "ads/report_fence.h"
#include "ads/rewarded_request.h"
#include "platform/ad_sdk/ad_sdk.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class AdMobManager : public Component {
public:
    // Kept as spelled: tests and log readers match this text.
    static constexpr std::string_view TAG = "Kordo Plugin:: AdMobManager:: ";
    static Ref<AdMobManager> adManager;

    // Scene data.
    std::string AppID;  ///< not used by any operation
    std::string interID;
    std::string bannerID;
    std::string BigBannerID;
    std::string rewardedID;
    bool testAds = false;  ///< replaces the four unit ids by the network's published test ids when enabled

    static void describe(Describer<AdMobManager>& d);
    void awake() override;
    void on_enable() override;
    void update() override;

    /// The kept manager; searches the loaded scenes (and keeps what it finds) while none is set. May be null.
    [[nodiscard]] static AdMobManager* sharedManager(Engine& engine);
    /// True once the ad SDK has reported its initialisation.
    [[nodiscard]] bool IsInitialized() const { return isInitialized_; }
    /// Starts the SDK; when it reports ready: OnInitSuccess, then `callBack` (may be empty), main thread.
    void initializeAds(bool consent, std::function<void()> callBack);

    /// True when an interstitial is held and can be shown; otherwise asks for one and returns false.
    [[nodiscard]] bool isInterstitialAdAvailable();
    /// Shows the held interstitial if one is ready.
    void ShowInterstitialAd();
    /// True when a rewarded video is held and can be shown; otherwise asks for one and returns false.
    [[nodiscard]] bool isRewardedAdAvailable();
    /// Shows the held rewarded video. `callBack` runs once on the main thread in the first frame after the
    /// reward is earned; `on_failed` (may be empty) runs instead when the video cannot show or closes unpaid.
    void ShowRewardedAd(std::function<void()> callBack, std::function<void()> on_failed = {});
    /// Asks for an interstitial unless one is being loaded or a retry is waiting.
    void LoadInterstitialAd();
    /// Asks for a rewarded video unless one is being loaded or a retry is waiting.
    void LoadRewardedAd();

    /// Requests and shows a banner, or the house banner when the device is offline.
    void ShowBannerAd(ad_sdk::BannerSize size, ad_sdk::BannerPosition position);
    /// Requests and shows a large banner, or the house big banner when the device is offline.
    void ShowLargeBannerAd(ad_sdk::BannerSize size, ad_sdk::BannerPosition position);
    /// Creates, loads and shows a new banner (releasing the held one) and takes the large banner down.
    void LoadBannerAd(ad_sdk::BannerSize size, ad_sdk::BannerPosition position);
    /// Creates, loads and shows a new large banner (releasing the held one) and takes the banner down.
    void LoadLargeBannerAd(ad_sdk::BannerSize size, ad_sdk::BannerPosition position);
    /// Releases the held banner and hides the house banner.
    void HideBannerAd();
    /// Releases the held large banner and hides the house big banner.
    void HideLargeBannerAd();

    /// Writes TAG followed by `msg` to the log.
    static void log(std::string_view msg);

    // State, for the inspector and tests.
    [[nodiscard]] bool consent() const { return consent_; }
    [[nodiscard]] bool isInterLoading() const { return isInterLoading_; }
    [[nodiscard]] bool isRewardedLoading() const { return isRewardedLoading_; }
    [[nodiscard]] bool isBannerLoading() const { return banner_.loading; }
    [[nodiscard]] bool isBigBannerLoading() const { return largeBanner_.loading; }
    /// A rewarded show's callback is waiting to be paid.
    [[nodiscard]] bool hasRewardHandle() const { return RewardHandle_.open(); }

private:
    /// What differs between the banner and the large banner: slot, unit id, texts, and the calls that take
    /// the other kind down and show or hide the house stand-in.
    struct BannerKind;
    static const BannerKind small_banner_;
    static const BannerKind large_banner_;
    /// One held banner of a kind, with its request.
    struct BannerSlot {
        std::unique_ptr<ad_sdk::BannerView> view;
        bool loading = false;
        ad_sdk::BannerSize size = ad_sdk::BannerSize::smart_banner;
        ad_sdk::BannerPosition position = ad_sdk::BannerPosition::top;
        std::uint64_t generation = 0;  ///< tells a report of the held banner from one of a released banner
        LoadRetry retry;
    };

    void OnInitSuccess();
    [[nodiscard]] bool online() const;
    [[nodiscard]] bool not_initialized(std::string_view what) const;
    void retry_later(LoadRetry& retry, std::function<void()> load);
    Sequence retry_after(double seconds, LoadRetry& retry, std::function<void()> load);

    void on_interstitial_result(std::shared_ptr<ad_sdk::InterstitialAd> ad,
                                std::optional<ad_sdk::LoadAdError> error);
    void on_interstitial_closed();
    void on_rewarded_result(std::shared_ptr<ad_sdk::RewardedAd> ad, std::optional<ad_sdk::LoadAdError> error);
    void on_rewarded_failed_to_show(const ad_sdk::AdError& error);
    void on_rewarded_earned(std::uint64_t show);
    void on_rewarded_closed();
    void rewarded_not_available() const;

    void show_banner(const BannerKind& kind, ad_sdk::BannerSize size, ad_sdk::BannerPosition position);
    void load_banner(const BannerKind& kind, ad_sdk::BannerSize size, ad_sdk::BannerPosition position);
    void hide_banner(const BannerKind& kind);
    void release_banner(BannerSlot& slot);
    void request_banner(const BannerKind& kind);
    [[nodiscard]] ad_sdk::BannerReports banner_reports(const BannerKind& kind, std::uint64_t generation);
    /// The slot of `kind` while it still holds the banner of `generation`, else null.
    [[nodiscard]] BannerSlot* held_banner(const BannerKind& kind, std::uint64_t generation);
    void on_banner_failed(const BannerKind& kind, std::uint64_t generation, const ad_sdk::LoadAdError& error);

    MainLoopChannel reports_;
    std::shared_ptr<ad_sdk::InterstitialAd> interstitial_;
    std::shared_ptr<ad_sdk::RewardedAd> rewardedAd_;
    ReportFence interFence_;     ///< of the held interstitial
    ReportFence rewardedFence_;  ///< of the held rewarded video
    BannerSlot banner_;
    BannerSlot largeBanner_;
    RewardedRequest RewardHandle_;
    bool consent_ = false;
    bool isInitialized_ = false;
    bool isRewarded_ = false;
    bool isInterLoading_ = false;
    bool isRewardedLoading_ = false;
    LoadRetry interRetry_;
    LoadRetry rewardedRetry_;
    std::uint64_t rewardedShow_ = 0;  ///< counts shows, so a report of an earlier show pays nothing
    bool rewardEarned_ = false;       ///< the current show has reported its reward
};

}  // namespace skyramp
