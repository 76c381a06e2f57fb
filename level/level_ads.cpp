/*
 * Forwards the level screens' banner and interstitial requests to the ad facade, with the level's
 * banner sizes and positions fixed here. The functions share one guard that fetches the facade
 * again on each call, so a request made without one is dropped silently.
 */
#include "level/level_ads.h"

#include "ads/ads_wrapper.h"

namespace skyramp::level_ads {

namespace {

template <class Call>
void with_facade(Call call) {
    if (AdsWrapper* facade = AdsWrapper::Instance()) call(*facade);
}

}  // namespace

void hide_all_banners() {
    with_facade([](AdsWrapper& ads) { ads.HideAllBanner(); });
}

void hide_banner() {
    with_facade([](AdsWrapper& ads) { ads.HideBanner(); });
}

void hide_big_banner() {
    with_facade([](AdsWrapper& ads) { ads.HideBigBanner(); });
}

void show_top_banner() {
    with_facade([](AdsWrapper& ads) { ads.ShowBanner(BannerSize::smart_banner, BannerPosition::top); });
}

void show_big_banner() {
    with_facade(
        [](AdsWrapper& ads) { ads.ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top_right); });
}

void show_interstitial() {
    with_facade([](AdsWrapper& ads) { ads.ShowInterstitial(); });
}

}  // namespace skyramp::level_ads
