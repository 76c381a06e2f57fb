/*
 * Checks the simulated network itself: what a load results in, when its report arrives, and what
 * happens to reports when a handler throws or the network stops. Most tests configure a format,
 * request loads and move the manual clock, then read what the handlers stored in shared strings,
 * counters or the log. Handlers run on the network's thread, so results are read only after a wait
 * for it. Some tests build a network of their own and make it current, which takes the place of
 * the fixture's network for the load calls that follow.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/store/log.h"
#include "tests/platform/ad_sdk/ad_sdk_fixture.h"

namespace skyramp::ad_sdk::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Starts one load of any format; its outcome text ("filled" or the error) appears once it reports.
class LoadAnyFormat : public AdSdkTest {
  protected:
    // The returned text stays empty until the load reports, so an empty string means "not yet".
    // The handlers share ownership of it, because they run after this method has returned.
    std::shared_ptr<std::string> request(AdFormat format, std::string_view unit_id = "unit") {
        auto outcome = std::make_shared<std::string>();
        // Generic in the ad, as each format hands over its own pointer type. A report with neither
        // ad nor error gets a text of its own and cannot pass for a fill.
        const auto note = [outcome](auto ad, std::optional<LoadAdError> error) {
            *outcome = error ? error->to_string() : ad ? "filled" : "neither ad nor error";
        };
        switch (format) {
            case AdFormat::interstitial:
                InterstitialAd::load(unit_id, {}, note);
                break;
            case AdFormat::rewarded:
                RewardedAd::load(unit_id, {}, note);
                break;
            case AdFormat::rewarded_interstitial:
                RewardedInterstitialAd::load(unit_id, {}, note);
                break;
            case AdFormat::banner:
                // The banner is kept in the fixture so that it is still alive when its report
                // comes. The other formats load through a static call and need no object
                // beforehand.
                banners_.push_back(
                    std::make_unique<BannerView>(unit_id, BannerSize::banner, BannerPosition::top));
                banners_.back()->set_reports(
                    {.loaded = [outcome] { *outcome = "filled"; },
                     .load_failed = [outcome](const LoadAdError& error) { *outcome = error.to_string(); }});
                banners_.back()->load({});
                break;
        }
        return outcome;
    }

    // Replaces the format's whole config: a field the caller leaves out goes back to its default
    // and does not keep its earlier value.
    void set(AdFormat format, FormatConfig config) { network.configure(format, config); }

  private:
    // As a member of the derived fixture it is destroyed before the network and the log, so the
    // banners go first.
    std::vector<std::unique_ptr<BannerView>> banners_;
};

class EveryFormatTest : public LoadAnyFormat, public ::testing::WithParamInterface<AdFormat> {};

TEST_P(EveryFormatTest, FillRateDecidesBetweenAdAndNoFill) {
    set(GetParam(), {.fill_rate = 1});
    const auto filled = request(GetParam());
    // The first load has to report before the fill rate changes, so that each result belongs to
    // one setting.
    advance(1);
    set(GetParam(), {.fill_rate = 0});
    const auto unfilled = request(GetParam());
    advance(1);
    EXPECT_EQ(*filled, "filled");
    EXPECT_EQ(*unfilled, "Code: 3, Message: No fill.");
}

TEST_P(EveryFormatTest, ResultComesExactlyAfterTheLoadLatency) {
    set(GetParam(), {.load_latency = 1.5});
    const auto outcome = request(GetParam());
    // 1.25 and 0.25 add up to exactly 1.5 in binary floating point, so the second advance lands on
    // the due time without a rounding error.
    advance(1.25);
    EXPECT_THAT(*outcome, IsEmpty());
    advance(0.25);
    EXPECT_EQ(*outcome, "filled");
}

TEST_P(EveryFormatTest, ForcedErrorAndEmptyUnitIdFailTheLoad) {
    set(GetParam(), {.forced_load_error = LoadAdError{{error_code::network, "Network error."}}});
    // The config is reset before this load reports, yet it must still fail with the forced error.
    // A load keeps the outcome of the settings it was requested under.
    const auto forced = request(GetParam());
    set(GetParam(), {});
    const auto no_unit = request(GetParam(), "");
    advance(1);
    EXPECT_EQ(*forced, "Code: 2, Message: Network error.");
    EXPECT_EQ(*no_unit, "Code: 1, Message: Invalid ad unit id.");
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormatTest,
                         ::testing::Values(AdFormat::banner, AdFormat::interstitial, AdFormat::rewarded,
                                           AdFormat::rewarded_interstitial),
                         format_name);

using SimulatedAdNetworkTest = LoadAnyFormat;

// The fills of 64 interstitial loads at half fill rate, as a string of 1 and 0, on a fresh network.
std::string fills_with_seed(std::uint64_t seed) {
    // A network of its own for each call, so that earlier loads cannot have used up random numbers
    // and the seed alone decides the fills.
    auto clock = std::make_shared<ManualAdClock>();
    SimulatedAdNetwork network(clock);
    network.make_current();
    network.set_seed(seed);
    network.configure(AdFormat::interstitial, {.fill_rate = 0.5});
    // Each handler writes at its own index, so the string follows the order of the requests. A
    // load that did not report leaves its question mark behind.
    auto fills = std::make_shared<std::string>(64, '?');
    for (size_t i = 0; i < fills->size(); ++i) {
        InterstitialAd::load("unit", {},
                             [fills, i](std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError>) {
                                 (*fills)[i] = ad ? '1' : '0';
                             });
    }
    clock->advance(1);
    // The handlers write on the network's thread, so the string may be read only once it is idle.
    network.wait_idle();
    return *fills;
}

TEST_F(SimulatedAdNetworkTest, SameSeedGivesTheSameFills) {
    const std::string first = fills_with_seed(7);
    EXPECT_EQ(fills_with_seed(7), first);
    EXPECT_NE(fills_with_seed(8), first);
    const auto filled = std::count(first.begin(), first.end(), '1');
    // Half of 64 is 32, and the bounds accept 17 to 47 fills. They are wide enough to check the
    // rate without fixing the sequence.
    EXPECT_GT(filled, 16);
    EXPECT_LT(filled, 48);
}

TEST_F(SimulatedAdNetworkTest, ReportsScheduledFromAReportKeepTheirSpacingInOneLongAdvance) {
    set(AdFormat::interstitial, {.load_latency = 1});
    // The function captures the pointer that owns it, so it can start the next load from a report.
    // That makes a cycle, which setting the function to null at the end of the test breaks.
    auto chain = std::make_shared<std::function<void()>>();
    *chain = [this, chain] {
        InterstitialAd::load("unit", {},
                             [this, chain](std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>) {
                                 log.add("loaded");
                                 // Bounds the chain at ten loads. The test stops after six
                                 // seconds, before that limit is reached.
                                 if (log.events().size() < 10) (*chain)();
                             });
    };
    (*chain)();
    // Each load counts its latency from the moment the previous report was due, so reports fall at
    // 1, 2, 3 and 4 s. Counted from the end of the advance, the second load would come due only at
    // 5 s and one report would be logged here. The next two seconds add those at 5 and 6 s.
    advance(4);
    EXPECT_EQ(log.events().size(), 4u);
    advance(2);
    EXPECT_EQ(log.events().size(), 6u);
    *chain = nullptr;
}

TEST_F(SimulatedAdNetworkTest, InitialisationCompletesAfterItsLatency) {
    network.set_initialization_latency(2);
    std::optional<InitializationStatus> status;
    initialize([&status](const InitializationStatus& reported) { status = reported; });
    // Stops half a second short of the two-second latency. The next step reaches it exactly.
    advance(1.5);
    EXPECT_FALSE(status);
    advance(0.5);
    ASSERT_TRUE(status);
    EXPECT_THAT(status->adapter_ready,
                ElementsAre(std::pair<const std::string, bool>("SimulatedAdNetworkAdapter", true)));
}

TEST_F(SimulatedAdNetworkTest, RecordsEveryLoadWithItsKeywords) {
    RewardedInterstitialAd::load(test_unit_id::rewarded_interstitial, {.keywords = {"corvane-admob-sample"}},
                                 {});
    RewardedInterstitialAd::load("second", {}, {});
    // Requests are recorded when load() is called, so they can be read without moving the clock.
    // They are kept per format in the order of the calls.
    const auto loads = network.load_requests(AdFormat::rewarded_interstitial);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].unit_id, test_unit_id::rewarded_interstitial);
    EXPECT_THAT(loads[0].keywords, ElementsAre("corvane-admob-sample"));
    EXPECT_THAT(loads[1].keywords, IsEmpty());
    EXPECT_THAT(network.load_requests(AdFormat::rewarded), IsEmpty());
}

TEST_F(SimulatedAdNetworkTest, ReportThatThrowsIsLoggedAndLaterReportsStillRun) {
    auto capture = std::make_shared<CaptureSink>();
    const auto attached = log::attach(capture);
    InterstitialAd::load("unit", {}, [](std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>) {
        // Thrown on the network's thread, where an exception that nobody catches would end the
        // whole process.
        throw std::runtime_error("broken handler");
    });
    // Requested second with the same latency, so its report comes after the one that throws and
    // shows that delivery goes on.
    InterstitialAd::load("unit", {}, [this](std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>) {
        log.add("next report");
    });
    advance(1);
    EXPECT_TRUE(capture->contains("ad sdk: a report threw: broken handler"));
    EXPECT_THAT(log.events(), ElementsAre("next report"));
}

TEST(RealClockNetworkTest, DeliversReportsThatAreDueWithoutAdvancingAnything) {
    // Built without a manual clock, so nothing here can move time on. The zero latency makes the
    // report due at once, and wait_idle() waits until it has run.
    SimulatedAdNetwork network;
    network.make_current();
    network.configure(AdFormat::interstitial, {.load_latency = 0});
    auto filled = std::make_shared<bool>(false);
    InterstitialAd::load("unit", {},
                         [filled](std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError>) {
                             *filled = ad != nullptr;
                         });
    network.wait_idle();
    EXPECT_TRUE(*filled);
}

TEST_F(SimulatedAdNetworkTest, StoppedNetworkDropsPendingReportsAndLaterCallsAreLogged) {
    auto capture = std::make_shared<CaptureSink>();
    const auto attached = log::attach(capture);
    // Its use count shows how many handlers still hold it, which tells a released report from one
    // that is merely waiting.
    auto witness = std::make_shared<int>(0);
    {
        auto clock = std::make_shared<ManualAdClock>();
        SimulatedAdNetwork short_lived(clock);
        short_lived.make_current();
        // The clock of this network is never moved, so the report is still pending when the block
        // ends and the network is destroyed.
        InterstitialAd::load(
            "unit", {},
            [witness](std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>) { ++*witness; });
    }
    EXPECT_EQ(*witness, 0);
    EXPECT_EQ(witness.use_count(), 1) << "the pending report was released unrun";

    // The fixture's network still exists but does not become current again when the short-lived
    // one ends, so this load and the banner's are ignored with a log line.
    InterstitialAd::load(
        "unit", {}, [witness](std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>) { ++*witness; });
    BannerView banner("unit", BannerSize::banner, BannerPosition::bottom);
    banner.load({});
    EXPECT_TRUE(capture->contains("ad sdk: load of unit ignored, no ad network is running"));
    EXPECT_TRUE(capture->contains("ad sdk: banner unit ignored, no ad network is running"));
    // Moves the fixture's clock, to show that the ignored load was not queued there either.
    advance(1);
    EXPECT_EQ(*witness, 0);
}

}  // namespace
}  // namespace skyramp::ad_sdk::testing
