#include "ads/ads_components.h"

#include "ads/ad_mob_manager.h"
#include "ads/ad_reward_with_plus_button.h"
#include "ads/ads_wrapper.h"
#include "ads/cp_ad_manager.h"
#include "ads/pop_ad_fail_text.h"
#include "ads/rewarded_ad_test.h"
#include "ads/rewarded_ads_manager.h"
#include "ads/rewarded_interstital_manager.h"
#include "platform/reflection.h"

namespace skyramp {

void register_ads_components(ComponentRegistry& registry) {
    if (registry.find("AdsWrapper")) return;
    registry.add<AdsWrapper>("AdsWrapper");
    registry.add<AdMobManager>("AdMobManager");
    registry.add<RewardedAdsManager>("RewardedAdsManager");
    registry.add<AdRewardWithPlusButton>("AdRewardWithPlusButton");
    registry.add<RewardedInterstitalManager>("RewardedInterstitalManager");
    registry.add<PopAdFailText>("PopAdFailText");
    registry.add<RewardedAdTest>("RewardedAdTest");
    registry.add<CPAdManager>("CPAdManager");
}

}  // namespace skyramp
