/*
 * Drives the ad manager, mostly through its facade, against a simulated ad network and checks what
 * game code and the player would notice: payouts, banners, log lines and load requests. A test
 * first sets up faults, latency or reachability, then loads a scene, makes its calls and advances
 * the clock so that the network's reports can arrive. Counts of load requests and log lines are
 * the main evidence, so many tests note a count beforehand and compare the difference.
 * Initialisation, rewarded videos, back-off, banners, interstitials and the offline house ads are
 * covered in turn.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ads/kordo_ads_manager.h"
#include "tests/ads/ads_fixture.h"

namespace skyramp::testing {
namespace {

using AdMobManagerTest = AdsTest;

// [AdMobManager] Before the SDK reports ready, each operation writes its own line and asks nothing of it.
TEST_F(AdMobManagerTest, OperationsBeforeInitialisationLogTheirLineAndAskNothing) {
    // Keeps initialisation from completing while the test runs, so that each row meets the manager
    // in its not-ready state.
    h.ads().set_initialization_latency(1000);
    ASSERT_TRUE(h.load("AdsTest"));
    h.frame();
    // Each text is matched against the log, so its spelling has to follow the manager's own line,
    // odd or not.
    const struct {
        const char* text;
        std::function<void(AdMobManager&)> call;
    } rows[] = {
        {"RewardedLoad! AdMob is Not Initialized yet.", [](AdMobManager& m) { m.LoadRewardedAd(); }},
        {"InterstitialLoad! AdMob is Not Initialized yet.", [](AdMobManager& m) { m.LoadInterstitialAd(); }},
        {"InterstitialShow! AdMob is Not Initialized yet.", [](AdMobManager& m) { m.ShowInterstitialAd(); }},
        {"isInterstitialAvailable! AdMob is Not Initialized yet.",
         [](AdMobManager& m) { EXPECT_FALSE(m.isInterstitialAdAvailable()); }},
        {"BannerLoad! AdMob is Not Initialized yet.",
         [](AdMobManager& m) { m.LoadBannerAd(BannerSize::banner, BannerPosition::top); }},
        {"BannerShow! AdMob is Not Initialized yet.",
         [](AdMobManager& m) { m.ShowBannerAd(BannerSize::banner, BannerPosition::top); }},
        {"LargeBannerLoad! AdMob is Not Initialized yet.",
         [](AdMobManager& m) { m.LoadLargeBannerAd(BannerSize::medium_rectangle, BannerPosition::top); }},
        {"LargeBannerShow! AdMob is Not Initialized yet.",
         [](AdMobManager& m) { m.ShowLargeBannerAd(BannerSize::medium_rectangle, BannerPosition::top); }},
        {"RewardedShow! AdMob is Not Initialized yet.", [](AdMobManager& m) { m.ShowRewardedAd([] {}); }},
        {"RewaredAvailable! AdMob is Not Initialized yet.",
         [](AdMobManager& m) { EXPECT_FALSE(m.isRewardedAdAvailable()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Cleared per row, so the count below belongs to this call alone.
        h.log().lines.clear();
        row.call(network());
        EXPECT_EQ(logged(network_line(row.text)), 1u);
    }
    // A request that had been put off rather than refused would get time to come out here, before
    // the counts are taken.
    h.advance_real(1);
    for (auto format : {AdFormat::banner, AdFormat::interstitial, AdFormat::rewarded})
        EXPECT_EQ(loads(format), 0u);
    EXPECT_THAT(screen().banners, ::testing::IsEmpty());
}

// Being offline is not enough for a house banner: before initialisation the request ends at the
// log line. The interstitial in the next test behaves differently and does fall back to its house
// version.
TEST_F(AdMobManagerTest, BannerBeforeInitialisationShowsNoHouseBannerEvenOffline) {
    h.ads().set_initialization_latency(1000);
    go_offline();
    ASSERT_TRUE(h.load("AdsTest"));
    facade().ShowBanner(BannerSize::smart_banner, BannerPosition::top);
    h.advance_real(1);
    EXPECT_EQ(logged(network_line("BannerShow! AdMob is Not Initialized yet.")), 1u);
    EXPECT_FALSE(h.shown("HouseAds/BannerCP"));
}

class EarlyInterstitialTest : public AdsTest, public ::testing::WithParamInterface<bool> {};

// The parameter is true for offline. The availability check logs its line in both cases; only the
// house interstitial depends on the network being gone.
TEST_P(EarlyInterstitialTest, InterstitialBeforeInitialisationIsTheHouseOneOnlyOffline) {
    const bool offline = GetParam();
    h.ads().set_initialization_latency(1000);
    if (offline) go_offline();
    ASSERT_TRUE(h.load("AdsTest"));
    facade().ShowInterstitial();
    h.frame();
    EXPECT_EQ(logged(network_line("isInterstitialAvailable! AdMob is Not Initialized yet.")), 1u);
    EXPECT_EQ(h.shown("HouseAds/InterstitialCP"), offline);
    // The house interstitial is an object of the scene, so the simulated network reports nothing
    // full-screen even when it is shown.
    EXPECT_FALSE(screen().full_screen);
}

INSTANTIATE_TEST_SUITE_P(Reachability, EarlyInterstitialTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "offline" : "online"); });

// [AdMobManager] The reward reaches game code on the main thread, in the frame after the SDK's earned
// report, once; the handle is empty afterwards and the next video is asked for.
TEST_F(AdMobManagerTest, RewardCallbackRunsOnceOnTheMainThreadInTheFrameAfterTheEarnedReport) {
    ready();
    // Taken after ready(), so loads made during start-up are left out and the final check sees
    // only the request that follows the video.
    const size_t loads_before = loads(AdFormat::rewarded);
    // Thread ids are collected instead of a plain count, so one list proves both how often the
    // callback ran and on which thread.
    std::vector<std::thread::id> payouts;
    facade().ShowRewardedAd([&] { payouts.push_back(std::this_thread::get_id()); });
    EXPECT_TRUE(network().hasRewardHandle());

    expect_paid_in_the_frame_after_the_report([&] { return payouts.size(); });
    // Extra time after the payout, in which a second one would show up in the list.
    h.advance_real(3);
    ASSERT_EQ(payouts.size(), 1u);
    EXPECT_EQ(payouts[0], std::this_thread::get_id());
    EXPECT_EQ(logged(network_line("Giving Reward")), 1u);
    EXPECT_FALSE(network().hasRewardHandle()) << "a stray earned report finds nothing to pay";
    EXPECT_EQ(loads(AdFormat::rewarded), loads_before + 1);
}

TEST_F(AdMobManagerTest, RewardedVideoClosedBeforeItPaysFailsTheRequestOnceAndLoadsTheNext) {
    ready();
    int paid = 0, failed = 0;
    facade().ShowRewardedAd([&] { ++paid; }, [&] { ++failed; });
    // One second is enough for the video to be on screen but not for it to earn its reward.
    h.advance_real(1);
    // Counted while the video is up, so the one extra request can only come from its closing.
    const size_t loads_before = loads(AdFormat::rewarded);
    ASSERT_TRUE(h.ads().close_current());
    // Leaves room for a late payout or a second failure call, either of which would break the
    // counts below.
    h.advance_real(10);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(loads(AdFormat::rewarded), loads_before + 1);
}

TEST_F(AdMobManagerTest, RewardedVideoThatFailsToShowFailsTheRequest) {
    ready();
    // The load still succeeds and only the show fails, so the request gets past the availability
    // check before it is turned down.
    configure(AdFormat::rewarded, [](ad_sdk::FormatConfig& c) { c.fail_show = true; });
    int paid = 0, failed = 0;
    facade().ShowRewardedAd([&] { ++paid; }, [&] { ++failed; });
    h.advance_real(10);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(logged("HandleRewardedAdFailedToShow"), 1u);
    EXPECT_EQ(logged("rewarded ad not available, show UI accordingly"), 1u);
}

TEST_F(AdMobManagerTest, RewardedRequestWithNoVideoReadyKeepsThePreviousHandleAndAsksForOne) {
    ready();
    // Uses up the loaded video and leaves its reward handle waiting, which is the state the second
    // request has to preserve.
    facade().ShowRewardedAd([] {});
    ASSERT_TRUE(network().hasRewardHandle());
    const size_t loads_before = loads(AdFormat::rewarded);
    // Goes straight to the manager. With no video ready the new callback must not replace the
    // waiting one; if it ever ran, FAIL() would report it.
    network().ShowRewardedAd([] { FAIL() << "nothing was shown for this request"; });
    EXPECT_EQ(logged("rewarded ad not available, show UI accordingly"), 1u);
    EXPECT_TRUE(network().hasRewardHandle());
    // The replacement video is asked for by the next frame, without a back-off delay.
    h.frame();
    EXPECT_EQ(loads(AdFormat::rewarded), loads_before + 1);
}

// [AdMobManager] A failed load clears its flag and is asked again after 2 s, doubling up to 60 s.
class LoadBackoffTest : public AdsTest, public ::testing::WithParamInterface<AdFormat> {};

TEST_P(LoadBackoffTest, FailedLoadIsAskedAgainAfterADoublingBackOffUntilItFills) {
    const AdFormat format = GetParam();
    fail_loads(format);
    ASSERT_TRUE(h.load("AdsTest"));
    const double latency = h.ads().config(format).load_latency;
    const double frame = h.options().frame_seconds;
    std::vector<double> asked_at;
    // Steps one frame at a time and notes the time whenever the request count changes, so each
    // entry is exact to a frame. Eight requests give the seven gaps compared below.
    for (size_t seen = 0; asked_at.size() < 8;) {
        h.frame();
        if (loads(format) == seen) continue;
        seen = loads(format);
        asked_at.push_back(h.engine().time().real_time());
    }
    // Delays in seconds, counted from the failure report and not from the request: the third gap
    // is the load latency plus 8 s. Doubling 32 would give 64, which the limit cuts to 60.
    const double backoff[] = {2, 4, 8, 16, 32, 60, 60};
    for (size_t i = 0; i + 1 < asked_at.size(); ++i) {
        SCOPED_TRACE("retry " + std::to_string(i + 1));
        const double gap = asked_at[i + 1] - asked_at[i];
        // Requests are only seen on frame boundaries, so a gap may be a frame off either way; 1e-6
        // absorbs rounding in the sums.
        EXPECT_GE(gap, latency + backoff[i] - frame - 1e-6);
        // The report comes on the first frame past its latency; the back-off itself ends on its frame.
        EXPECT_LE(gap, latency + backoff[i] + frame + 1e-6);
    }
    // By now the eighth request has failed and the ninth is still most of a minute away, so the
    // loading flag must be down between the two.
    h.advance_real(1);
    EXPECT_FALSE(format == AdFormat::interstitial ? network().isInterLoading()
                                                  : network().isRewardedLoading())
        << "a failed load no longer blocks its format";

    configure(format, [](ad_sdk::FormatConfig& c) { c.forced_load_error.reset(); });
    // Longer than the greatest delay of 60 s, so the pending retry is sure to fall within it and,
    // with the error removed, to fill.
    h.advance_real(61);
    EXPECT_TRUE(format == AdFormat::interstitial ? network().isInterstitialAdAvailable()
                                                 : network().isRewardedAdAvailable());
}

INSTANTIATE_TEST_SUITE_P(Formats, LoadBackoffTest,
                         ::testing::Values(AdFormat::interstitial, AdFormat::rewarded), [](const auto& info) {
                             // GoogleTest appends this to the test name, so it must be unique
                             // within the suite and made of plain characters.
                             return std::string(info.param == AdFormat::interstitial ? "interstitial"
                                                                                     : "rewarded");
                         });

// [AdMobManager] Every facade show begins with hides: a banner released while it loads must not leave its
// kind stuck behind the loading flag, and its late report must not count for the next banner.
TEST_F(AdMobManagerTest, BannerReleasedWhileLoadingCanBeShownAgain) {
    ready();
    facade().ShowBanner(BannerSize::smart_banner, BannerPosition::top);
    // One frame starts the load without finishing it, which the assertion below confirms before
    // the banner is hidden.
    h.frame();
    ASSERT_TRUE(network().isBannerLoading());
    facade().HideAllBanner();
    EXPECT_FALSE(network().isBannerLoading());
    // Time for the released banner's report to arrive; it must neither show a banner nor write the
    // loaded line.
    h.advance_real(1);
    EXPECT_THAT(screen().banners, ::testing::IsEmpty());
    EXPECT_EQ(logged(network_line("HandleBannerAdLoaded event received")), 0u);

    facade().ShowBanner(BannerSize::smart_banner, BannerPosition::top);
    h.advance_real(1);
    EXPECT_EQ(screen().banners.size(), 1u);
    // One line after two shows: only the second banner's load was counted.
    EXPECT_EQ(logged(network_line("HandleBannerAdLoaded event received")), 1u);
    EXPECT_FALSE(network().isBannerLoading());
}

TEST_F(AdMobManagerTest, FailedBannerLoadAsksAgainForTheSameBannerAfterABackOff) {
    fail_loads(AdFormat::banner);
    ready();
    facade().ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top_right);
    // Long enough for the load to fail but short of the 2 s back-off, so the banner is down and no
    // retry has gone out yet.
    h.advance_real(1);
    EXPECT_THAT(screen().banners, ::testing::IsEmpty());
    EXPECT_FALSE(network().isBigBannerLoading());
    EXPECT_EQ(logged(network_line("HandleFailedToReceiveLargeBannerAd event received with message: "
                                  "Code: 3, Message: No fill.")),
              1u);

    configure(AdFormat::banner, [](ad_sdk::FormatConfig& c) { c.forced_load_error.reset(); });
    // Brings the total to 4 s, past the 2 s delay and the second load. Two requests are then the
    // first one and its retry.
    h.advance_real(3);
    EXPECT_EQ(loads(AdFormat::banner), 2u);
    ASSERT_EQ(screen().banners.size(), 1u);
    // The retry has to remember where the banner was asked for, because the facade was not called
    // again.
    EXPECT_EQ(screen().banners[0].position, BannerPosition::top_right);
    EXPECT_EQ(logged(std::string(KordoAdsManager::TAG) + "ShowLargeBanner Called"), 1u) << "no new request";
}

TEST_F(AdMobManagerTest, HiddenBannerIsNotAskedForAgainAfterItsFailure) {
    fail_loads(AdFormat::banner);
    ready();
    facade().ShowBanner(BannerSize::banner, BannerPosition::bottom);
    h.advance_real(1);
    // The failure has left a retry pending, and hiding has to cancel it.
    facade().HideAllBanner();
    // Loads would succeed from here on, so a retry that was not cancelled would show both as a
    // second request and as a banner on screen.
    configure(AdFormat::banner, [](ad_sdk::FormatConfig& c) { c.forced_load_error.reset(); });
    h.advance_real(5);
    EXPECT_EQ(loads(AdFormat::banner), 1u);
    EXPECT_THAT(screen().banners, ::testing::IsEmpty());
}

TEST_F(AdMobManagerTest, ShowingOneBannerKindTakesTheOtherDown) {
    ready();
    facade().ShowBanner(BannerSize::smart_banner, BannerPosition::top);
    h.advance_real(1);
    // Bypasses the facade and the hides it begins with, so the manager itself has to remove the
    // smart banner.
    network().ShowLargeBannerAd(BannerSize::medium_rectangle, BannerPosition::top_right);
    h.advance_real(1);
    ASSERT_EQ(screen().banners.size(), 1u);
    EXPECT_EQ(screen().banners[0].unit_id, "big-banner-unit");
    // The facade did not make the second call, yet it must no longer report its own banner as
    // current.
    EXPECT_EQ(facade().currentBanner(), AdsWrapper::CurrentBanner::Nothing);
}

TEST_F(AdMobManagerTest, ClosedInterstitialAsksForTheNextAtOnce) {
    ready();
    facade().ShowInterstitial();
    h.frame();
    ASSERT_TRUE(screen().full_screen);
    EXPECT_EQ(loads(AdFormat::interstitial), 1u);
    ASSERT_TRUE(h.ads().press_close());
    // Two frames are far less than the shortest back-off of 2 s, so this request follows the close
    // directly and not a retry delay.
    h.frames(2);
    EXPECT_EQ(logged(network_line("HandleInterstitialAdClosed event received")), 1u);
    EXPECT_EQ(loads(AdFormat::interstitial), 2u);
}

TEST_F(AdMobManagerTest, TestAdsUseThePublishedTestUnitIds) {
    // The ids "a" to "d" are there to be replaced: with testAds on, none of them may reach the
    // network.
    ASSERT_TRUE(h.load_json("TestIds", R"({"objects": [{"name": "Ads", "components": [
        {"type": "AdMobManager", "fields": {"testAds": true, "interID": "a", "bannerID": "b",
                                            "BigBannerID": "c", "rewardedID": "d"}},
        {"type": "AdsWrapper"}]}]})"));
    h.advance_real(1);
    // Interstitial and rewarded ads are requested at start-up, but a banner load needs a show call
    // before its unit id can be checked.
    facade().ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top_right);
    h.advance_real(1);
    EXPECT_EQ(h.ads().load_requests(AdFormat::interstitial).at(0).unit_id,
              ad_sdk::test_unit_id::interstitial);
    EXPECT_EQ(h.ads().load_requests(AdFormat::rewarded).at(0).unit_id, ad_sdk::test_unit_id::rewarded);
    EXPECT_EQ(h.ads().load_requests(AdFormat::banner).at(0).unit_id, ad_sdk::test_unit_id::banner);
    // Both banner kinds share the single banner test id.
    EXPECT_EQ(network().BigBannerID, network().bannerID);
}

// [AdMobManager] Offline, banners and the missing interstitial come from the house ads; no SDK banner.
TEST_F(AdMobManagerTest, OfflineRequestsAreServedByTheHouseAds) {
    // Leaves no network interstitial in stock; otherwise a loaded one could be shown and the house
    // version would not be needed.
    fail_loads(AdFormat::interstitial);
    ready();
    // The connection goes only after initialisation, unlike in the early tests above, so the house
    // banners are now allowed.
    go_offline();

    facade().ShowBanner(BannerSize::smart_banner, BannerPosition::top);
    h.advance_real(1);
    EXPECT_TRUE(h.shown("HouseAds/BannerCP"));
    // The facade records the kind that was asked for, even though a house banner fills the place.
    EXPECT_EQ(facade().currentBanner(), AdsWrapper::CurrentBanner::Smart);

    facade().ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top_right);
    h.advance_real(1);
    EXPECT_FALSE(h.shown("HouseAds/BannerCP"));
    EXPECT_TRUE(h.shown("HouseAds/BigBannerCP"));

    facade().ShowInterstitial();
    h.frame();
    EXPECT_TRUE(h.shown("HouseAds/InterstitialCP"));
    EXPECT_FALSE(h.shown("HouseAds/BigBannerCP")) << "no banner over the house interstitial";

    // No banner request was sent and no loading flag was left up, so nothing blocks a later banner
    // show.
    EXPECT_EQ(loads(AdFormat::banner), 0u);
    EXPECT_FALSE(network().isBannerLoading());
    EXPECT_FALSE(network().isBigBannerLoading());
}

TEST_F(AdMobManagerTest, WithoutANetworkManagerEveryCallIsLoggedAndSkipped) {
    ASSERT_TRUE(h.load_json("NoNetwork",
                            R"({"objects": [{"name": "Ads", "components": [{"type": "AdsWrapper"}]}]})"));
    const std::string skipped = std::string(KordoAdsManager::TAG) + "no AdMobManager in the loaded scenes: ";
    // The facade asks for initialisation when the scene loads, so this line is there before the
    // test makes a call of its own.
    EXPECT_EQ(logged(skipped + "InitializeAds skipped"), 1u);
    facade().ShowBanner(BannerSize::smart_banner, BannerPosition::top);
    facade().ShowInterstitial();
    int paid = 0, failed = 0;
    facade().ShowRewardedAd([&] { ++paid; }, [&] { ++failed; });
    h.advance_real(1);
    EXPECT_EQ(logged(skipped + "ShowBannerAd skipped"), 1u);
    EXPECT_EQ(logged(skipped + "ShowInterstitialAd skipped"), 1u);
    EXPECT_EQ(paid, 0);
    // A skipped rewarded request still calls its failure callback once, so the caller is not left
    // waiting for an answer.
    EXPECT_EQ(failed, 1);
}

}  // namespace
}  // namespace skyramp::testing
