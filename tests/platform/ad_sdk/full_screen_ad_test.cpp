/*
 * Follows full-screen ads from load through show to close on the simulated network, with the order
 * and the thread of their reports. A test loads an ad, attaches the log, shows the ad and then
 * moves the manual clock, while the network stands in for the user who taps or closes. Countdown,
 * reward and automatic close come from the format's config, which the tests set before the show.
 * Further tests cover shows that are refused, ads released early and a report that releases its
 * own ad.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/store/log.h"
#include "tests/platform/ad_sdk/ad_sdk_fixture.h"

namespace skyramp::ad_sdk::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using FullScreenAdTest = AdSdkTest;

// Mixes initialisation, loads, a banner and a rewarded show in one run, so that the different
// kinds of report are all checked for their thread.
TEST_F(FullScreenAdTest, EveryReportRunsOnTheSdkThreadNotTheCallers) {
    initialize([this](const InitializationStatus&) { log.add("initialised"); });
    InterstitialAd::load("unit", {}, [this](std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>) {
        log.add("load result");
    });
    auto banner = std::make_unique<BannerView>("unit", BannerSize::banner, BannerPosition::bottom);
    banner->set_reports(log.banner());
    banner->load({});
    advance(1);
    // The tap's reports are not waited for here. They arrive while show_rewarded() waits out its
    // load, which puts the banner's opened and closed ahead of the rewarded ad's own opened.
    network.click_banner(network.on_screen(phone_landscape).banners.at(0).id);
    auto rewarded = show_rewarded(AdFormat::rewarded);
    network.click_current();
    // Lets the countdown run out, since the ad has no close control to press before that.
    advance(5);
    network.press_close();
    advance(0);

    EXPECT_THAT(log.events(),
                ElementsAre("initialised", "load result", "loaded", "paid 1000", "opened", "closed", "opened",
                            "impression", "clicked", "earned 10 coins", "closed"));
    const auto threads = log.threads();
    for (const auto& thread : threads) EXPECT_NE(thread, std::this_thread::get_id());
    // Every entry equals the first one, so a single thread delivered them all.
    EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), std::ssize(threads))
        << "one worker delivers every report, in order";
}

TEST_F(FullScreenAdTest, InterstitialStaysUntilItsCloseControlIsPressed) {
    auto ad = load_filled<InterstitialAd>("inter");
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->unit_id(), "inter");
    EXPECT_THAT(ad->response_info().to_string(), ::testing::HasSubstr("SimulatedAdNetworkAdapter"));
    ad->set_reports(log.full_screen());
    ASSERT_TRUE(ad->can_show());
    ad->show();
    // Using up the ad takes effect in show() itself, before the clock moves or a report is
    // awaited.
    EXPECT_FALSE(ad->can_show());
    // Half a minute without a closed report shows that this ad does not close by itself.
    advance(30);

    const auto screen = network.on_screen(phone_landscape);
    ASSERT_TRUE(screen.full_screen);
    EXPECT_EQ(screen.full_screen->format, AdFormat::interstitial);
    EXPECT_TRUE(screen.full_screen->close_available);
    EXPECT_THAT(log.events(), ElementsAre("opened", "impression"));

    EXPECT_TRUE(network.press_close());
    advance(0);
    EXPECT_THAT(log.events(), ElementsAre("opened", "impression", "closed"));
    EXPECT_FALSE(network.on_screen(phone_landscape).full_screen);
    // The result tells whether the press closed something, so a second press with nothing on
    // screen gives false.
    EXPECT_FALSE(network.press_close());
}

// Each flag sets up one reason for a refusal, and the cases below raise exactly one at a time so
// that the expected code has a single cause.
struct ShowRefusal {
    const char* name;
    bool fail_show;
    bool shown_before;
    bool other_ad_on_screen;
    int code;
};

class ShowRefusalTest : public AdSdkTest, public ::testing::WithParamInterface<ShowRefusal> {};

TEST_P(ShowRefusalTest, ReportsFailedToOpenAndPutsNothingOnScreen) {
    const ShowRefusal& refusal = GetParam();
    // Both ads are loaded before the config changes and before anything is on screen, so only the
    // show under test can be refused.
    auto other = load_filled<RewardedAd>();
    auto ad = load_filled<InterstitialAd>();
    ASSERT_TRUE(other && ad);
    if (refusal.other_ad_on_screen) other->show({});
    if (refusal.shown_before) {
        ad->show();
        // Takes the ad off the screen again. Otherwise the second show could be refused because an
        // ad is showing, not because this one was already used.
        network.close_current();
    }
    // Starts from the current config and changes one field, so the other settings stay as they
    // were.
    FormatConfig config = network.config(AdFormat::interstitial);
    config.fail_show = refusal.fail_show;
    network.configure(AdFormat::interstitial, config);
    // Lets the reports of the setup shows run before the log is attached, which keeps them out of
    // the list checked below.
    advance(0);

    ad->set_reports(log.full_screen());
    ad->show();
    advance(1);

    // The comma after the number makes the match exact, as "Code: 1" alone would also match a code
    // of 10. ElementsAre with one matcher also rules out a further report, such as opened.
    ASSERT_THAT(
        log.events(),
        ElementsAre(::testing::StartsWith("failed_to_open Code: " + std::to_string(refusal.code) + ",")));
    const auto screen = network.on_screen(phone_landscape);
    // In the case where another ad is showing, the rewarded ad must stay on screen untouched. In
    // the other cases the screen must be empty.
    EXPECT_EQ(screen.full_screen.has_value(), refusal.other_ad_on_screen);
    if (screen.full_screen) {
        EXPECT_EQ(screen.full_screen->format, AdFormat::rewarded);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ShowRefusalTest,
    ::testing::Values(ShowRefusal{"show_failure", true, false, false, error_code::internal},
                      ShowRefusal{"shown_twice", false, true, false, error_code::ad_reused},
                      ShowRefusal{"other_on_screen", false, false, true, error_code::already_showing}),
    [](const auto& info) { return std::string(info.param.name); });

class RewardedFormatTest : public AdSdkTest, public ::testing::WithParamInterface<AdFormat> {
  protected:
    // Runs before the test body and so before the show that reads these values. A reward of 3 gems
    // differs from the default 10 coins, which proves that the configured one is paid.
    void SetUp() override {
        FormatConfig config = network.config(GetParam());
        config.reward_countdown = 4;
        config.reward = {"gems", 3};
        network.configure(GetParam(), config);
    }
};

TEST_P(RewardedFormatTest, PaysExactlyOnceWhenTheCountdownEndsThenOffersClose) {
    const auto ad = show_rewarded(GetParam());
    ASSERT_TRUE(ad);
    // The countdown starts at the show, not at the load, so 3.5 of its 4 seconds leave 0.5. The
    // next half second ends it exactly.
    advance(3.5);
    auto screen = network.on_screen(phone_landscape);
    ASSERT_TRUE(screen.full_screen);
    EXPECT_EQ(screen.full_screen->format, GetParam());
    EXPECT_DOUBLE_EQ(screen.full_screen->countdown_left, 0.5);
    EXPECT_FALSE(screen.full_screen->reward_granted);
    EXPECT_FALSE(screen.full_screen->close_available);
    EXPECT_FALSE(network.press_close()) << "no close control during the countdown";
    EXPECT_THAT(log.events(), ElementsAre("opened", "impression"));

    advance(0.5);
    screen = network.on_screen(phone_landscape);
    ASSERT_TRUE(screen.full_screen);
    EXPECT_TRUE(screen.full_screen->reward_granted);
    EXPECT_TRUE(screen.full_screen->close_available);
    // A minute more must bring neither a second reward nor a close that nobody asked for.
    advance(60);
    EXPECT_THAT(log.events(), ElementsAre("opened", "impression", "earned 3 gems"));

    EXPECT_TRUE(network.press_close());
    advance(60);
    EXPECT_THAT(log.events(), ElementsAre("opened", "impression", "earned 3 gems", "closed"));
}

TEST_P(RewardedFormatTest, ClosedBeforeTheCountdownEndsPaysNothing) {
    const auto ad = show_rewarded(GetParam());
    ASSERT_TRUE(ad);
    advance(3.5);
    // close_current() works without a close control, unlike press_close(), and so can end the ad
    // half a second before the reward is due. The minute that follows passes that moment and must
    // not bring the reward.
    EXPECT_TRUE(network.close_current());
    advance(60);
    EXPECT_THAT(log.events(), ElementsAre("opened", "impression", "closed"));
}

TEST_P(RewardedFormatTest, ReleasedRightAfterShowStillRunsItsCourse) {
    const auto ad = show_rewarded(GetParam());
    ASSERT_TRUE(ad);
    ad->destroy();  // as a game releases the ad it has just shown
    advance(4);
    EXPECT_TRUE(network.press_close());
    advance(0);
    EXPECT_THAT(log.events(), ElementsAre("opened", "impression", "earned 3 gems", "closed"));
    // destroy() lets a running show finish, but the ad cannot be shown again.
    EXPECT_FALSE(ad->can_show());
}

INSTANTIATE_TEST_SUITE_P(Formats, RewardedFormatTest,
                         ::testing::Values(AdFormat::rewarded, AdFormat::rewarded_interstitial), format_name);

struct AutoClose {
    // Seconds from the show to the automatic close. Zero turns it off, and the ad is then still on
    // screen after the 20 seconds.
    double after;
    std::vector<std::string> events;
};

class AutoCloseTest : public AdSdkTest, public ::testing::WithParamInterface<AutoClose> {};

TEST_P(AutoCloseTest, ShownAdClosesItselfAfterTheConfiguredTime) {
    FormatConfig config = network.config(AdFormat::rewarded);
    config.reward_countdown = 5;
    config.auto_close_after = GetParam().after;
    network.configure(AdFormat::rewarded, config);
    const auto ad = show_rewarded(AdFormat::rewarded);
    advance(20);
    EXPECT_EQ(log.events(), GetParam().events);
    EXPECT_EQ(network.on_screen(phone_landscape).full_screen.has_value(), GetParam().after == 0);
}

// With a countdown of 5, closing at 8 pays first. At 5 both fall due together and the reward still
// comes before the close, while closing at 3 ends the ad two seconds too early for a reward.
INSTANTIATE_TEST_SUITE_P(
    Times, AutoCloseTest,
    ::testing::Values(AutoClose{8, {"opened", "impression", "earned 10 coins", "closed"}},
                      AutoClose{5, {"opened", "impression", "earned 10 coins", "closed"}},
                      AutoClose{3, {"opened", "impression", "closed"}},
                      AutoClose{0, {"opened", "impression", "earned 10 coins"}}));

TEST_F(FullScreenAdTest, DestroyedBeforeShowShowsNothing) {
    auto capture = std::make_shared<CaptureSink>();
    const auto attached = log::attach(capture);
    auto ad = load_filled<InterstitialAd>();
    ASSERT_TRUE(ad);
    ad->set_reports(log.full_screen());
    ad->destroy();
    EXPECT_FALSE(ad->can_show());
    // A show after destroy() is ignored with a log line. It does not report failed_to_open, as the
    // refused shows above do.
    ad->show();
    advance(10);
    EXPECT_THAT(log.events(), IsEmpty());
    EXPECT_FALSE(network.on_screen(phone_landscape).full_screen);
    EXPECT_TRUE(capture->contains("ad sdk: show of unit ignored, the ad is destroyed"));
}

TEST_F(FullScreenAdTest, ReportMayReleaseItsOwnAdAndLoadTheNext) {
    auto ad = load_filled<InterstitialAd>();
    ASSERT_TRUE(ad);
    FullScreenReports reports = log.full_screen();
    // The ad stores its reports, so a shared pointer captured in one of them would keep the ad
    // alive through itself.
    std::weak_ptr<InterstitialAd> weak = ad;
    reports.closed = [this, weak] {
        log.add("closed");
        if (const auto self = weak.lock()) {
            // Replaces the reports while one of them is running. The handler goes on to use its
            // captured this, so the network has to keep the running handler alive until it
            // returns.
            self->set_reports({});
            self->destroy();
        }
        InterstitialAd::load("unit", {},
                             [this](std::shared_ptr<InterstitialAd> next, std::optional<LoadAdError>) {
                                 log.add(next ? "next loaded" : "next failed");
                             });
    };
    ad->set_reports(reports);
    ad->show();
    advance(0);
    network.press_close();
    // The closed report is due at the start of this advance and the load it requests one latency
    // later, so a single advance delivers both.
    advance(network.config(AdFormat::interstitial).load_latency);
    EXPECT_THAT(log.events(), ElementsAre("opened", "impression", "closed", "next loaded"));
}

}  // namespace
}  // namespace skyramp::ad_sdk::testing
