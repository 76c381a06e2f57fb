/*
 * Sends each ad request of the menus through with_facade, which looks up AdsWrapper anew for every
 * call. Callers need no check of their own, and a missing facade costs them an error line but does
 * not interrupt a screen change.
 */
#include "menu/menu_ads.h"

#include <string>

#include "ads/ads_wrapper.h"
#include "platform/store/log.h"

namespace skyramp::menu_ads {

namespace {

// The request runs before this function returns, so a lambda passed in need not outlive the call.
// `what` serves only the error line and should match the facade method called.
template <class Request>
void with_facade(const char* what, Request request) {
    if (AdsWrapper* facade = AdsWrapper::Instance())
        request(*facade);
    else
        log::error(std::string("menu: no AdsWrapper; ") + what + " skipped");
}

}  // namespace

void hide_banner() {
    with_facade("HideBanner", [](AdsWrapper& a) { a.HideBanner(); });
}

void hide_big_banner() {
    with_facade("HideBigBanner", [](AdsWrapper& a) { a.HideBigBanner(); });
}

void hide_all_banners() {
    with_facade("HideAllBanner", [](AdsWrapper& a) { a.HideAllBanner(); });
}

void show_top_banner() {
    with_facade("ShowBanner",
                [](AdsWrapper& a) { a.ShowBanner(BannerSize::smart_banner, BannerPosition::top); });
}

void show_big_banner() {
    with_facade("ShowBigBanner", [](AdsWrapper& a) {
        a.ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top_right);
    });
}

void show_interstitial() {
    with_facade("ShowInterstitial", [](AdsWrapper& a) { a.ShowInterstitial(); });
}

void take_down_banner() {
    with_facade("HideCurrentBanner", [](AdsWrapper& a) { a.HideCurrentBanner(); });
}

void bring_back_banner() {
    with_facade("ShowPreviousCurrentBanner", [](AdsWrapper& a) { a.ShowPreviousCurrentBanner(); });
}

}  // namespace skyramp::menu_ads
