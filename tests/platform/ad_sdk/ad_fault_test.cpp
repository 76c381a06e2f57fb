// The network's fault modes, report by report: what a rewarded show delivers under each, and the failing
// and silent modes for every format.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/platform/ad_sdk/ad_sdk_fixture.h"

namespace skyramp::ad_sdk::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The reward falls due at second 5 and the close at second 6, so a show runs to its end well
// inside the 20 seconds the test steps through. A close before the countdown ends would leave out
// the earned report and break the expected lists.
constexpr double countdown = 5;
constexpr double close_after = 6;

struct ShowCase {
    // Becomes the suffix of the generated test name, where GoogleTest takes letters, digits and
    // underscores but no hyphens.
    const char* name;
    AdFault fault;
    std::vector<std::string> reports;
};

// Expected reports in order of arrival. Under twice, opened and impression repeat as a pair, while
// earned and closed each repeat back to back. The late row equals the normal one because only the
// times differ, which the test checks separately.
const ShowCase show_cases[] = {
    {"normal", AdFault::none, {"opened", "impression", "earned 10 coins", "closed"}},
    {"late", AdFault::late, {"opened", "impression", "earned 10 coins", "closed"}},
    {"twice",
     AdFault::twice,
     {"opened", "impression", "opened", "impression", "earned 10 coins", "earned 10 coins", "closed",
      "closed"}},
    {"closed_before_opened",
     AdFault::closed_before_opened,
     {"earned 10 coins", "closed", "opened", "impression"}},
};

class RewardedShowUnderFaultTest : public AdSdkTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(RewardedShowUnderFaultTest, DeliversTheReportsOfTheFault) {
    auto config = network.config(AdFormat::rewarded);
    config.reward_countdown = countdown;
    config.auto_close_after = close_after;
    network.configure(AdFormat::rewarded, config);
    // Set before the load, because the late fault holds back the load result as well as the
    // reports of the show.
    network.set_fault(GetParam().fault);
    std::shared_ptr<RewardedAd> ad;
    RewardedAd::load("unit", {}, [&](std::shared_ptr<RewardedAd> loaded, std::optional<LoadAdError>) {
        // A report that carries no ad leaves an ad received earlier in place.
        if (loaded) ad = loaded;
    });
    advance(config.load_latency);
    ASSERT_EQ(ad != nullptr, GetParam().fault != AdFault::late) << "a late load result is not there yet";
    // Gives the late load time to arrive. For the other faults the extra seconds change nothing,
    // since the ad is not shown yet.
    advance(5);
    ASSERT_TRUE(ad);
    ad->set_reports(log.full_screen());
    ad->show(log.earned());
    // Delivers only what is due at the moment of the show, which under the late fault has to be
    // nothing.
    advance(0);
    if (GetParam().fault == AdFault::late) {
        EXPECT_TRUE(log.events().empty()) << "opened came on time";
    }
    // The full list is compared after the last step, so a missing, surplus or misplaced report
    // fails the case.
    for (int second = 0; second < 20; ++second) advance(1);
    EXPECT_THAT(log.events(), ElementsAreArray(GetParam().reports));
}

INSTANTIATE_TEST_SUITE_P(Faults, RewardedShowUnderFaultTest, ::testing::ValuesIn(show_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdSdkTest, FailingNetworkInitialisesUnreadyAndFailsEveryLoadAndShow) {
    // Loaded while the network still works, as a load under the failing fault yields no ad whose
    // show could then be tested.
    auto loaded_before = load_filled<InterstitialAd>();
    ASSERT_TRUE(loaded_before);
    network.set_fault(AdFault::failing);
    std::optional<InitializationStatus> status;
    initialize([&](const InitializationStatus& s) { status = s; });
    std::vector<int> load_errors;
    auto note_error = [&](std::optional<LoadAdError> error) {
        // A load that reports no error is entered as -1, so an unexpected fill shows up in the
        // list instead of going unnoticed.
        load_errors.push_back(error ? error->code : -1);
    };
    InterstitialAd::load("unit", {}, [&](auto, std::optional<LoadAdError> e) { note_error(e); });
    RewardedAd::load("unit", {}, [&](auto, std::optional<LoadAdError> e) { note_error(e); });
    RewardedInterstitialAd::load("unit", {}, [&](auto, std::optional<LoadAdError> e) { note_error(e); });
    BannerView banner("unit", BannerSize::banner, BannerPosition::bottom);
    banner.set_reports(log.banner());
    banner.load({});
    loaded_before->set_reports(log.full_screen());
    loaded_before->show();
    advance(1);

    ASSERT_TRUE(status);
    for (const auto& [adapter, ready] : status->adapter_ready) EXPECT_FALSE(ready) << adapter;
    // The loop above passes on an empty map, so this makes sure that at least one adapter was
    // reported.
    EXPECT_FALSE(status->adapter_ready.empty());
    EXPECT_THAT(load_errors, ElementsAre(error_code::network, error_code::network, error_code::network));
    // The banner's load is requested before the show, yet its failure is expected second. The log
    // holds only these two because the other three loads write to load_errors.
    EXPECT_THAT(log.events(), ElementsAre("failed_to_open Code: 0, Message: The ad failed to show.",
                                          "load_failed Code: 2, Message: The network is failing."));
    EXPECT_FALSE(network.on_screen(phone_landscape).full_screen);
}

TEST_F(AdSdkTest, InitialisationThatNeverCompletesNeverReports) {
    network.set_fault(AdFault::init_never_completes);
    bool reported = false;
    initialize([&](const InitializationStatus&) { reported = true; });
    // Ten steps of 60 seconds give the report ten minutes of clock time to turn up.
    for (int minute = 0; minute < 10; ++minute) advance(60);
    EXPECT_FALSE(reported);
}

TEST(AdFaultNames, EveryLaunchNameReadsAsItsFault) {
    // The launch names are not the enumerator names: "no-init" stands for init_never_completes and
    // "out-of-order" for closed_before_opened. Matching is case-sensitive, as "failing" is known
    // and "Failing" is not.
    const std::pair<const char*, AdFault> names[] = {{"normal", AdFault::none},
                                                     {"failing", AdFault::failing},
                                                     {"no-init", AdFault::init_never_completes},
                                                     {"late", AdFault::late},
                                                     {"twice", AdFault::twice},
                                                     {"out-of-order", AdFault::closed_before_opened}};
    for (const auto& [name, fault] : names) EXPECT_EQ(parse_ad_fault(name), fault) << name;
    EXPECT_FALSE(parse_ad_fault("Failing"));
    EXPECT_FALSE(parse_ad_fault(""));
}

}  // namespace
}  // namespace skyramp::ad_sdk::testing
