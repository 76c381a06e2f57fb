/*
 * Sends rewarded-video, rewarded-interstitial and banner requests to the ad singletons and shows
 * how a rewarded request ended as a colour on this object's Image. Both kinds of rewarded request
 * report through the same success method, while only the facade's video is also given the failure
 * method. The methods are registered by name in describe and keep no state of their own between
 * calls.
 */
#include "ads/rewarded_ad_test.h"

#include "ads/ads_wrapper.h"
#include "ads/rewarded_interstital_manager.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

void RewardedAdTest::describe(Describer<RewardedAdTest>& d) {
    d.operation("RewardedAdTestFunc", &RewardedAdTest::RewardedAdTestFunc)
        .operation("RewardedAdSuccessCallback", &RewardedAdTest::RewardedAdSuccessCallback)
        .operation("RewardedAdFailedCallback", &RewardedAdTest::RewardedAdFailedCallback)
        .operation("ShowBigBanner", &RewardedAdTest::ShowBigBanner)
        .operation("ShowSmartBanner", &RewardedAdTest::ShowSmartBanner)
        .operation("RewardedInterstitialAdTestFunc", &RewardedAdTest::RewardedInterstitialAdTestFunc);
}

void RewardedAdTest::RewardedAdTestFunc() {
    AdsWrapper* facade = AdsWrapper::Instance();
    if (!facade) {
        log::error("RewardedAdTest: no AdsWrapper");
        return;
    }
    // The answer may come after this object is gone, so the lambdas hold a Ref and test it before
    // the call instead of capturing a bare this.
    const Ref<RewardedAdTest> self(this);
    facade->ShowRewardedAd(
        [self] {
            if (self) self->RewardedAdSuccessCallback();
        },
        [self] {
            if (self) self->RewardedAdFailedCallback();
        });
}

void RewardedAdTest::RewardedAdSuccessCallback() {
    set_colour(0, 1, 0);
    log::info("RewardedAd Success");
}

void RewardedAdTest::RewardedAdFailedCallback() {
    set_colour(1, 0, 0);
    log::info("RewardedAd Failed");
}

void RewardedAdTest::ShowBigBanner() {
    if (AdsWrapper* facade = AdsWrapper::Instance())
        facade->ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top_right);
}

void RewardedAdTest::ShowSmartBanner() {
    if (AdsWrapper* facade = AdsWrapper::Instance())
        facade->ShowBanner(BannerSize::full_width_adaptive, BannerPosition::bottom);
}

void RewardedAdTest::RewardedInterstitialAdTestFunc() {
    const Ref<RewardedAdTest> self(this);
    if (auto* manager = RewardedInterstitalManager::Instance())
        manager->ShowRewardedInterstitialAd([self] {
            if (self) self->RewardedAdSuccessCallback();
        });
}

void RewardedAdTest::set_colour(float r, float g, float b) {
    // Alpha is taken from the current colour: set_colour(0, 1, 0) on an image with alpha 0.5 gives
    // (0, 1, 0, 0.5). Without an Image nothing is coloured, and the callbacks still log.
    if (Image* image = game_object().get_component<Image>()) image->color = Color{r, g, b, image->color.a};
}

}  // namespace skyramp
