/*
 * Keeps one ad loaded ahead and plays it on request, moving it from _ad to showingAd_ so that the
 * next load can start during the show. Load results and show reports travel through the channel
 * that awake opens, so awake has to run before the first load in start. The caller's callbacks
 * wait in the static earn request, which on_earned pays, and which end_show or a newer request
 * fails. A failed load starts a timed sequence that asks again.
 */
#include "ads/rewarded_interstital_manager.h"

#include <string>
#include <utility>

#include "ads/report_fence.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"

namespace skyramp {

using ad_sdk::RewardedInterstitialAd;

Ref<RewardedInterstitalManager> RewardedInterstitalManager::instance;
RewardedRequest RewardedInterstitalManager::earn;

void RewardedInterstitalManager::describe(Describer<RewardedInterstitalManager>& d) {
    d.field("TestAds", &RewardedInterstitalManager::TestAds)
        .field("RewardedInterstitialID", &RewardedInterstitalManager::RewardedInterstitialID)
        .field("_txtStatus", &RewardedInterstitalManager::_txtStatus)
        .operation("LoadRewardedInterstitial", &RewardedInterstitalManager::LoadRewardedInterstitial)
        .operation("CheckIFAdISAVAILABLE", &RewardedInterstitalManager::CheckIFAdISAVAILABLE)
        .static_field("instance", &RewardedInterstitalManager::instance)
        .static_field("earn", &RewardedInterstitalManager::earn);
}

void RewardedInterstitalManager::awake() {
    reports_.open(engine());
}

void RewardedInterstitalManager::on_enable() {
    // The load in start reads this id, so the swap has to come before it. The configured id is
    // overwritten and does not come back when TestAds is cleared later.
    if (TestAds) RewardedInterstitialID = ad_sdk::test_unit_id::rewarded_interstitial;
}

void RewardedInterstitalManager::start() {
    // A duplicate leaves here before it takes the instance or asks for an ad.
    if (instance && instance.get() != this) {
        engine().destroy(game_object());
        return;
    }
    instance = this;
    engine().scenes().keep_across_loads(game_object());
    LoadRewardedInterstitial();
}

void RewardedInterstitalManager::LoadRewardedInterstitial() {
    if (_ad) {
        _ad->destroy();
        _ad.reset();
    }
    log::info("Loading the rewarded interstitial ad.");
    // Each call takes a new number, and the callback carries it back. If request 1 is pending when
    // another call makes load_request_ 2, the answer to 1 no longer matches: its ad is destroyed
    // and loading_ stays as request 2 left it.
    const std::uint64_t request = ++load_request_;
    loading_ = true;
    RewardedInterstitialAd::load(
        RewardedInterstitialID, ad_sdk::AdRequest{{std::string(request_keyword)}},
        on_main_loop(reports_.sender(), *this,
                     [request](RewardedInterstitalManager& self, std::shared_ptr<RewardedInterstitialAd> ad,
                               std::optional<ad_sdk::LoadAdError> error) {
                         self.on_load_result(request, std::move(ad), std::move(error));
                     }));
}

void RewardedInterstitalManager::on_load_result(std::uint64_t request,
                                                std::shared_ptr<RewardedInterstitialAd> ad,
                                                std::optional<ad_sdk::LoadAdError> error) {
    if (request != load_request_) {
        // A newer request replaced this one.
        if (ad) ad->destroy();
        return;
    }
    loading_ = false;
    if (!ad) {
        // Kept as spelled: tests and log readers match this text.
        log::error("rewarded interstitial ad failed to load an ad with error : " +
                   (error ? error->to_string() : std::string("no ad")));
        start_sequence(retry_after(retry_.schedule()), "rewarded interstitial retry");
        return;
    }
    log::info("Rewarded interstitial ad loaded with response : " + ad->response_info().to_string());
    _ad = std::move(ad);
    retry_.succeeded();
}

Sequence RewardedInterstitalManager::retry_after(double seconds) {
    co_await wait_real(seconds);
    retry_.settle();
    // Tested again after the wait, because a show or a closed report may have started a load
    // meanwhile. Loading regardless would destroy a waiting ad or supersede a pending request.
    if (!_ad && !loading_) LoadRewardedInterstitial();
}

void RewardedInterstitalManager::ShowRewardedInterstitialAd(std::function<void()> callback,
                                                            std::function<void()> on_failed) {
    RewardedRequest request(std::move(callback), std::move(on_failed));
    if (!_ad) {
        log::info("SHOW UI(POPUP) OF VIDEO NOT AVAILABLE");
        // Only this request fails. earn is left alone, since it may belong to an ad that is on
        // screen.
        request.fail();
        return;
    }
    // The ad on screen now pays the newest request; the one it replaces ends unpaid.
    std::exchange(earn, request).fail();
    // The waiting ad stays in its slot for a later call. If A's ad is on screen when B asks, A has
    // just failed and B is paid by A's ad.
    if (isShowingAd_) {
        log::info("IsAdAvailable: True");
        return;
    }
    log::info("Functions Registered");
    // Has to leave _ad before the LoadRewardedInterstitial call below, which destroys whatever it
    // finds there and would otherwise destroy the ad being shown.
    showingAd_ = std::exchange(_ad, nullptr);
    const auto send = reports_.sender();
    // A late or repeated report of this show must not reopen it after its closed report.
    const ReportFence fence;
    showingAd_->set_reports(fence.guard({
        .opened = on_main_loop(send, *this, &RewardedInterstitalManager::on_opened),
        .failed_to_open = on_main_loop(send, *this, &RewardedInterstitalManager::on_failed_to_show),
        .closed = on_main_loop(send, *this, &RewardedInterstitalManager::on_closed),
    }));
    log::info("Show Ad Successfully Called");
    // Raised at the show request and not at the opened report, so a second call in between takes
    // the branch above instead of showing another ad on top.
    isShowingAd_ = true;
    showingAd_->show(fence.guard_earned(on_main_loop(
        send, *this, [](RewardedInterstitalManager& self, const ad_sdk::Reward&) { self.on_earned(); })));
    LoadRewardedInterstitial();
    log::info("Showing Rewarded Interstital ad");
}

void RewardedInterstitalManager::on_opened() {
    log::info("Displayed Rewarded Interstitial ad");
    isShowingAd_ = true;
}

void RewardedInterstitalManager::on_earned() {
    // earn is emptied before the callback runs, so a callback that asks for another video can
    // store its request there without having it wiped afterwards.
    std::exchange(earn, {}).pay();
}

void RewardedInterstitalManager::on_closed() {
    log::info("Closed rewarded ad");
    end_show();
    // A waiting ad, a pending load or a scheduled retry already leads to the next ad, so a load
    // starts only when there is none of them.
    if (!_ad && !loading_ && !retry_.pending()) LoadRewardedInterstitial();
}

void RewardedInterstitalManager::on_failed_to_show(const ad_sdk::AdError& error) {
    log::error("rewarded interstitial ad failed to show with error : " + error.to_string());
    // No load is started here, because ShowRewardedInterstitialAd asks for the next ad itself
    // right after show.
    end_show();
}

void RewardedInterstitalManager::end_show() {
    if (showingAd_) {
        // The reports are detached before the pointer is dropped, as the ad is shared and may
        // outlive this reference.
        showingAd_->set_reports({});
        showingAd_.reset();
    }
    // Falls before fail() runs the caller's on_failed, so that callback can ask again and get the
    // waiting ad shown.
    isShowingAd_ = false;
    // Nothing more can pay the request of this show.
    std::exchange(earn, {}).fail();
}

void RewardedInterstitalManager::CheckIFAdISAVAILABLE() {
    log::info(std::string("Ads Availablility : ") + (_ad ? "True" : "False"));
}

}  // namespace skyramp
