#pragma once
// The static plug-in facade between the ad facade and the network manager: one call per ad action, each
// logged under its tag and forwarded to the shared AdMobManager; offline interstitials go to the house ads.
// A missing network manager is logged as an error and the call is skipped.

#include <functional>
#include <string_view>

#include "platform/ad_sdk/ad_sdk.h"

namespace skyramp {

class Engine;
class AdMobManager;

class KordoAdsManager {
public:
    // Kept as spelled: tests and log readers match this text.
    static constexpr std::string_view TAG = "Kordo Plugin:: KordoAdsManager:: ";
    /// The consent the ad network was started with; recorded only.
    static bool m_consent;

    /// Starts the ad SDK; `callBack` runs on the main thread once it is ready and the first loads are asked.
    static void InitializeAds(Engine& engine, bool consent, std::function<void()> callBack);
    /// Requests and shows a banner (the house banner when offline).
    static void ShowBannerAd(Engine& engine, ad_sdk::BannerSize size, ad_sdk::BannerPosition position);
    /// Releases the banner and hides the house banner.
    static void HideBannerAd(Engine& engine);
    /// Requests and shows a large banner (the house big banner when offline).
    static void ShowRectBanner(Engine& engine, ad_sdk::BannerSize size, ad_sdk::BannerPosition position);
    /// Releases the large banner and hides the house big banner.
    static void HideLargeBanner(Engine& engine);
    /// Shows the network's rewarded video if one is ready; otherwise `on_failed` runs at once.
    static void ShowRewardedAd(Engine& engine, std::function<void()> callback,
                               std::function<void()> on_failed);
    /// Shows the network's interstitial if one is ready, else the house interstitial when offline.
    static void ShowInterstitialAd(Engine& engine);
    /// Writes TAG followed by `msg` to the log.
    static void log(std::string_view msg);

private:
    /// The shared network manager, or null after an error line naming `call`.
    static AdMobManager* manager(Engine& engine, std::string_view call);
};

}  // namespace skyramp
