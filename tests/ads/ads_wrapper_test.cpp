/*
 * Drives the ad facade against the simulated network and checks what reaches the screen, the log
 * and the callbacks. A test calls ready() so that the first loads are settled, asks the facade for
 * something, lets a frame or some real time pass, and only then looks at the screen. Whatever
 * start-up reads, such as the stored consent or forced load failures, is therefore set before
 * ready(). The parameterised suites keep one row per starting state or route and name the test
 * after the row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "ads/kordo_ads_manager.h"
#include "tests/ads/ads_fixture.h"

namespace skyramp::testing {
namespace {

using ad_sdk::BannerOnScreen;
using Kind = AdsWrapper::CurrentBanner;

// Built from the manager's own tag, so the counts below keep matching if the tag changes.
const std::string kordo_interstitial_line = std::string(KordoAdsManager::TAG) + "InterstitialAd Called";

/// A banner as the network draws it: which unit, how big, where.
struct Drawn {
    std::string unit_id;
    // The size as it was asked for; expect_drawn turns it into dp for the phone before comparing.
    BannerSize size;
    BannerPosition position;
};

// Compares the whole list of banners on screen: with nothing expected it must be empty, otherwise
// it must hold exactly one banner with the right unit, size and position. A banner left behind
// next to the right one fails as well.
void expect_drawn(const std::vector<BannerOnScreen>& banners, const std::optional<Drawn>& expected) {
    if (!expected) {
        EXPECT_THAT(banners, ::testing::IsEmpty());
        return;
    }
    // Stops here on a wrong count, because banners[0] does not exist in an empty list.
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].unit_id, expected->unit_id);
    EXPECT_EQ(banners[0].size, ad_sdk::resolve_dp(expected->size, phone));
    EXPECT_EQ(banners[0].position, expected->position);
}

using AdsWrapperTest = AdsTest;

// [AdsWrapper] Banner shows wait 0.01 s of real time; a hide in between must not cancel them, or the
// callers' hide-then-show pairs would lose their banner.
TEST_F(AdsWrapperTest, DeferredBannerShowBeatsAHideIssuedWithinItsDelay) {
    ready();
    facade().ShowBanner(BannerSize::smart_banner, BannerPosition::top);
    facade().HideAllBanner();
    // The show is still waiting out its delay at this point, so no banner counts as current yet.
    EXPECT_EQ(facade().currentBanner(), Kind::Nothing);

    // A single frame has to outlast the 0.01 s wait; the drawing itself is checked later, after
    // the network has had a second.
    h.frame();
    EXPECT_EQ(facade().currentBanner(), Kind::Smart);
    h.advance_real(1);
    expect_drawn(screen().banners, Drawn{"banner-unit", BannerSize::smart_banner, BannerPosition::top});
}

// At time scale 0 game time stands still, so a delay counted in game time would never end and no
// banner would come up.
TEST_F(AdsWrapperTest, DeferredShowRunsOnRealTimeWhileTheGameIsPaused) {
    ready();
    h.engine().time().set_time_scale(0);
    facade().ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top_right);
    h.advance_real(1);
    EXPECT_EQ(facade().currentBanner(), Kind::Big);
    expect_drawn(screen().banners,
                 Drawn{"big-banner-unit", BannerSize::medium_rectangle, BannerPosition::top_right});
}

// [AdsWrapper] HideCurrentBanner / ShowPreviousCurrentBanner from every state the facade can be in.
struct BannerState {
    const char* name;
    std::function<void(AdsWrapper&, Harness&)> reach;  ///< brings the facade into the state
    // Copied into RespawnPreviousBanner before the state is reached. When false, a banner is still
    // remembered but must not be put back.
    bool respawn;
    Kind previous;                    ///< what HideCurrentBanner remembers
    // No value means that the screen has to stay empty after the call.
    std::optional<Drawn> comes_back;  ///< what ShowPreviousCurrentBanner puts back
};
// GoogleTest finds this overload through the argument's namespace and prints the row's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const BannerState& row, std::ostream* out) {
    *out << row.name;
}

class HideCurrentBannerTest : public AdsTest, public ::testing::WithParamInterface<BannerState> {};

TEST_P(HideCurrentBannerTest, TakesDownWhatIsOnScreenAndBringsBackWhatItRemembers) {
    const BannerState& state = GetParam();
    ready();
    facade().RespawnPreviousBanner = state.respawn;
    state.reach(facade(), h);

    facade().HideCurrentBanner();
    EXPECT_EQ(facade().currentBanner(), Kind::Nothing);
    EXPECT_EQ(facade().previousBanner(), state.previous);
    // Also gives a show that was still pending time to appear: if the hide failed to cancel it,
    // the empty check below would fail.
    h.advance_real(1);
    expect_drawn(screen().banners, std::nullopt);

    // Drops the lines logged while reaching the state and hiding, so the counts below cover only
    // the bring-back.
    h.log().lines.clear();
    facade().ShowPreviousCurrentBanner();
    h.advance_real(1);
    expect_drawn(screen().banners, state.comes_back);
    // Expected only with respawn on and nothing remembered: once for "nothing" and
    // "big_under_nothing", but not for "smart_without_respawn", which remembers the small banner
    // and has respawn off.
    EXPECT_EQ(logged("No Ad to show"), state.respawn && state.previous == Kind::Nothing ? 1u : 0u);
    // Logged once in every state, even when no banner comes back.
    EXPECT_EQ(logged("we will show their ads again"), 1u);
}

// Lets a deferred show or hide take effect, so that a row starts from a finished state and not a
// pending one.
void settle(Harness& h) {
    h.advance_real(1);
}

INSTANTIATE_TEST_SUITE_P(
    States, HideCurrentBannerTest,
    ::testing::Values(
        BannerState{"nothing", [](AdsWrapper&, Harness&) {}, true, Kind::Nothing, std::nullopt},
        BannerState{"smart",
                    [](AdsWrapper& ads, Harness& h) {
                        ads.ShowBanner(BannerSize::banner, BannerPosition::bottom);
                        settle(h);
                    },
                    true, Kind::Smart, Drawn{"banner-unit", BannerSize::banner, BannerPosition::bottom}},
        BannerState{"big",
                    [](AdsWrapper& ads, Harness& h) {
                        ads.ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top_right);
                        settle(h);
                    },
                    true, Kind::Big,
                    Drawn{"big-banner-unit", BannerSize::medium_rectangle, BannerPosition::top_right}},
        // Asked for just before a full-screen ad: it counts as on screen, so it is cancelled and comes back.
        BannerState{"big_still_pending",
                    [](AdsWrapper& ads, Harness&) {
                        // Not settled on purpose: HideCurrentBanner has to meet the show while it
                        // is still waiting.
                        ads.ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top_right);
                    },
                    true, Kind::Big,
                    Drawn{"big-banner-unit", BannerSize::medium_rectangle, BannerPosition::top_right}},
        // HideBanner forgets the large banner on screen; HideCurrentBanner still takes it down, for good.
        BannerState{"big_under_nothing",
                    [](AdsWrapper& ads, Harness& h) {
                        ads.ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top_right);
                        settle(h);
                        ads.HideBanner();
                        settle(h);
                        // A failed ASSERT leaves only this lambda, not the test that called it.
                        ASSERT_EQ(h.ads().on_screen(phone).banners.size(), 1u) << "the large banner stays";
                    },
                    true, Kind::Nothing, std::nullopt},
        BannerState{"smart_without_respawn",
                    [](AdsWrapper& ads, Harness& h) {
                        ads.ShowBanner(BannerSize::banner, BannerPosition::bottom);
                        settle(h);
                    },
                    false, Kind::Smart, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Bringing the banner back must not use up the memory of it, and HideAllBanner must not clear it,
// so the second call still finds the same unit, size and position.
TEST_F(AdsWrapperTest, PreviousBannerIsKeptSoASecondCallShowsItAgain) {
    ready();
    facade().ShowBanner(BannerSize::banner, BannerPosition::bottom);
    h.advance_real(1);
    facade().HideCurrentBanner();
    facade().ShowPreviousCurrentBanner();
    h.advance_real(1);
    facade().HideAllBanner();
    facade().ShowPreviousCurrentBanner();
    h.advance_real(1);
    expect_drawn(screen().banners, Drawn{"banner-unit", BannerSize::banner, BannerPosition::bottom});
}

// [AdsWrapper] whichAd only labels the log line; the request goes the same way and whichAd resets.
class WhichAdTest : public AdsTest, public ::testing::WithParamInterface<AdPriority> {};

TEST_P(WhichAdTest, NamesTheNetworkInTheLogLineAndIsResetAfterTheRequest) {
    ready();
    AdsWrapper::whichAd = GetParam();
    facade().ShowInterstitial();
    EXPECT_EQ(logged("Which AD : " + std::string(to_string(GetParam()))), 1u);
    // Checked before any frame runs, so the reset has to happen inside ShowInterstitial. Only the
    // Corvane row can show it, since Admob is also the value reset to.
    EXPECT_EQ(AdsWrapper::whichAd, AdPriority::Admob);
    h.frame();
    // ASSERT rather than EXPECT, because the next line reads through the optional.
    ASSERT_TRUE(screen().full_screen);
    EXPECT_EQ(screen().full_screen->format, AdFormat::interstitial);
}

INSTANTIATE_TEST_SUITE_P(Networks, WhichAdTest, ::testing::Values(AdPriority::Admob, AdPriority::Corvane),
                         [](const auto& info) { return std::string(to_string(info.param)); });

TEST_F(AdsWrapperTest, BackBtnAdShowsAnInterstitialOnEveryThirdRun) {
    ready();
    // The counter goes 1, 2, 0 and the run that brings it back to 0 shows the ad, so the total
    // rises to 1 on run 3 and to 2 on run 6. The first value holds only if the static counter
    // starts at 0.
    const int counter_after[] = {1, 2, 0, 1, 2, 0};
    const size_t interstitials_after[] = {0, 0, 1, 1, 1, 2};
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        const size_t before = logged(kordo_interstitial_line);
        facade().BackBtnAd();
        // The two steps bracket the 0.3 s delay: nothing new may be logged at 0.25 s, and the run
        // must be done at 0.35 s.
        h.advance_real(0.25);
        EXPECT_EQ(logged(kordo_interstitial_line), before) << "not before 0.3 s";
        h.advance_real(0.1);
        EXPECT_EQ(AdsWrapper::backBtnClick, counter_after[run]);
        EXPECT_EQ(logged(kordo_interstitial_line), interstitials_after[run]);
        // Takes down the interstitial of a third run, so that the next run starts with a clear
        // screen.
        h.ads().close_current();
        h.advance_real(1);
    }
}

// [AdsWrapper] The stored consent starts the network; only 1 means consent.
struct StoredConsent {
    const char* name;
    // No value leaves the key unwritten, which has to behave like a stored 0.
    std::optional<int> stored;
    bool consent;
};
void PrintTo(const StoredConsent& row, std::ostream* out) {
    *out << row.name;
}

class ConsentTest : public AdsTest, public ::testing::WithParamInterface<StoredConsent> {};

TEST_P(ConsentTest, NetworkStartsWithTheStoredConsent) {
    const StoredConsent& row = GetParam();
    // Written before ready(), because the network takes its consent while starting.
    if (row.stored) h.engine().store().set_int("setConsent", *row.stored);
    ready();
    EXPECT_EQ(network().consent(), row.consent);
    EXPECT_EQ(KordoAdsManager::m_consent, row.consent);
    // The line carries the stored number and not the decision: the "two" row logs 2 although its
    // consent is false.
    EXPECT_EQ(logged("Initialized with consent : " + std::to_string(row.stored.value_or(0))), 1u);
}

INSTANTIATE_TEST_SUITE_P(Values, ConsentTest,
                         ::testing::Values(StoredConsent{"absent", std::nullopt, false},
                                           StoredConsent{"zero", 0, false}, StoredConsent{"one", 1, true},
                                           StoredConsent{"two", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// [AdsWrapper] Rewarded requests go to the network's video, else the rewarded interstitial, else nowhere;
// exactly one of the two callbacks runs, once.
struct Route {
    const char* name;
    bool network_fills;
    bool rewarded_interstitial;  ///< a rewarded-interstitial manager exists
    std::optional<AdFormat> shown;
    const char* routing_line;
};
void PrintTo(const Route& row, std::ostream* out) {
    *out << row.name;
}

class RewardedRoutingTest : public AdsTest, public ::testing::WithParamInterface<Route> {};

TEST_P(RewardedRoutingTest, ServesTheRequestFromTheFirstSourceThatHasAVideo) {
    const Route& route = GetParam();
    // Forced before ready(), whose first loads would otherwise leave a rewarded video waiting to
    // be shown.
    if (!route.network_fills) fail_loads(AdFormat::rewarded);
    ready();
    if (!route.rewarded_interstitial) {
        h.engine().destroy(*RewardedInterstitalManager::Instance());
        // The frame lets the destruction finish before the instance is checked.
        h.frame();
        ASSERT_EQ(RewardedInterstitalManager::Instance(), nullptr);
    }
    int paid = 0, failed = 0;
    facade().ShowRewardedAd([&] { ++paid; }, [&] { ++failed; });
    // Both fallback rows log the same line, so it only proves that the network's video was passed
    // over; the format on screen tells the two apart.
    EXPECT_EQ(logged(route.routing_line), 1u);
    h.frame();
    if (route.shown) {
        ASSERT_TRUE(screen().full_screen);
        EXPECT_EQ(screen().full_screen->format, *route.shown);
    } else {
        EXPECT_FALSE(screen().full_screen);
    }
    // Long enough for the ad to run and pay, and for a wrong second callback to show up in the
    // counts.
    h.advance_real(10);
    EXPECT_EQ(paid, route.shown ? 1 : 0);
    EXPECT_EQ(failed, route.shown ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Routes, RewardedRoutingTest,
                         ::testing::Values(Route{"network", true, true, AdFormat::rewarded,
                                                 " IF+++ ShowRewardedAd of AdsWrapper Working"},
                                           Route{"rewarded_interstitial", false, true,
                                                 AdFormat::rewarded_interstitial,
                                                 " ELSE +++ ShowRewardedAd of AdsWrapper Working"},
                                           Route{"nothing", false, false, std::nullopt,
                                                 " ELSE +++ ShowRewardedAd of AdsWrapper Working"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyramp::testing
