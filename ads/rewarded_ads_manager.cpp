/*
 * Runs one claim video at a time: WatchRewardedAd raises the static adWatching flag and records
 * the reward name, the ad facade answers through one of two callbacks, and either answer lowers
 * the flag so that the next request can go out. A payout looks up the level screens afresh and
 * hands them the result, and it does so only when the recorded name is still the claim reward.
 */
#include "ads/rewarded_ads_manager.h"

#include "ads/ads_wrapper.h"
#include "ads/reward_screens.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

namespace {

constexpr const char* claim_reward = "Claim5x";

void set_shown(GameObject* g, bool shown) {
    if (g) g->set_active(shown);
}

void copy_text(const Text* from, Text* to) {
    if (from && to) to->text = from->text;
}

/// The claim failed or could not start: the button may ask again, and the large banner goes.
void on_claim_failed() {
    RewardedAdsManager::adWatching = false;
    if (AdsWrapper* facade = AdsWrapper::Instance()) facade->HideBigBanner();
}

}  // namespace

Ref<RewardedAdsManager> RewardedAdsManager::instance;
bool RewardedAdsManager::adWatching = false;
std::string RewardedAdsManager::rewardName;

void RewardedAdsManager::describe(Describer<RewardedAdsManager>& d) {
    d.field("rewardedVideoNotAvail", &RewardedAdsManager::rewardedVideoNotAvail)
        .operation("WatchRewardedAd", &RewardedAdsManager::WatchRewardedAd)
        .operation("OnRewardVideoComplete", &RewardedAdsManager::OnRewardVideoComplete)
        .operation("ClosePopup", &RewardedAdsManager::ClosePopup)
        .static_field("instance", &RewardedAdsManager::instance)
        .static_field("adWatching", &RewardedAdsManager::adWatching)
        .static_field("rewardName", &RewardedAdsManager::rewardName);
}

void RewardedAdsManager::awake() {
    if (instance && instance.get() != this) {
        engine().destroy(game_object());
        return;
    }
    instance = this;
}

void RewardedAdsManager::start() {
    engine().scenes().keep_across_loads(game_object());
}

void RewardedAdsManager::WatchRewardedAd() {
    if (adWatching) return;
    AdsWrapper* facade = AdsWrapper::Instance();
    if (!facade) {
        log::error("RewardedAdsManager: no AdsWrapper; claim video not asked for");
        return;
    }
    // Both statics are set before the call, so that a callback running inside ShowRewardedAd
    // already finds them. Raised afterwards, the flag would undo that callback's reset and block
    // later requests.
    adWatching = true;
    rewardName = claim_reward;
    facade->ShowRewardedAd(
        [self = Ref<RewardedAdsManager>(this)] {
            // With the manager gone no screen is updated, but the static flag still has to fall,
            // or a later manager would find it raised and refuse to ask.
            if (self)
                self->OnRewardVideoComplete();
            else
                adWatching = false;
        },
        on_claim_failed);
}

void RewardedAdsManager::OnRewardVideoComplete() {
    LevelRewardScreens* screens = engine().find_component<LevelRewardScreens>();
    // A dynamic_cast of null gives null, so without screens all three references are cleared
    // together and none keeps pointing at an earlier level.
    uiController = dynamic_cast<Component*>(screens);
    claim = screens ? screens->claim_panel() : nullptr;
    collect = screens ? screens->collect_panel() : nullptr;
    // Lowered ahead of the early returns, so a payout with another reward name or without screens
    // still lets the button ask again.
    adWatching = false;
    if (rewardName != claim_reward) return;
    if (!screens) {
        log::error("RewardedAdsManager: no UIController in the loaded scenes; claim reward not shown");
        return;
    }
    set_shown(claim.get(), false);
    set_shown(collect.get(), true);
    // The label's text is copied as it stands, with no arithmetic: a reward label reading 500 puts
    // 500 into both coin labels. A missing label is skipped by copy_text.
    const Text* reward = screens->reward_amount();
    copy_text(reward, screens->claimed_coins_5x());
    log::info("setting claimed coins");
    copy_text(reward, screens->claimed_coins());
}

void RewardedAdsManager::ClosePopup() {
    set_shown(rewardedVideoNotAvail.get(), false);
}

}  // namespace skyramp
