/*
 * Follows rewards from the request, through the facade and a simulated video, to the coins,
 * labels, colours and callbacks they end in. Two small components play the level screens and the
 * menu, and open() loads them from JSON scenes over the ad objects that ready() has brought up, so
 * ready() comes first. The tests move time by hand: ten seconds cover a whole video, while shorter
 * steps look at the state while an ad is on screen or a retry is due.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "ads/ad_reward_with_plus_button.h"
#include "ads/kordo_ads_manager.h"
#include "ads/pop_ad_fail_text.h"
#include "ads/reward_screens.h"
#include "ads/rewarded_ad_test.h"
#include "ads/rewarded_ads_manager.h"
#include "tests/ads/ads_fixture.h"

namespace skyramp::testing {
namespace {

/// The level screens as the claim flow sees them.
class ScreensStandIn : public Component, public LevelRewardScreens {
public:
    // Must equal the "type" given in the level_screens JSON, which is how the scene asks for this
    // component.
    static constexpr std::string_view scene_name = "UIController";
    Ref<GameObject> claimUI, collectUI;
    Ref<Text> rewardAmount, levelCompleteCoins, levelCompleteCoinsClaim5x;
    GameObject* claim_panel() const override { return claimUI.get(); }
    GameObject* collect_panel() const override { return collectUI.get(); }
    Text* reward_amount() const override { return rewardAmount.get(); }
    Text* claimed_coins() const override { return levelCompleteCoins.get(); }
    Text* claimed_coins_5x() const override { return levelCompleteCoinsClaim5x.get(); }
    // Ties the JSON field names to the members; the scene gives object ids there, which become
    // references to the objects or their Text.
    static void describe(Describer<ScreensStandIn>& d) {
        d.field("claimUI", &ScreensStandIn::claimUI)
            .field("collectUI", &ScreensStandIn::collectUI)
            .field("rewardAmount", &ScreensStandIn::rewardAmount)
            .field("levelCompleteCoins", &ScreensStandIn::levelCompleteCoins)
            .field("levelCompleteCoinsClaim5x", &ScreensStandIn::levelCompleteCoinsClaim5x);
    }
};

/// The menu as the plus button sees it.
class MenuStandIn : public Component, public CoinBalanceLabels {
public:
    static constexpr std::string_view scene_name = "MenuControllers";
    std::vector<Ref<Text>> CoinsText;
    // Builds a new list of plain pointers on each call, in the order of CoinsText.
    std::vector<Text*> coin_labels() const override {
        std::vector<Text*> labels;
        for (const Ref<Text>& label : CoinsText) labels.push_back(label.get());
        return labels;
    }
    static void describe(Describer<MenuStandIn>& d) { d.field("CoinsText", &MenuStandIn::CoinsText); }
};

// Starts with Claim active, Collect inactive, a reward of 2000 and both coin labels at 400, so the
// swap and the copied reward each show as a change.
const char* const level_screens = R"({"objects": [
  {"id": 1, "name": "Screens", "components": [{"type": "UIController", "fields": {
     "claimUI": 2, "collectUI": 3, "rewardAmount": 4, "levelCompleteCoins": 5, "levelCompleteCoinsClaim5x": 6}}],
   "children": [
     {"id": 2, "name": "Claim"},
     {"id": 3, "name": "Collect", "active": false},
     {"id": 4, "name": "RewardAmount", "components": [{"type": "Text", "fields": {"text": "2000"}}]},
     {"id": 5, "name": "Coins", "components": [{"type": "Text", "fields": {"text": "400"}}]},
     {"id": 6, "name": "CoinsClaim5x", "components": [{"type": "Text", "fields": {"text": "400"}}]}]}]})";

// The plus button sits on the same object as the menu, and there are two labels so that updating
// just one of them would be noticed.
const char* const menu = R"({"objects": [
  {"id": 1, "name": "Menu", "components": [{"type": "MenuControllers", "fields": {"CoinsText": [2, 3]}},
                                           {"type": "AdRewardWithPlusButton"}],
   "children": [
     {"id": 2, "name": "CoinsA", "components": [{"type": "Text", "fields": {"text": "0"}}]},
     {"id": 3, "name": "CoinsB", "components": [{"type": "Text", "fields": {"text": "0"}}]}]}]})";

class RewardedFlowsTest : public AdsTest {
protected:
    RewardedFlowsTest() {
        // Registered before any test calls open(), because the JSON scenes refer to these types by
        // name.
        auto& registry = ComponentRegistry::global();
        registry.add<ScreensStandIn>();
        registry.add<MenuStandIn>();
    }
    /// Loads a scene over the kept ad objects.
    void open(const char* name, const char* json) {
        // The scene has to be in the memory source before it can be loaded by name; the frame
        // afterwards puts its objects in place for the caller's lookups.
        h.memory_scenes().put(name, json);
        h.engine().scenes().load(name);
        h.frame();
    }
    RewardedAdsManager& claim_flow() { return *RewardedAdsManager::instance; }
    RewardedInterstitalManager& rewarded_interstitial() { return *RewardedInterstitalManager::Instance(); }
};

// [RewardedAdsManager] The claim-5x video: one request until it ends, then the collect control.
TEST_F(RewardedFlowsTest, ClaimVideoSwapsClaimForCollectAndWritesTheRewardIntoBothLabels) {
    ready();
    open("Level", level_screens);
    claim_flow().WatchRewardedAd();
    // Comes while the first video is still being watched, so adWatching has to turn it away; the
    // routing line is then logged once and not twice.
    claim_flow().WatchRewardedAd();
    EXPECT_EQ(logged(" IF+++ ShowRewardedAd of AdsWrapper Working"), 1u) << "the second press does nothing";
    EXPECT_TRUE(RewardedAdsManager::adWatching);

    h.advance_real(10);
    EXPECT_FALSE(RewardedAdsManager::adWatching);
    EXPECT_FALSE(h.shown("Screens/Claim"));
    EXPECT_TRUE(h.shown("Screens/Collect"));
    // 2000 is the text of the RewardAmount label; it replaces the 400 that both labels started
    // with.
    EXPECT_EQ(h.text("Screens/Coins"), "2000");
    EXPECT_EQ(h.text("Screens/CoinsClaim5x"), "2000");
    EXPECT_EQ(logged("setting claimed coins"), 1u);
    EXPECT_EQ(claim_flow().collect.get(), h.find("Screens/Collect"));
}

TEST_F(RewardedFlowsTest, UnavailableClaimVideoLetsTheButtonAskAgain) {
    fail_loads(AdFormat::rewarded);
    fail_loads(AdFormat::rewarded_interstitial);
    ready();
    claim_flow().WatchRewardedAd();
    // No frame has run since the press, so the failure has to clear adWatching within the call
    // itself.
    EXPECT_FALSE(RewardedAdsManager::adWatching);
    EXPECT_EQ(logged(std::string(KordoAdsManager::TAG) + "HideLargeBanner Called"), 1u)
        << "the claim's failure takes the large banner down";
    claim_flow().WatchRewardedAd();
    // Two lines mean that the second press got through to the facade again.
    EXPECT_EQ(logged(" ELSE +++ ShowRewardedAd of AdsWrapper Working"), 2u);
}

TEST_F(RewardedFlowsTest, LaterRewardedAdsManagerRemovesItself) {
    ready();
    RewardedAdsManager* first = &claim_flow();
    open("Other", R"({"objects": [{"name": "Copy", "components": [{"type": "RewardedAdsManager"}]}]})");
    // One more frame, so that the copy is gone before the components are counted.
    h.frame();
    EXPECT_EQ(RewardedAdsManager::instance.get(), first);
    EXPECT_EQ(h.engine().find_components<RewardedAdsManager>().size(), 1u);
}

// [AdRewardWithPlusButton] 400 coins per video, shown in the menu's coin labels.
TEST_F(RewardedFlowsTest, PlusButtonPaysFourHundredCoinsPerVideoAndShowsTheBalance) {
    ready();
    open("Menu", menu);
    auto* button = h.find("Menu")->get_component<AdRewardWithPlusButton>();
    // The second video tells adding from overwriting: the balance has to read 400 and then 800.
    for (int video = 1; video <= 2; ++video) {
        SCOPED_TRACE("video " + std::to_string(video));
        button->ButtonClick_CashReward();
        h.advance_real(10);
        // The default of -1 keeps an unwritten key from passing as a balance.
        EXPECT_EQ(h.engine().store().get_int("Coins", -1), 400 * video);
        EXPECT_EQ(h.text("Menu/CoinsA"), std::to_string(400 * video));
        EXPECT_EQ(h.text("Menu/CoinsB"), std::to_string(400 * video));
    }
}

// [AdRewardWithPlusButton] A balance near the top fills up to it and never wraps to a debt.
TEST_F(RewardedFlowsTest, PlusButtonCreditStopsAtTheTopOfTheBalance) {
    ready();
    open("Menu", menu);
    // This is 47 below the largest 32-bit int, so a full credit of 400 would overflow. The balance
    // has to stop at 2147483647.
    h.engine().store().set_int("Coins", 2147483600);
    h.find("Menu")->get_component<AdRewardWithPlusButton>()->ButtonClick_CashReward();
    h.advance_real(10);
    EXPECT_EQ(h.engine().store().get_int("Coins"), 2147483647);
    EXPECT_EQ(h.text("Menu/CoinsA"), "2147483647");
}

// [RewardedInterstitalManager] The ad on screen keeps its reports until it closes, the next one loads
// beside it, and the reward is paid once, on the main thread, in the frame after the earned report.
TEST_F(RewardedFlowsTest, RewardedInterstitialPaysOnceAndLoadsTheNextIntoASecondSlot) {
    // With no rewarded video to offer, the facade passes the request on to the rewarded
    // interstitial.
    fail_loads(AdFormat::rewarded);
    ready();
    ASSERT_TRUE(rewarded_interstitial().hasAd());
    // One entry per payment: the size counts the payouts and the entry tells which thread made it.
    std::vector<std::thread::id> payouts;
    facade().ShowRewardedAd([&] { payouts.push_back(std::this_thread::get_id()); });
    EXPECT_TRUE(rewarded_interstitial().isShowingAd());
    EXPECT_EQ(loads(AdFormat::rewarded_interstitial), 2u) << "the next one is asked for at the show";

    expect_paid_in_the_frame_after_the_report([&] { return payouts.size(); });
    // Lets the ad close, and gives a wrong second payment time to appear.
    h.advance_real(3);
    ASSERT_EQ(payouts.size(), 1u);
    EXPECT_EQ(payouts[0], std::this_thread::get_id());
    EXPECT_EQ(logged("Closed rewarded ad"), 1u);
    EXPECT_FALSE(rewarded_interstitial().isShowingAd());

    EXPECT_EQ(loads(AdFormat::rewarded_interstitial), 2u) << "closing keeps the ad loaded beside it";
    rewarded_interstitial().CheckIFAdISAVAILABLE();
    EXPECT_EQ(logged("Ads Availablility : True"), 1u);
    // Covers both requests, the one at start-up and the one made at the show.
    for (const auto& load : h.ads().load_requests(AdFormat::rewarded_interstitial))
        EXPECT_THAT(load.keywords, ::testing::ElementsAre("corvane-admob-sample"));
}

TEST_F(RewardedFlowsTest, RequestWhileARewardedInterstitialIsOnScreenTakesOverItsReward) {
    fail_loads(AdFormat::rewarded);
    ready();
    int first_paid = 0, first_failed = 0, second_paid = 0;
    facade().ShowRewardedAd([&] { ++first_paid; }, [&] { ++first_failed; });
    // Long enough for the next ad to load, but the first is still on screen and has not paid.
    h.advance_real(1);
    ASSERT_TRUE(rewarded_interstitial().hasAd()) << "the next one has loaded";
    // Goes to the manager directly. With an ad already on screen the call only swaps the
    // callbacks, so the reward of the running ad goes to the new caller.
    rewarded_interstitial().ShowRewardedInterstitialAd([&] { ++second_paid; });
    EXPECT_EQ(logged("IsAdAvailable: True"), 1u);
    EXPECT_EQ(logged("Functions Registered"), 1u) << "nothing else is shown";
    h.advance_real(10);
    EXPECT_EQ(second_paid, 1);
    EXPECT_EQ(first_paid, 0);
    // The caller that was replaced is told that its request failed, so it is not left waiting for
    // an answer.
    EXPECT_EQ(first_failed, 1);
}

TEST_F(RewardedFlowsTest, RewardedInterstitialThatFailedToLoadIsNotShownAndIsAskedAgainLater) {
    fail_loads(AdFormat::rewarded_interstitial);
    ready();
    // Neither request starts a load of its own, so the count below is still the single one from
    // start-up.
    for (int request = 0; request < 2; ++request) rewarded_interstitial().ShowRewardedInterstitialAd([] {});
    EXPECT_EQ(logged("SHOW UI(POPUP) OF VIDEO NOT AVAILABLE"), 2u);
    EXPECT_FALSE(RewardedInterstitalManager::earn.open());
    EXPECT_EQ(loads(AdFormat::rewarded_interstitial), 1u);
    // Retries come with time and not with requests: the second load has been made 2.5 s from here,
    // and the third 4.5 s after that.
    h.advance_real(2.5);
    EXPECT_EQ(loads(AdFormat::rewarded_interstitial), 2u);
    h.advance_real(4.5);
    EXPECT_EQ(loads(AdFormat::rewarded_interstitial), 3u);
}

// [PopAdFailText] Hides itself 2 s of real time after each show, paused game or not.
TEST_F(RewardedFlowsTest, FailTextHidesItselfTwoSecondsAfterEachShow) {
    ASSERT_TRUE(h.load_json("Pop", R"({"objects": [{"name": "Pop", "active": false, "components": [
        {"type": "Text", "fields": {"text": "Video not available"}}, {"type": "PopAdFailText"}]}]})"));
    // Stops game time, so the text can hide itself only if it counts real time.
    h.engine().time().set_time_scale(0);
    GameObject* pop = h.find("Pop");
    pop->set_active(true);
    EXPECT_EQ(logged("Video not available"), 1u);
    h.advance_real(1.5);
    // Shown at 0 s and again at 1.5 s, the text must still be up at 3.0 s and gone at 3.6 s. If
    // the first show's timer kept running, it would hide the text at 2.0 s.
    pop->set_active(false);
    pop->set_active(true);
    h.advance_real(1.5);
    EXPECT_TRUE(pop->shown()) << "showing again starts the 2 s afresh";
    h.advance_real(0.6);
    EXPECT_FALSE(pop->shown());
}

// [RewardedAdTest] The test button's image turns green when paid, red when no video can come.
class RewardedTestButtonTest : public RewardedFlowsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RewardedTestButtonTest, ShowsTheOutcomeInItsColour) {
    const bool video = GetParam();
    // Both formats have to fail, as the facade would otherwise fall back on the rewarded
    // interstitial and the button would be paid.
    if (!video) {
        fail_loads(AdFormat::rewarded);
        fail_loads(AdFormat::rewarded_interstitial);
    }
    ready();
    open("Buttons",
         R"({"objects": [{"name": "Test", "components": [{"type": "Image"}, {"type": "RewardedAdTest"}]}]})");
    h.find("Test")->get_component<RewardedAdTest>()->RewardedAdTestFunc();
    h.advance_real(10);
    // The parentheses around each Color keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ(h.find("Test")->get_component<Image>()->color,
              video ? (Color{0, 1, 0, 1}) : (Color{1, 0, 0, 1}));
    EXPECT_EQ(logged(video ? "RewardedAd Success" : "RewardedAd Failed"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RewardedTestButtonTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "paid" : "failed"); });

}  // namespace
}  // namespace skyramp::testing
