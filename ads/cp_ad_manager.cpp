/*
 * Puts house ads on screen by copying a randomly drawn picture onto an ad object and then
 * activating that object. The banner, big banner and interstitial share show_random_picture, which
 * checks and fills the ad, and set_shown, which switches it. The interstitial also takes the
 * facade's banner down and stops game time, so ShowInterstitialCP and HideInterstitialCP work as a
 * pair: isInterstitialShowing guards both, and time_scale_found_ carries the old scale from one to
 * the other.
 */
#include "ads/cp_ad_manager.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "ads/ads_wrapper.h"
#include "ads/web_address.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"

namespace skyramp {

namespace {

/// The sprite, colour and title of `picture` on the picture element `slot`.
void put_picture(const Image& picture, GameObject& slot) {
    if (Image* image = slot.get_component<Image>()) {
        image->sprite = picture.sprite;
        image->color = picture.color;
    }
    // The title is copied only when both objects have a "Label" child with a Text; otherwise the
    // slot keeps the title it had.
    const GameObject* title = picture.game_object().find_child("Label");
    const Text* title_text = title ? title->get_component<Text>() : nullptr;
    GameObject* label = slot.find_child("Label");
    Text* label_text = label ? label->get_component<Text>() : nullptr;
    if (title_text && label_text) label_text->text = title_text->text;
}

}  // namespace

Ref<CPAdManager> CPAdManager::instance;

void CPAdManager::describe(Describer<CPAdManager>& d) {
    d.field("InterstitialCPImage", &CPAdManager::InterstitialCPImage)
        .field("BannerCPImage", &CPAdManager::BannerCPImage)
        .field("BigBannerCPImage", &CPAdManager::BigBannerCPImage)
        .field("InterstitialCP", &CPAdManager::InterstitialCP)
        .field("BannerCP", &CPAdManager::BannerCP)
        .field("BigBannerCP", &CPAdManager::BigBannerCP)
        .field("link", &CPAdManager::link)
        .field("toMM", &CPAdManager::toMM)
        .field("isAppOpen", &CPAdManager::isAppOpen)
        .field("isPaused", &CPAdManager::isPaused)
        .operation("ShowBannerCP", &CPAdManager::ShowBannerCP)
        .operation("HideBannerCP", &CPAdManager::HideBannerCP)
        .operation("ShowBigBannerCP", &CPAdManager::ShowBigBannerCP)
        .operation("HideBigBannerCP", &CPAdManager::HideBigBannerCP)
        .operation("ShowInterstitialCP", &CPAdManager::ShowInterstitialCP)
        .operation("HideInterstitialCP", &CPAdManager::HideInterstitialCP)
        .operation("OpenLink", &CPAdManager::OpenLink)
        .static_field("instance", &CPAdManager::instance);
}

void CPAdManager::awake() {
    // A later copy destroys its own object and returns before touching `instance`, so the first
    // manager stays registered.
    if (instance && instance.get() != this) {
        engine().destroy(game_object());
        return;
    }
    instance = this;
    engine().scenes().keep_across_loads(game_object());
}

// The ad is changed only after every check has passed, so on false it still carries its earlier
// picture.
bool CPAdManager::show_random_picture(const std::vector<Ref<Image>>& pictures, int& index, GameObject* ad,
                                      size_t child, const char* what) {
    if (pictures.empty()) {
        log::error(std::string("CPAdManager: ") + what + " has no pictures; house ad skipped");
        return false;
    }
    // `child` counts from 0, so the interstitial's 1 needs two children: with one child, 1 <= 1
    // holds and the ad is skipped.
    if (!ad || ad->children().size() <= child) {
        log::error(std::string("CPAdManager: ") + what + " has no picture element; house ad skipped");
        return false;
    }
    index = static_cast<int>(engine().random().index(pictures.size()));
    const Image* picture = pictures[static_cast<size_t>(index)].get();
    // A list entry can be an empty reference. `index` is already written by then, so the log line
    // names the entry to repair in the scene.
    if (!picture) {
        log::error(std::string("CPAdManager: ") + what + " picture " + std::to_string(index) +
                   " is missing; house ad skipped");
        return false;
    }
    put_picture(*picture, *ad->children()[child]);
    return true;
}

void CPAdManager::set_shown(GameObject* ad, bool shown, const char* what) {
    if (ad)
        ad->set_active(shown);
    else
        log::error(std::string("CPAdManager: ") + what + " is not set");
}

void CPAdManager::ShowBannerCP() {
    // The picture goes on before the object is activated; when none can be given, the banner's
    // visibility stays as it was.
    if (!show_random_picture(BannerCPImage, RandomBannerNo, BannerCP.get(), 0, "BannerCPImage")) return;
    set_shown(BannerCP.get(), true, "BannerCP");
    log::info("BannerCp");
}

void CPAdManager::HideBannerCP() {
    set_shown(BannerCP.get(), false, "BannerCP");
    log::info("hideBannerCp");
}

void CPAdManager::ShowBigBannerCP() {
    if (!show_random_picture(BigBannerCPImage, RandomBigBannerNo, BigBannerCP.get(), 0, "BigBannerCPImage"))
        return;
    set_shown(BigBannerCP.get(), true, "BigBannerCP");
    log::info("bigbannerCp");
}

void CPAdManager::HideBigBannerCP() {
    set_shown(BigBannerCP.get(), false, "BigBannerCP");
    log::info("hidebigBannerCp");
}

void CPAdManager::ShowInterstitialCP() {
    // A second open would take the paused time scale for the one to restore.
    if (isInterstitialShowing) return;
    // The picture first: without one the banner stays where it is.
    if (!show_random_picture(InterstitialCPImage, RandomInterstitialNo, InterstitialCP.get(), 1,
                             "InterstitialCPImage"))
        return;
    // HideCurrentBanner remembers what it takes down, which is what ShowPreviousCurrentBanner
    // works from when the interstitial closes.
    if (AdsWrapper* facade = AdsWrapper::Instance())
        facade->HideCurrentBanner();
    else
        log::error("CPAdManager: no AdsWrapper; the banner stays under the house interstitial");
    set_shown(InterstitialCP.get(), true, "InterstitialCP");
    // The scale must be read before it is set to 0. A game running at 0.5 stores 0.5, stands at 0
    // while the ad is open and returns to 0.5 on closing.
    time_scale_found_ = engine().time().time_scale();
    engine().time().set_time_scale(0);
    log::info("interstitialCp");
    isInterstitialShowing = true;
}

void CPAdManager::HideInterstitialCP() {
    // Without an open interstitial there is nothing to restore: going on would write a stale
    // time_scale_found_, 1 at first, over the game's current scale.
    if (!isInterstitialShowing) return;
    set_shown(InterstitialCP.get(), false, "InterstitialCP");
    if (!isPaused) engine().time().set_time_scale(time_scale_found_);
    if (AdsWrapper* facade = AdsWrapper::Instance()) facade->ShowPreviousCurrentBanner();
    isAppOpen = false;
    log::info("HideinterstitialCp");
    isInterstitialShowing = false;
}

void CPAdManager::OpenLink() {
    // `link` is a public field that can change at run time, so it is checked at each call, before
    // the platform sees it.
    if (!is_web_address(link)) {
        log::error("CPAdManager: refused to open '" + link + "': only http and https addresses");
        return;
    }
    // The platform may leave this function empty, and calling an empty std::function throws.
    const auto& open_url = engine().device().open_url;
    if (open_url)
        open_url(link);
    else
        log::error("CPAdManager: the platform cannot open '" + link + "'");
}

}  // namespace skyramp
