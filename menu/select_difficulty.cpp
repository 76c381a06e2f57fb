/*
 * Records the chosen mode, then either shows a pop-up or starts two sequences side by side. One
 * swaps the mode panel for the levels panel while the other holds the loading overlay and runs the
 * ads; nothing but their delays keeps them in step.
 */
#include "menu/select_difficulty.h"

#include "ads/ads_wrapper.h"
#include "level/game_manager.h"
#include "menu/menu_ads.h"
#include "menu/scene_refs.h"
#include "menu/stored_values.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace skyramp {

namespace {

constexpr double panel_swap_seconds = 0.5;
constexpr double interstitial_after_seconds = 0.3;
constexpr double overlay_hold_seconds = 3.0;

}  // namespace

void Select_Difficulty::describe(Describer<Select_Difficulty>& d) {
    d.field("levelSelection", &Select_Difficulty::levelSelection)
        .field("loading", &Select_Difficulty::loading)
        .field("selectDifficulty", &Select_Difficulty::selectDifficulty)
        .field("popup", &Select_Difficulty::popup)
        .operation("expertMode", &Select_Difficulty::expertMode);
}

void Select_Difficulty::expertMode(bool condition) {
    GameManager::isExpertMode = condition;
    // Easy never reaches the store check, since the && stops at a false condition.
    if (condition && !stored::expert_open(engine().store())) {
        set_shown(popup, true);
        return;
    }
    start_sequence(loading1_ad(), "loading1Ad");
    start_sequence(wait(), "_wait");
}

Sequence Select_Difficulty::wait() {
    set_shown(selectDifficulty, false);
    // The levels panel appears after 0.5 s, while the overlay stays for 0.3 + 3.0 = 3.3 s, so the
    // swap ends before the overlay goes.
    co_await wait_game(panel_swap_seconds);
    set_shown(levelSelection, true);
}

Sequence Select_Difficulty::loading1_ad() {
    set_shown(loading, true);
    menu_ads::hide_all_banners();
    menu_ads::show_big_banner();
    co_await wait_game(interstitial_after_seconds);
    // Chosen before the interstitial is asked for, and set back to Admob once the hold is over.
    AdsWrapper::whichAd = AdPriority::Corvane;
    menu_ads::show_interstitial();
    co_await wait_game(overlay_hold_seconds);
    set_shown(loading, false);
    menu_ads::hide_all_banners();
    menu_ads::show_top_banner();
    AdsWrapper::whichAd = AdPriority::Admob;
}

}  // namespace skyramp
