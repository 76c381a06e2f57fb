// The rewarded flows of the shipped menu and a shipped level while the ad network misbehaves: each fault
// mode through the plus button, the car video, the video revive and the claim video. No flow sticks, nothing
// is paid without an earned report, an earned report delivered twice pays once, and the requests of each
// format stay within the load back-off.
#include <gtest/gtest.h>

#include <string>

#include "ads/ad_mob_manager.h"
#include "ads/ad_reward_with_plus_button.h"
#include "ads/load_retry.h"
#include "ads/rewarded_ads_manager.h"
#include "ads/rewarded_interstital_manager.h"
#include "menu/car_selection.h"
#include "menu/menu_controllers.h"
#include "platform/ad_sdk/simulated_ad_network.h"
#include "tests/app/shipped_level.h"

namespace skyramp::testing {
namespace {

using ad_sdk::AdFault;
using ad_sdk::AdFormat;

struct FaultCase {
    const char* name;
    AdFault fault;
    bool pays;  ///< an earned report comes
};

// Without initialisation the rewarded interstitial, which needs none, still loads and pays.

const FaultCase fault_cases[] = {
    {"normal", AdFault::none, true},
    {"failing", AdFault::failing, false},
    {"init_never_completes", AdFault::init_never_completes, true},
    {"late", AdFault::late, true},
    {"twice", AdFault::twice, true},
    {"closed_before_opened", AdFault::closed_before_opened, true},
};

/// The most requests one requester makes in `seconds` of failures: the first, then one per back-off
/// delay (2 s doubling to 60 s) that fits.
int backoff_bound(double seconds) {
    int requests = 1;
    double delay = LoadRetry::first_delay;
    for (double at = delay; at <= seconds; at += delay) {
        ++requests;
        delay = std::min(delay * 2, LoadRetry::max_delay);
    }
    return requests;
}

class AdFaultFlowTest : public ShippedLevelTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    static constexpr const char* car_right = "MenuCanvas/CarSelect/Btn_Right";
    static constexpr const char* car_video = "MenuCanvas/CarSelect/WatchVideo";
    static constexpr const char* fail_panel = "LevelHUD/Level_Fail";
    static constexpr const char* revive = "LevelHUD/Level_Fail/Panel/Btn_Revive";
    static constexpr const char* revive_by_video = "LevelHUD/Level_Fail/RevivePanel/Panel/Btn_Video";
    static constexpr const char* revive_by_coins = "LevelHUD/Level_Fail/RevivePanel/Panel/Btn_Coins";
    static constexpr const char* claim_panel = "LevelHUD/Claim5x_Panel";
    static constexpr const char* claim_video = "LevelHUD/Claim5x_Panel/Panel/ClaimUI/Btn_Claim5x";
    static constexpr const char* no_thanks = "LevelHUD/Claim5x_Panel/Panel/ClaimUI/Btn_NoThanks";
    static constexpr const char* collect = "LevelHUD/Claim5x_Panel/Panel/CollectUI/Btn_Collect";

    AdFaultFlowTest() { h.ads().set_fault(GetParam().fault); }

    /// The menu of a later start of the app, with its ad objects, after the SDK had time to start and
    /// load its first ads, late or not.
    void open_menu() {
        MenuControllers::onceOpened = true;
        h.engine().store().set_int("showConsent", 1);
        ASSERT_TRUE(h.load("Menu"));
        h.advance_real(12);
    }
    /// Long enough for a rewarded video to load, play, pay and close, its reports late or not.
    void watch() { h.advance_real(20); }

    /// No show is left open: nothing on screen, no request waiting to be paid, every screen's guard down.
    void expect_nothing_stuck() {
        EXPECT_FALSE(h.ads().on_screen({800, 360}).full_screen) << "a full-screen ad stayed up";
        EXPECT_FALSE(RewardedAdsManager::adWatching) << "the claim flow still waits for its video";
        if (AdMobManager::adManager) {
            EXPECT_FALSE(AdMobManager::adManager->hasRewardHandle());
        }
        if (auto* ri = RewardedInterstitalManager::Instance()) {
            EXPECT_FALSE(ri->isShowingAd());
        }
        EXPECT_FALSE(RewardedInterstitalManager::earn.open());
    }
    [[nodiscard]] int coins() { return h.engine().store().get_int("Coins", 0); }
    [[nodiscard]] int paid(int amount) const { return GetParam().pays ? amount : 0; }
};

TEST_P(AdFaultFlowTest, MenuPlusButtonAndCarVideoPayOnlyForAnEarnedReportAndOnce) {
    ASSERT_NO_FATAL_FAILURE(open_menu());
    // The shipped menu has no plus button of its own; the component goes onto the loaded menu.
    auto& plus = h.engine().scenes().active().create("Plus").add_component<AdRewardWithPlusButton>();
    plus.ButtonClick_CashReward();
    watch();
    EXPECT_EQ(coins(), paid(AdRewardWithPlusButton::rewardCashAmmount));
    expect_nothing_stuck();

    ASSERT_TRUE(h.click("MenuCanvas/MainMenu/Btn_Play"));
    h.frames(2);
    ASSERT_TRUE(h.click(car_right));
    ASSERT_TRUE(h.click(car_video));
    watch();
    EXPECT_EQ(h.engine().store().get_int("Car2RewardedAdsWatched", 0), paid(1));
    EXPECT_FALSE(h.engine().find_component<carSelection>()->owned(1)) << "no car for one video";
    expect_nothing_stuck();
    EXPECT_TRUE(h.clickable(car_video)) << "the video button answers again";
}

TEST_P(AdFaultFlowTest, LevelVideoReviveAndClaimVideoNeverStickAndPayOnlyWhenEarned) {
    ASSERT_NO_FATAL_FAILURE(open_menu());
    ASSERT_NO_FATAL_FAILURE(start_level(3));
    GameManager::GM->callLevelFail(std::string("Crashed"));
    h.advance_game(2.1);
    ASSERT_TRUE(h.click(revive)) << "the free revive";
    GameManager::GM->callLevelFail(std::string("Crashed"));
    h.advance_game(2.1);
    ASSERT_TRUE(h.click(revive));
    ASSERT_TRUE(h.click(revive_by_video));
    watch();
    EXPECT_EQ(h.shown(fail_panel), !GetParam().pays) << "revived exactly when the video paid";
    EXPECT_EQ(GameManager::GameOver, !GetParam().pays);
    expect_nothing_stuck();
    if (!GetParam().pays) {
        h.engine().store().set_int("Coins", 300);
        ASSERT_TRUE(h.click(revive_by_coins)) << "the failure panel still answers";
        ASSERT_FALSE(h.shown(fail_panel));
        ASSERT_EQ(coins(), 0);
    }

    GameManager::GM->callLevelComplete(0);
    h.advance_real(2.1);
    ASSERT_TRUE(h.shown(claim_panel));
    watch();  // the level-complete interstitial, if one came, has closed itself
    ASSERT_TRUE(h.click(claim_video));
    watch();
    if (GetParam().pays) {
        ASSERT_TRUE(h.click(collect));
        EXPECT_EQ(coins(), 2000) << "the claim video pays 2000, once";
    } else {
        ASSERT_TRUE(h.click(no_thanks)) << "the claim panel still answers";
        EXPECT_EQ(coins(), 400) << "without a video the level pays its 400";
    }
    expect_nothing_stuck();
}

TEST_P(AdFaultFlowTest, RequestsPerFormatOverTenMinutesStayWithinTheBackOff) {
    ASSERT_NO_FATAL_FAILURE(open_menu());
    const auto before = [&](AdFormat f) { return h.ads().load_requests(f).size(); };
    const size_t start[] = {before(AdFormat::banner), before(AdFormat::interstitial),
                            before(AdFormat::rewarded), before(AdFormat::rewarded_interstitial)};
    for (int minute = 0; minute < 10; ++minute) h.advance_game(60);
    // Two banner slots (banner and large banner), one requester for each full-screen format.
    const struct {
        AdFormat format;
        int requesters;
    } rows[] = {{AdFormat::banner, 2},
                {AdFormat::interstitial, 1},
                {AdFormat::rewarded, 1},
                {AdFormat::rewarded_interstitial, 1}};
    for (const auto& row : rows) {
        const size_t made = before(row.format) - start[static_cast<int>(row.format)];
        EXPECT_LE(made, static_cast<size_t>(row.requesters * backoff_bound(600)))
            << "format " << static_cast<int>(row.format);
        // Failing loads are asked again at the longest delay, never given up for the run.
        if (GetParam().fault == AdFault::failing && row.format != AdFormat::banner) {
            EXPECT_GE(made, 600 / static_cast<size_t>(LoadRetry::max_delay))
                << "format " << static_cast<int>(row.format);
        }
    }
    expect_nothing_stuck();
}

INSTANTIATE_TEST_SUITE_P(Faults, AdFaultFlowTest, ::testing::ValuesIn(fault_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no rewarded video to be had, the rewarded interstitial serves every video: a report after its closed
// report must not reopen the show, or every later video request waits on it for the rest of the run.
class RewardedInterstitialFaultTest : public AdFaultFlowTest {};

TEST_P(RewardedInterstitialFaultTest, EachVideoOfThePlusButtonPaysOnceAndLeavesNoShowOpen) {
    auto config = h.ads().config(AdFormat::rewarded);
    config.forced_load_error = ad_sdk::LoadAdError{{ad_sdk::error_code::no_fill, "No fill."}};
    h.ads().configure(AdFormat::rewarded, config);
    ASSERT_NO_FATAL_FAILURE(open_menu());
    auto& plus = h.engine().scenes().active().create("Plus").add_component<AdRewardWithPlusButton>();
    for (int video = 1; video <= 3; ++video) {
        SCOPED_TRACE("video " + std::to_string(video));
        plus.ButtonClick_CashReward();
        watch();
        EXPECT_EQ(coins(), video * AdRewardWithPlusButton::rewardCashAmmount);
        expect_nothing_stuck();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RewardedInterstitialFaultTest,
                         ::testing::Values(fault_cases[0], fault_cases[3], fault_cases[4], fault_cases[5]),
                         [](const auto& info) { return std::string(info.param.name); });

// A video asked for in the menu whose reports come after the level has loaded still pays, once.
class LateReportTest : public AdFaultFlowTest {};

TEST_P(LateReportTest, PlusButtonVideoPaysOnceWhenItsReportsComeAfterASceneLoad) {
    ASSERT_NO_FATAL_FAILURE(open_menu());
    auto& plus = h.engine().scenes().active().create("Plus").add_component<AdRewardWithPlusButton>();
    plus.ButtonClick_CashReward();
    ASSERT_TRUE(h.load("3"));
    EXPECT_EQ(coins(), 0) << "paid before the earned report";
    watch();
    EXPECT_EQ(coins(), AdRewardWithPlusButton::rewardCashAmmount);
    expect_nothing_stuck();
}

INSTANTIATE_TEST_SUITE_P(Faults, LateReportTest, ::testing::Values(fault_cases[3], fault_cases[4]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyramp::testing
