/*
 * Adds the advertising component types to the registry, taking the presence of AdsWrapper as proof
 * that the whole set is there; registering AdsWrapper elsewhere first would therefore keep the
 * others out.
 */
#include "ads/ads_components.h"

#include "ads/ad_mob_manager.h"
#include "ads/ad_reward_with_plus_button.h"
#include "ads/ads_wrapper.h"
#include "ads/cp_ad_manager.h"
#include "ads/pop_ad_fail_text.h"
#include "ads/rewarded_ad_test.h"
#include "ads/rewarded_ads_manager.h"
#include "ads/rewarded_interstital_manager.h"
#include "platform/core/reflection.h"

namespace skyramp {

void register_ads_components(ComponentRegistry& registry) {
    if (registry.has<AdsWrapper>()) return;
    registry.add<AdsWrapper>();
    registry.add<AdMobManager>();
    registry.add<RewardedAdsManager>();
    registry.add<AdRewardWithPlusButton>();
    registry.add<RewardedInterstitalManager>();
    registry.add<PopAdFailText>();
    registry.add<RewardedAdTest>();
    registry.add<CPAdManager>();
}

}  // namespace skyramp
