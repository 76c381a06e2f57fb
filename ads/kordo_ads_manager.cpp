/*
 * Logs each ad call, looks up the shared AdMobManager and forwards to it. The lookup is repeated
 * for every call and no pointer is kept, so a call made without a manager is skipped and a later
 * one can still succeed. Rewarded and interstitial requests also ask whether an ad is ready, and
 * each has its own fallback: the failure callback or the house interstitial.
 */
#include "ads/kordo_ads_manager.h"

#include <string>

#include "ads/ad_mob_manager.h"
#include "ads/cp_ad_manager.h"
#include "platform/core/engine.h"
#include "platform/store/log.h"

namespace skyramp {

bool KordoAdsManager::m_consent = false;

void KordoAdsManager::log(std::string_view msg) {
    log::info(std::string(TAG) + std::string(msg));
}

AdMobManager* KordoAdsManager::manager(Engine& engine, std::string_view call) {
    AdMobManager* found = AdMobManager::sharedManager(engine);
    if (!found)
        log::error(std::string(TAG) + "no AdMobManager in the loaded scenes: " + std::string(call) +
                   " skipped");
    return found;
}

void KordoAdsManager::InitializeAds(Engine& engine, bool consent, std::function<void()> callBack) {
    // Recorded before the lookup, so m_consent holds the value even when no manager is found and
    // the start is skipped.
    m_consent = consent;
    if (AdMobManager* network = manager(engine, "InitializeAds"))
        network->initializeAds(consent, std::move(callBack));
}

void KordoAdsManager::ShowBannerAd(Engine& engine, ad_sdk::BannerSize size, ad_sdk::BannerPosition position) {
    log("ShowBanner Called");
    if (AdMobManager* network = manager(engine, "ShowBannerAd")) network->ShowBannerAd(size, position);
}

void KordoAdsManager::HideBannerAd(Engine& engine) {
    log("HideBanner Called");
    if (AdMobManager* network = manager(engine, "HideBannerAd")) network->HideBannerAd();
}

void KordoAdsManager::ShowRectBanner(Engine& engine, ad_sdk::BannerSize size,
                                     ad_sdk::BannerPosition position) {
    log("ShowLargeBanner Called");
    if (AdMobManager* network = manager(engine, "ShowRectBanner")) network->ShowLargeBannerAd(size, position);
}

void KordoAdsManager::HideLargeBanner(Engine& engine) {
    log("HideLargeBanner Called");
    if (AdMobManager* network = manager(engine, "HideLargeBanner")) network->HideLargeBannerAd();
}

void KordoAdsManager::ShowRewardedAd(Engine& engine, std::function<void()> callback,
                                     std::function<void()> on_failed) {
    log("RewardedAd Called");
    AdMobManager* network = manager(engine, "ShowRewardedAd");
    // A missing manager and an unready video end the same way, in on_failed. The callbacks are
    // moved only inside the taken branch, so on_failed is still intact for the other one.
    if (network && network->isRewardedAdAvailable())
        network->ShowRewardedAd(std::move(callback), std::move(on_failed));
    else if (on_failed)
        on_failed();
}

void KordoAdsManager::ShowInterstitialAd(Engine& engine) {
    log("InterstitialAd Called");
    AdMobManager* network = manager(engine, "ShowInterstitialAd");
    if (network && network->isInterstitialAdAvailable()) {
        network->ShowInterstitialAd();
        return;
    }
    // Reached with no manager or no ready ad. While the device is online the request ends here
    // with nothing shown.
    if (engine.device().reachability != Reachability::not_reachable) return;
    if (CPAdManager* house = CPAdManager::instance.get())
        house->ShowInterstitialCP();
    else
        log::error(std::string(TAG) + "no CPAdManager: offline interstitial skipped");
}

}  // namespace skyramp
