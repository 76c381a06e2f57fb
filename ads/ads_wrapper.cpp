/*
 * Gives game code one entry point for ads and remembers which banner is up, so it can make way for
 * a full-screen ad and return. A banner show hides both kinds, waits in pending_shows_ for a short
 * delay, and then goes to KordoAdsManager or is held back behind an open house interstitial.
 * HideCurrentBanner and ShowPreviousCurrentBanner form a pair, linked by _previousBanner and the
 * remembered size and position. A rewarded video comes from the ad network when one is ready,
 * otherwise from the rewarded interstitial manager.
 */
#include "ads/ads_wrapper.h"

#include <algorithm>
#include <string>

#include "ads/ad_mob_manager.h"
#include "ads/cp_ad_manager.h"
#include "ads/kordo_ads_manager.h"
#include "ads/rewarded_interstital_manager.h"
#include "platform/core/engine.h"
#include "platform/store/log.h"
#include "progress/player_progress.h"

namespace skyramp {

namespace {

constexpr double banner_show_delay = 0.01;  // seconds of real time
constexpr double back_button_delay = 0.3;   // seconds of real time

// Without a house ad manager nothing can be open, so the answer is false.
bool house_interstitial_open() {
    const CPAdManager* house = CPAdManager::instance.get();
    return house && house->isInterstitialShowing;
}

int stored_consent(const SaveStore& store) {
    // Stops the build if the key published by this class and the one used by the progress code
    // ever differ.
    static_assert(progress::set_consent.key == AdsWrapper::ConsentValue);
    return store.get_int(progress::set_consent.key, progress::set_consent.fallback);
}

}  // namespace

std::string_view to_string(AdPriority priority) {
    return priority == AdPriority::Corvane ? "Corvane" : "Admob";
}

Ref<AdsWrapper> AdsWrapper::instance;
AdPriority AdsWrapper::whichAd = AdPriority::Admob;
int AdsWrapper::backBtnClick = 0;

void AdsWrapper::describe(Describer<AdsWrapper>& d) {
    d.field("_txtStatus", &AdsWrapper::_txtStatus)
        .field("RespawnPreviousBanner", &AdsWrapper::RespawnPreviousBanner)
        .field("RewardedAdNotAv_Panel", &AdsWrapper::RewardedAdNotAv_Panel)
        .operation("HideBanner", &AdsWrapper::HideBanner)
        .operation("HideBigBanner", &AdsWrapper::HideBigBanner)
        .operation("HideAllBanner", &AdsWrapper::HideAllBanner)
        .operation("HideCurrentBanner", &AdsWrapper::HideCurrentBanner)
        .operation("ShowPreviousCurrentBanner", &AdsWrapper::ShowPreviousCurrentBanner)
        .operation("ShowInterstitial", &AdsWrapper::ShowInterstitial)
        .operation("RewardedAdNotAvailable", &AdsWrapper::RewardedAdNotAvailable)
        .operation("RewardedAdSuccessCalled", &AdsWrapper::RewardedAdSuccessCalled)
        .operation("BackBtnAd", &AdsWrapper::BackBtnAd)
        .operation("ThoraAlagSeCallKAro", &AdsWrapper::ThoraAlagSeCallKAro)
        .operation("TestingBannerButton", &AdsWrapper::TestingBannerButton)
        .operation("TestingBigBannerButton", &AdsWrapper::TestingBigBannerButton)
        .static_field("instance", &AdsWrapper::instance)
        .static_field("whichAd", &AdsWrapper::whichAd)
        .static_field("backBtnClick", &AdsWrapper::backBtnClick);
}

void AdsWrapper::awake() {
    // A duplicate leaves before the initialisation below, so only the kept instance starts the
    // ads.
    if (instance && instance.get() != this) {
        engine().destroy(game_object());
        return;
    }
    instance = this;
    engine().scenes().keep_across_loads(game_object());
    // Only a stored 1 counts as consent.
    const bool consent = stored_consent(engine().store()) == 1;
    Engine* e = &engine();
    // Captures the engine, not this component, and reads the store again when it runs, so the log
    // shows the value at that moment.
    KordoAdsManager::InitializeAds(engine(), consent, [e] {
        log::info("Initialized with consent : " + std::to_string(stored_consent(e->store())));
    });
}

void AdsWrapper::ShowBanner(BannerSize size, BannerPosition position) {
    // The two hides also set _currentBanner to Nothing; during the delay the entry in
    // pending_shows_ stands for the coming banner.
    HideBanner();
    HideBigBanner();
    defer_show(CurrentBanner::Smart, size, position);
}

void AdsWrapper::ShowBigBanner(BannerSize size, BannerPosition position) {
    HideBanner();
    HideBigBanner();
    defer_show(CurrentBanner::Big, size, position);
}

void AdsWrapper::defer_show(CurrentBanner kind, BannerSize size, BannerPosition position) {
    // A hide during the delay does not cancel the show (callers rely on hide-then-show pairs); only
    // HideCurrentBanner does, as it stands for a full-screen ad that no banner may cover.
    const PendingShow show{++next_show_token_, 0, kind, size, position};
    // Queued with sequence 0, as the id exists only once the sequence has started. The loop below
    // then finds the entry by token, which stays correct even if it is no longer in the list.
    pending_shows_.push_back(show);
    const SequenceId id = start_sequence(deferred_show(show), "deferred banner show");
    for (auto& pending : pending_shows_)
        if (pending.token == show.token) pending.sequence = id;
}

Sequence AdsWrapper::deferred_show(PendingShow show) {
    co_await wait_real(banner_show_delay);
    // Removed before showing, so from here on HideCurrentBanner treats the banner as shown, not as
    // one to cancel.
    std::erase_if(pending_shows_, [&](const PendingShow& p) { return p.token == show.token; });
    show_now(show);
}

void AdsWrapper::show_now(const PendingShow& show) {
    // Stored before the house interstitial check, so a banner that is held back can later return
    // with its own size and position.
    _prevoisAdSize = show.size;
    _prevoisAdPos = show.position;
    if (house_interstitial_open()) {
        // Comes up when the house interstitial closes, instead of over it.
        _previousBanner = show.kind;
        log::info("banner held back while the house interstitial is open");
        return;
    }
    if (show.kind == CurrentBanner::Smart)
        KordoAdsManager::ShowBannerAd(engine(), show.size, show.position);
    else
        KordoAdsManager::ShowRectBanner(engine(), show.size, show.position);
    // The network manager hides the other kind through this facade while showing; the new kind wins.
    _currentBanner = show.kind;
}

// Clears _currentBanner whichever kind it named, so code that swaps kinds has to set the new one
// after hiding, as show_now does.
void AdsWrapper::HideBanner() {
    KordoAdsManager::HideBannerAd(engine());
    _currentBanner = CurrentBanner::Nothing;
}

void AdsWrapper::HideBigBanner() {
    KordoAdsManager::HideLargeBanner(engine());
    _currentBanner = CurrentBanner::Nothing;
}

void AdsWrapper::HideAllBanner() {
    HideBanner();
    HideBigBanner();
    _currentBanner = CurrentBanner::Nothing;
}

// With a small banner still pending, this stops its sequence, records Smart and its placement, and
// lets ShowPreviousCurrentBanner bring it back. A second call in a row finds nothing up and
// records Nothing, so each hide needs its own restore.
void AdsWrapper::HideCurrentBanner() {
    CurrentBanner on_screen = _currentBanner;
    if (!pending_shows_.empty()) {
        // A banner about to show counts as the one on screen: it is cancelled and remembered.
        const PendingShow& latest = pending_shows_.back();
        on_screen = latest.kind;
        _prevoisAdSize = latest.size;
        _prevoisAdPos = latest.position;
        for (const auto& pending : pending_shows_) stop_sequence(pending.sequence);
        pending_shows_.clear();
    }
    _previousBanner = on_screen;
    switch (on_screen) {
        case CurrentBanner::Nothing:
            HideBanner();
            HideBigBanner();
            break;
        case CurrentBanner::Smart:
            HideBanner();
            break;
        case CurrentBanner::Big:
            HideBigBanner();
            break;
    }
    _currentBanner = CurrentBanner::Nothing;
}

// Restores through the normal show calls, so the delay and the house interstitial check apply
// again. _previousBanner is not cleared here.
void AdsWrapper::ShowPreviousCurrentBanner() {
    if (RespawnPreviousBanner) {
        switch (_previousBanner) {
            case CurrentBanner::Nothing:
                log::info("No Ad to show");
                break;
            case CurrentBanner::Smart:
                ShowBanner(_prevoisAdSize, _prevoisAdPos);
                break;
            case CurrentBanner::Big:
                ShowBigBanner(_prevoisAdSize, _prevoisAdPos);
                break;
        }
    }
    log::info("we will show their ads again");
}

void AdsWrapper::ShowInterstitial() {
    log::info("Which AD : " + std::string(to_string(whichAd)));
    KordoAdsManager::ShowInterstitialAd(engine());
    // Back to the default after each request, so a different choice lasts for one call.
    whichAd = AdPriority::Admob;
}

void AdsWrapper::ShowRewardedAd(std::function<void()> callback, std::function<void()> callBack_Fail) {
    AdMobManager* network = AdMobManager::sharedManager(engine());
    if (!network)
        log::error(std::string(AdMobManager::TAG) + "no AdMobManager: rewarded video not asked for");
    // A miss also makes the network manager ask for a video, so the fallback below serves this
    // request while the next one may find a video ready.
    if (network && network->isRewardedAdAvailable()) {
        // Kept as spelled: tests and log readers match this text.
        log::info(" IF+++ ShowRewardedAd of AdsWrapper Working");
        KordoAdsManager::ShowRewardedAd(engine(), std::move(callback), std::move(callBack_Fail));
        return;
    }
    if (auto* rewarded_interstitial = RewardedInterstitalManager::Instance())
        rewarded_interstitial->ShowRewardedInterstitialAd(std::move(callback), std::move(callBack_Fail));
    else if (callBack_Fail)
        callBack_Fail();
    // Kept as spelled: tests and log readers match this text.
    log::info(" ELSE +++ ShowRewardedAd of AdsWrapper Working");
}

void AdsWrapper::RewardedAdNotAvailable() {
    log::info("rewarded ad not available, show UI accordingly");
}

void AdsWrapper::RewardedAdSuccessCalled() {
    log::info("RewardedAdSuccessCalled");
}

void AdsWrapper::BackBtnAd() {
    start_sequence(back_button_ad(), "back button ad");
}

Sequence AdsWrapper::back_button_ad() {
    co_await wait_real(back_button_delay);
    // The third press shows the ad: the first two raise the count from 0 to 1 and from 1 to 2, and
    // the third finds 2, resets it to 0 and shows.
    if (backBtnClick > 1) {
        backBtnClick = 0;
        ShowInterstitial();
    } else {
        ++backBtnClick;
    }
}

// Goes straight to KordoAdsManager, without the hides, the delay or the house interstitial check
// of ShowBigBanner.
void AdsWrapper::ThoraAlagSeCallKAro() {
    KordoAdsManager::ShowRectBanner(engine(), BannerSize::medium_rectangle, BannerPosition::top);
}

void AdsWrapper::TestingBannerButton() {
    ShowBanner(BannerSize::banner, BannerPosition::bottom);
}

void AdsWrapper::TestingBigBannerButton() {
    ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top);
}

}  // namespace skyramp
