#pragma once
// The one place through which game code shows and hides ads. Tracks which banner kind is on screen,
// defers every banner show by 0.01 s of real time, routes rewarded requests to the ad network or the
// rewarded interstitial, and starts the ad network with the stored consent. Kept across scene loads.
//
// Typical use from game code:
//   if (auto* ads = AdsWrapper::Instance()) ads->ShowBanner(BannerSize::smart_banner, BannerPosition::top);

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_sdk/ad_sdk.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

using ad_sdk::BannerPosition;
using ad_sdk::BannerSize;

/// The network a caller asks for before an interstitial; only written into the log line.
enum class AdPriority { Admob = 0, Corvane = 1 };

/// "Admob" or "Corvane".
[[nodiscard]] std::string_view to_string(AdPriority priority);

template <>
struct FieldCodec<AdPriority> {
    static nlohmann::json write(AdPriority v, WriteContext&) { return std::string(to_string(v)); }
};

class AdsWrapper : public Component {
public:
    enum class CurrentBanner { Nothing = 0, Smart = 1, Big = 2 };

    /// The settings-store key of the consent value (1 = consent given).
    static constexpr std::string_view ConsentValue = "setConsent";

    /// The single facade, or null before one is created.
    [[nodiscard]] static AdsWrapper* Instance() { return instance.get(); }
    static Ref<AdsWrapper> instance;
    /// Set by callers just before ShowInterstitial; reset to Admob by it.
    static AdPriority whichAd;
    /// Runs of BackBtnAd since its last interstitial; never saved.
    static int backBtnClick;

    // Scene data.
    Ref<Text> _txtStatus;  ///< not used by any operation
    bool RespawnPreviousBanner = false;
    Ref<GameObject> RewardedAdNotAv_Panel;  ///< not used by any operation

    static void describe(Describer<AdsWrapper>& d);
    void awake() override;

    /// Hides both banner kinds now; shows a banner of `size` at `position` 0.01 s of real time later.
    void ShowBanner(BannerSize size, BannerPosition position);
    /// Hides both banner kinds now; shows a large banner 0.01 s of real time later.
    void ShowBigBanner(BannerSize size, BannerPosition position);
    /// Takes the banner down; the state becomes Nothing whichever kind is on screen.
    void HideBanner();
    /// Takes the large banner down; the state becomes Nothing.
    void HideBigBanner();
    /// Takes both kinds down.
    void HideAllBanner();
    /// Takes down the banner on screen, or the one about to be shown, and remembers it.
    void HideCurrentBanner();
    /// Shows again the banner HideCurrentBanner took down (when RespawnPreviousBanner is set).
    void ShowPreviousCurrentBanner();
    /// Asks for an interstitial: the network's, the house one when offline, or none.
    void ShowInterstitial();
    /// Asks for a rewarded video; exactly one callback runs, once, on the main thread: `callback` in the
    /// frame after the reward is earned, or `callBack_Fail` (may be empty; at once when no video is ready).
    void ShowRewardedAd(std::function<void()> callback, std::function<void()> callBack_Fail = {});
    /// Logs that no rewarded video could be shown.
    void RewardedAdNotAvailable();
    /// Logs "RewardedAdSuccessCalled".
    void RewardedAdSuccessCalled();
    /// Back-button ad: 0.3 s of real time later, every third run shows an interstitial.
    void BackBtnAd();
    /// Shows a medium rectangle at the top at once, leaving the remembered banner untouched.
    void ThoraAlagSeCallKAro();
    /// Test button: a 320x50 banner at the bottom.
    void TestingBannerButton();
    /// Test button: a medium rectangle at the top.
    void TestingBigBannerButton();

    /// The banner kind the facade believes is on screen.
    [[nodiscard]] CurrentBanner currentBanner() const { return _currentBanner; }
    /// The kind HideCurrentBanner took down last.
    [[nodiscard]] CurrentBanner previousBanner() const { return _previousBanner; }
    /// Size and position of the last banner shown (or taken down before it could show).
    [[nodiscard]] BannerSize previousAdSize() const { return _prevoisAdSize; }
    [[nodiscard]] BannerPosition previousAdPosition() const { return _prevoisAdPos; }

private:
    struct PendingShow {
        std::uint64_t token = 0;
        SequenceId sequence = 0;
        CurrentBanner kind = CurrentBanner::Nothing;
        BannerSize size = BannerSize::smart_banner;
        BannerPosition position = BannerPosition::top;
    };

    void defer_show(CurrentBanner kind, BannerSize size, BannerPosition position);
    Sequence deferred_show(PendingShow show);
    void show_now(const PendingShow& show);
    Sequence back_button_ad();

    CurrentBanner _currentBanner = CurrentBanner::Nothing;
    CurrentBanner _previousBanner = CurrentBanner::Nothing;
    BannerSize _prevoisAdSize = BannerSize::smart_banner;
    BannerPosition _prevoisAdPos = BannerPosition::top;
    std::vector<PendingShow> pending_shows_;  ///< banner shows waiting out their 0.01 s, oldest first
    std::uint64_t next_show_token_ = 0;
};

}  // namespace skyramp
