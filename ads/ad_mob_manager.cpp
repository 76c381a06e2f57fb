/*
 * Loads, shows and replaces the SDK's interstitial, rewarded video and two kinds of banner,
 * handling each SDK report through a main-loop sender from reports_. For the two full-screen
 * formats a load raises a flag, and the result handler clears it and either keeps the ad behind a
 * fresh fence or schedules a retry. A rewarded show parks its request in RewardHandle_; the earned
 * report only raises flags, and update() makes the payment. Both banner kinds share one set of
 * functions that read their differences from a BannerKind table and drop stale reports by
 * generation number. Loads and shows are refused until initializeAds has reported back.
 */
#include "ads/ad_mob_manager.h"

#include <exception>
#include <string>
#include <utility>

#include "ads/ads_wrapper.h"
#include "ads/cp_ad_manager.h"
#include "ads/kordo_ads_manager.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"

namespace skyramp {

using ad_sdk::BannerPosition;
using ad_sdk::BannerSize;

namespace {

/// Runs `call`; an exception it throws is logged after `failure` and the game goes on.
template <class Call>
void guarded(std::string_view failure, Call&& call) {
    // Only exceptions derived from std::exception stop here; anything else that is thrown passes
    // on to the caller.
    try {
        call();
    } catch (const std::exception& e) {
        log::error(std::string(AdMobManager::TAG) + std::string(failure) + e.what());
    }
}

// The load handlers judge failure by a null ad, so the error beside it may be absent; this keeps
// an empty optional from being dereferenced.
std::string error_text(const std::optional<ad_sdk::LoadAdError>& error) {
    return error ? error->to_string() : "no ad";
}

// Detaches the handlers before destroy(), so the ad is torn down with nothing of this manager
// attached. A null pointer is left alone, and afterwards the pointer is null, which is what the
// availability checks test.
template <class Ad>
void release(std::shared_ptr<Ad>& ad) {
    if (!ad) return;
    ad->set_reports({});
    ad->destroy();
    ad.reset();
}

}  // namespace

// Uses pointers to members so that one function body can serve either slot. The two tables below
// fill it by position, and many neighbouring fields share a type, so a swapped pair of texts or
// calls would still compile: change the field order here and in both tables together.
struct AdMobManager::BannerKind {
    BannerSlot AdMobManager::*slot;
    std::string AdMobManager::*unit_id;
    std::string_view show_not_initialized;
    std::string_view load_not_initialized;
    std::string_view request;
    std::string_view show_failed;
    std::string_view loaded;
    std::string_view failed;
    std::string_view opened;
    std::string_view closed;
    void (CPAdManager::*show_house)();
    void (CPAdManager::*hide_house)();
    void (AdsWrapper::*facade_hide_other)();  ///< takes the other kind down through the facade
    void (AdMobManager::*hide_other)();       ///< the same without a facade
};

// Both "hide other" entries name the large banner: showing this kind must take the large one down,
// never itself.
const AdMobManager::BannerKind AdMobManager::small_banner_{
    &AdMobManager::banner_,
    &AdMobManager::bannerID,
    "BannerShow! AdMob is Not Initialized yet.",
    "BannerLoad! AdMob is Not Initialized yet.",
    "<color=red>===================Banner Request==================</color>",
    "BannerShow! ",
    "HandleBannerAdLoaded event received",
    "HandleFailedToReceiveBannerAd event received with message: ",
    "HandleBannerAdOpened event received",
    "HandleBannerAdClosed event received",
    &CPAdManager::ShowBannerCP,
    &CPAdManager::HideBannerCP,
    &AdsWrapper::HideBigBanner,
    &AdMobManager::HideLargeBannerAd,
};

// Mirror of the table above. ShowLargeBannerAd, for example, reaches largeBanner_ and BigBannerID
// through it and takes the small banner down.
const AdMobManager::BannerKind AdMobManager::large_banner_{
    &AdMobManager::largeBanner_,
    &AdMobManager::BigBannerID,
    "LargeBannerShow! AdMob is Not Initialized yet.",
    "LargeBannerLoad! AdMob is Not Initialized yet.",
    "<color=red>===================Large Rectangele Banner Request==================</color>",
    "LargebannerShow! ",
    "HandleLargeBannerAdLoaded event received",
    "HandleFailedToReceiveLargeBannerAd event received with message: ",
    "HandleLargeBannerAdOpened event received",
    "HandleLargeBannerAdClosed event received",
    &CPAdManager::ShowBigBannerCP,
    &CPAdManager::HideBigBannerCP,
    &AdsWrapper::HideBanner,
    &AdMobManager::HideBannerAd,
};

// Filled either by awake or by sharedManager, whichever comes first; both leave it alone while it
// refers to a manager.
Ref<AdMobManager> AdMobManager::adManager;

void AdMobManager::describe(Describer<AdMobManager>& d) {
    d.field("AppID", &AdMobManager::AppID)
        .field("interID", &AdMobManager::interID)
        .field("bannerID", &AdMobManager::bannerID)
        .field("BigBannerID", &AdMobManager::BigBannerID)
        .field("rewardedID", &AdMobManager::rewardedID)
        .field("testAds", &AdMobManager::testAds)
        .static_field("adManager", &AdMobManager::adManager)
        .static_field("KordoAdsManager.m_consent", &KordoAdsManager::m_consent);
}

void AdMobManager::log(std::string_view msg) {
    log::info(std::string(TAG) + std::string(msg));
}

// [SECTION] Lifecycle

void AdMobManager::awake() {
    // A surplus manager removes its own game object and returns before opening reports_. A manager
    // that sharedManager found earlier passes this test, because adManager already refers to it.
    if (adManager && adManager.get() != this) {
        engine().destroy(game_object());
        return;
    }
    reports_.open(engine());
    // Skipped when sharedManager got here first, as it has then already set the reference and kept
    // the object.
    if (!adManager) {
        adManager = this;
        engine().scenes().keep_across_loads(game_object());
    }
}

// Overwrites the scene's ids in place, so clearing testAds afterwards does not bring them back.
// Both banner kinds receive the same test id.
void AdMobManager::on_enable() {
    if (!testAds) return;
    interID = ad_sdk::test_unit_id::interstitial;
    bannerID = ad_sdk::test_unit_id::banner;
    BigBannerID = ad_sdk::test_unit_id::banner;
    rewardedID = ad_sdk::test_unit_id::rewarded;
}

AdMobManager* AdMobManager::sharedManager(Engine& engine) {
    if (!adManager) {
        if (AdMobManager* found = engine.find_component<AdMobManager>()) {
            adManager = found;
            engine.scenes().keep_across_loads(found->game_object());
        }
    }
    return adManager.get();
}

void AdMobManager::initializeAds(bool consent, std::function<void()> callBack) {
    log("InitializationCalling");
    consent_ = consent;
    // The callback is copied into the handler because the report comes after this call has
    // returned. OnInitSuccess runs first, so callBack finds the manager initialised and the first
    // loads already asked for.
    ad_sdk::initialize(on_main_loop(reports_.sender(), *this,
                                    [callBack](AdMobManager& self, const ad_sdk::InitializationStatus&) {
                                        self.OnInitSuccess();
                                        if (callBack) callBack();
                                    }));
}

void AdMobManager::OnInitSuccess() {
    log("Initialization Successful");
    // Must be set before the two loads, which return at once while it is false.
    isInitialized_ = true;
    LoadInterstitialAd();
    LoadRewardedAd();
}

// Any state other than not_reachable counts as online, whatever the kind of connection.
bool AdMobManager::online() const {
    return engine().device().reachability != Reachability::not_reachable;
}

// Returns true when the caller has to stop, and logs `what` only in that case.
bool AdMobManager::not_initialized(std::string_view what) const {
    if (!isInitialized_) log(what);
    return !isInitialized_;
}

void AdMobManager::retry_later(LoadRetry& retry, std::function<void()> load) {
    const double delay = retry.schedule();
    start_sequence(retry_after(delay, retry, std::move(load)), "ad load retry");
}

// A coroutine that outlives the call that started it, so `load` is taken by value. `retry` stays a
// reference and must therefore be a member of this manager, as the interstitial, rewarded and
// banner retries are.
Sequence AdMobManager::retry_after(double seconds, LoadRetry& retry, std::function<void()> load) {
    co_await wait_real(seconds);
    // Comes before load(), because the full-screen loads refuse to start while their retry is
    // still pending.
    retry.settle();
    load();
}

void AdMobManager::rewarded_not_available() const {
    if (AdsWrapper* facade = AdsWrapper::Instance()) facade->RewardedAdNotAvailable();
}

// [SECTION] Interstitial

void AdMobManager::LoadInterstitialAd() {
    if (not_initialized("InterstitialLoad! AdMob is Not Initialized yet.")) return;
    // A direct call during the back-off does not jump the queue; the waiting retry makes the
    // request.
    if (isInterLoading_ || interRetry_.pending()) return;
    // Drops the held ad even if it could still be shown, so callers that want to keep a ready one
    // ask isInterstitialAdAvailable() first.
    release(interstitial_);
    guarded("InterstitialAd Load Failed with errorr: ", [&] {
        log::info("Loading the interstitial ad.");
        log::info("InterID: " + interID);
        ad_sdk::InterstitialAd::load(
            interID, {}, on_main_loop(reports_.sender(), *this, &AdMobManager::on_interstitial_result));
        // Set only after load() has returned: if it throws, the flag stays false and a later call
        // can try again. The result is handled in a later frame, so it cannot clear the flag
        // before this line sets it.
        isInterLoading_ = true;
    });
}

void AdMobManager::on_interstitial_result(std::shared_ptr<ad_sdk::InterstitialAd> ad,
                                          std::optional<ad_sdk::LoadAdError> error) {
    // Cleared on success and failure alike; left set, it would make each later LoadInterstitialAd
    // return without a request.
    isInterLoading_ = false;
    if (!ad) {
        // Kept as spelled: tests and log readers match this text.
        log::error("interstitial ad failed to load an ad with error : " + error_text(error));
        log("HandleFailedToReceiveInterstitialAd event received with message: " + error_text(error));
        retry_later(interRetry_, [this] { LoadInterstitialAd(); });
        return;
    }
    log::info("Interstitial ad loaded with response : " + ad->response_info().to_string());
    interstitial_ = std::move(ad);
    const auto send = reports_.sender();
    // Replaced before the handlers are guarded, so the new ad does not share a fence with the one
    // before it.
    interFence_ = {};
    interstitial_->set_reports(interFence_.guard({
        .opened = on_main_loop(send, *this,
                               [](AdMobManager&) { log("HandleInterstitialAdOpened event received"); }),
        .closed = on_main_loop(send, *this, &AdMobManager::on_interstitial_closed),
    }));
    interRetry_.succeeded();
    log("HandleInterstitialAdLoaded event received");
}

// The closed ad is still held at this point; the load releases it and asks for its successor.
void AdMobManager::on_interstitial_closed() {
    log("HandleInterstitialAdClosed event received");
    LoadInterstitialAd();
}

bool AdMobManager::isInterstitialAdAvailable() {
    if (not_initialized("isInterstitialAvailable! AdMob is Not Initialized yet.")) return false;
    if (interstitial_ && interstitial_->can_show()) return true;
    // Reached with no ad or with one that can no longer be shown; the load releases the latter.
    LoadInterstitialAd();
    return false;
}

void AdMobManager::ShowInterstitialAd() {
    if (not_initialized("InterstitialShow! AdMob is Not Initialized yet.")) return;
    guarded("InterstitialShow Failed! ", [&] {
        // A show that finds nothing ready is not remembered. The ad loaded as a result waits for
        // another call.
        if (isInterstitialAdAvailable()) interstitial_->show();
    });
}

// [SECTION] Rewarded video

void AdMobManager::LoadRewardedAd() {
    if (not_initialized("RewardedLoad! AdMob is Not Initialized yet.")) return;
    if (isRewardedLoading_ || rewardedRetry_.pending()) return;
    release(rewardedAd_);
    guarded("InterstitialAd Load Failed with errorr: ", [&] {
        log::info("Loading the rewarded ad.");
        ad_sdk::RewardedAd::load(rewardedID, {},
                                 on_main_loop(reports_.sender(), *this, &AdMobManager::on_rewarded_result));
        // Follows load() for the same reason as isInterLoading_: a throw must not leave the format
        // marked as loading.
        isRewardedLoading_ = true;
    });
}

void AdMobManager::on_rewarded_result(std::shared_ptr<ad_sdk::RewardedAd> ad,
                                      std::optional<ad_sdk::LoadAdError> error) {
    isRewardedLoading_ = false;
    if (!ad) {
        // Kept as spelled: tests and log readers match this text.
        log::error("Rewarded ad failed to load an ad with error : " + error_text(error));
        log("HandleRewardedAdFailedToLoad event received with message: " + error_text(error));
        log::info("rewarded ad failed");
        // Runs for each failed load, including retries in the background, and not only when a
        // player has asked for a video.
        rewarded_not_available();
        retry_later(rewardedRetry_, [this] { LoadRewardedAd(); });
        return;
    }
    log::info("Rewarded ad loaded with response : " + ad->response_info().to_string());
    rewardedAd_ = std::move(ad);
    const auto send = reports_.sender();
    // Guards the handlers set below and, later, the earned handler that ShowRewardedAd passes to
    // show(), so all reports of one video go through the same fence.
    rewardedFence_ = {};
    rewardedAd_->set_reports(rewardedFence_.guard({
        .opened = on_main_loop(send, *this,
                               [](AdMobManager&) {
                                   log("HandleRewardedAdOpening event received");
                                   log::info("HandleRewardedAdOpening");
                               }),
        .failed_to_open = on_main_loop(send, *this, &AdMobManager::on_rewarded_failed_to_show),
        .closed = on_main_loop(send, *this, &AdMobManager::on_rewarded_closed),
    }));
    rewardedRetry_.succeeded();
    log("HandleRewardedAdLoaded event received");
    log::info("HandleRewardedAdLoaded");
}

bool AdMobManager::isRewardedAdAvailable() {
    if (not_initialized("RewaredAvailable! AdMob is Not Initialized yet.")) return false;
    if (rewardedAd_ && rewardedAd_->can_show()) return true;
    LoadRewardedAd();
    return false;
}

void AdMobManager::ShowRewardedAd(std::function<void()> callBack, std::function<void()> on_failed) {
    isRewarded_ = false;
    // Stays local until a video is known to be ready, so the early exits fail this request without
    // touching one parked in RewardHandle_.
    RewardedRequest request(std::move(callBack), std::move(on_failed));
    if (not_initialized("RewardedShow! AdMob is Not Initialized yet.")) {
        request.fail();
        return;
    }
    guarded("RewardedVideoShow! ", [&] {
        if (!isRewardedAdAvailable()) {
            rewarded_not_available();
            request.fail();
            return;
        }
        // A request still open from an earlier show ends here: its video was taken off for this one.
        std::exchange(RewardHandle_, request).fail();
        // Ties the earned report to its show. The counter starts at 0, so the first show carries 1
        // and the next 2; a late report carrying 1 then no longer matches and is dropped.
        const std::uint64_t show = ++rewardedShow_;
        // Without this reset the second show's reward would be taken for a duplicate, and closing
        // it unpaid would not fail its request.
        rewardEarned_ = false;
        rewardedAd_->show(rewardedFence_.guard_earned(on_main_loop(
            reports_.sender(), *this,
            [show](AdMobManager& self, const ad_sdk::Reward&) { self.on_rewarded_earned(show); })));
    });
}

void AdMobManager::on_rewarded_earned(std::uint64_t show) {
    log("HandleRewardedAdRewarded event received");
    // One show pays at most once, and a report of an earlier show pays nothing.
    if (show != rewardedShow_ || rewardEarned_) return;
    // Two flags because they end at different times: update() clears isRewarded_ when it pays,
    // while rewardEarned_ stays set until the next show so that on_rewarded_closed can still tell
    // that the video earned its reward.
    rewardEarned_ = true;
    isRewarded_ = true;
}

void AdMobManager::on_rewarded_failed_to_show(const ad_sdk::AdError& error) {
    log("HandleRewardedAdFailedToShow event received with message: " + error.to_string());
    log::info("HandleRewardedAdFailedToShow");
    rewarded_not_available();
    // Takes the request out of the member before failing it, so a failure callback that starts
    // another show finds the handle empty.
    std::exchange(RewardHandle_, {}).fail();
}

void AdMobManager::on_rewarded_closed() {
    log("HandleRewardedAdClosed event received");
    // After an earned reward, update() does both the payment and the next load. Only an unpaid
    // close fails the request and reloads here.
    if (rewardEarned_) return;
    std::exchange(RewardHandle_, {}).fail();
    LoadRewardedAd();
}

// Pays from the frame step, not from the report handler, so the reward callback runs as ordinary
// game code.
void AdMobManager::update() {
    if (!isRewarded_) return;
    log("Giving Reward");
    // Dropped before the callback runs, so the same reward is not paid again next frame even if
    // the callback throws.
    isRewarded_ = false;
    // Cleared before it runs, so a stray earned report finds nothing to pay.
    std::exchange(RewardHandle_, {}).pay();
    LoadRewardedAd();
}

// [SECTION] Banners

void AdMobManager::ShowBannerAd(BannerSize size, BannerPosition position) {
    show_banner(small_banner_, size, position);
}

void AdMobManager::ShowLargeBannerAd(BannerSize size, BannerPosition position) {
    show_banner(large_banner_, size, position);
}

void AdMobManager::LoadBannerAd(BannerSize size, BannerPosition position) {
    load_banner(small_banner_, size, position);
}

void AdMobManager::LoadLargeBannerAd(BannerSize size, BannerPosition position) {
    load_banner(large_banner_, size, position);
}

void AdMobManager::HideBannerAd() {
    hide_banner(small_banner_);
}

void AdMobManager::HideLargeBannerAd() {
    hide_banner(large_banner_);
}

void AdMobManager::show_banner(const BannerKind& kind, BannerSize size, BannerPosition position) {
    // Checked before the network state, so even the offline house banner waits until the SDK is
    // initialised.
    if (not_initialized(kind.show_not_initialized)) return;
    // Only this path looks at the connection; LoadBannerAd and LoadLargeBannerAd go to the SDK
    // either way.
    if (online()) {
        load_banner(kind, size, position);
    } else if (CPAdManager* house = CPAdManager::instance.get()) {
        (house->*kind.show_house)();
    } else {
        log::error(std::string(TAG) + "no CPAdManager: offline banner skipped");
    }
}

void AdMobManager::load_banner(const BannerKind& kind, BannerSize size, BannerPosition position) {
    if (not_initialized(kind.load_not_initialized)) return;
    BannerSlot& slot = this->*kind.slot;
    // A call during a load is ignored together with its size and position. A waiting retry does
    // not block, unlike for the full-screen formats: the new banner replaces the failed one at
    // once.
    if (slot.loading) return;
    release_banner(slot);
    slot.size = size;
    slot.position = position;
    slot.view = std::make_unique<ad_sdk::BannerView>(this->*kind.unit_id, size, position);
    // The number is raised before the handlers are built, so they carry that of this view. The
    // first banner of a slot gets 1 and its replacement 2; a late report with 1 is then ignored.
    slot.view->set_reports(banner_reports(kind, ++slot.generation));
    request_banner(kind);
    guarded(kind.show_failed, [&] {
        if (AdsWrapper* facade = AdsWrapper::Instance())
            (facade->*kind.facade_hide_other)();
        else
            (this->*kind.hide_other)();
        // Tested again because the hide call above may run facade code, which could have released
        // this slot as well.
        if (slot.view) slot.view->show();
    });
}

// Needs a view in the slot; load_banner has just made one and the retry checks for it. A throw
// from load() leaves `loading` false.
void AdMobManager::request_banner(const BannerKind& kind) {
    BannerSlot& slot = this->*kind.slot;
    slot.view->load({});
    slot.loading = true;
    log::info(kind.request);
}

ad_sdk::BannerReports AdMobManager::banner_reports(const BannerKind& kind, std::uint64_t generation) {
    const auto send = reports_.sender();
    // The handlers keep a pointer to the static table and a number, not the slot's state, and look
    // the slot up again when they run.
    const BannerKind* k = &kind;
    auto logged = [k, generation](std::string_view BannerKind::*text) {
        return [k, generation, text](AdMobManager& self) {
            if (self.held_banner(*k, generation)) log(k->*text);
        };
    };
    return {
        .loaded = on_main_loop(send, *this,
                               [k, generation](AdMobManager& self) {
                                   BannerSlot* slot = self.held_banner(*k, generation);
                                   if (!slot) return;
                                   slot->loading = false;
                                   slot->retry.succeeded();
                                   log(k->loaded);
                               }),
        .load_failed = on_main_loop(send, *this,
                                    [k, generation](AdMobManager& self, const ad_sdk::LoadAdError& error) {
                                        self.on_banner_failed(*k, generation, error);
                                    }),
        .opened = on_main_loop(send, *this, logged(&BannerKind::opened)),
        .closed = on_main_loop(send, *this, logged(&BannerKind::closed)),
    };
}

// Both tests are needed. After a release the generation is unchanged but the view is null; after a
// replacement there is a view but the generation differs.
AdMobManager::BannerSlot* AdMobManager::held_banner(const BannerKind& kind, std::uint64_t generation) {
    BannerSlot& slot = this->*kind.slot;
    return slot.view && slot.generation == generation ? &slot : nullptr;
}

void AdMobManager::on_banner_failed(const BannerKind& kind, std::uint64_t generation,
                                    const ad_sdk::LoadAdError& error) {
    BannerSlot* slot = held_banner(kind, generation);
    if (!slot) return;
    log(std::string(kind.failed) + error.to_string());
    // Must be false before the retry fires, since the retry asks again only if no load is
    // outstanding. It reuses the existing view instead of building a new one.
    slot->loading = false;
    // The same banner asks again later, unless it has been released or replaced by then.
    const BannerKind* k = &kind;
    retry_later(slot->retry, [this, k, generation] {
        BannerSlot* held = held_banner(*k, generation);
        if (held && !held->loading) request_banner(*k);
    });
}

void AdMobManager::hide_banner(const BannerKind& kind) {
    // Neither kind of banner is shown by show_banner before initialisation, so there is nothing to
    // take down yet.
    if (!isInitialized_) return;
    release_banner(this->*kind.slot);
    if (CPAdManager* house = CPAdManager::instance.get()) (house->*kind.hide_house)();
}

void AdMobManager::release_banner(BannerSlot& slot) {
    // A load still outstanding is abandoned with the banner; its late reports are dropped.
    slot.loading = false;
    if (!slot.view) return;
    // Handlers come off before destroy(), as in release(). The generation is not raised, because
    // the null view is enough to make held_banner reject late reports.
    slot.view->set_reports({});
    slot.view->destroy();
    slot.view.reset();
}

}  // namespace skyramp
