/*
 * Adds a fixed sum to the saved coins when a rewarded video pays out and refreshes the menu's
 * labels. The button passes the payment to AdsWrapper as the reward callback, while
 * CallBack_RewardPlusButtonAd makes the same payment directly.
 */
#include "ads/ad_reward_with_plus_button.h"

#include <cstdint>
#include <string>

#include "ads/ads_wrapper.h"
#include "ads/reward_screens.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"
#include "platform/ui/ui_elements.h"
#include "progress/player_progress.h"

namespace skyramp {

namespace {

// A balance of 100 becomes 500, and each label then reads "500". The store is written before the
// menu is looked up, so without a menu only the labels are skipped.
void pay_cash_reward(Engine& engine) {
    const std::int32_t balance =
        progress::add_coins(engine.store(), AdRewardWithPlusButton::rewardCashAmmount);
    auto* menu = engine.find_component<CoinBalanceLabels>();
    if (!menu) return;
    for (Text* label : menu->coin_labels()) label->text = std::to_string(balance);
}

}  // namespace

void AdRewardWithPlusButton::describe(Describer<AdRewardWithPlusButton>& d) {
    d.operation("ButtonClick_CashReward", &AdRewardWithPlusButton::ButtonClick_CashReward)
        .operation("CallBack_RewardPlusButtonAd", &AdRewardWithPlusButton::CallBack_RewardPlusButtonAd);
}

void AdRewardWithPlusButton::ButtonClick_CashReward() {
    AdsWrapper* facade = AdsWrapper::Instance();
    if (!facade) {
        log::error("AdRewardWithPlusButton: no AdsWrapper; coin video not asked for");
        return;
    }
    // The coins are paid even if the button is gone by the time the video pays out.
    facade->ShowRewardedAd([e = &engine()] { pay_cash_reward(*e); });
}

void AdRewardWithPlusButton::CallBack_RewardPlusButtonAd() {
    pay_cash_reward(engine());
}

}  // namespace skyramp
