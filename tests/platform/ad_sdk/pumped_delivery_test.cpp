// A network without a thread of its own, as platforms without threads run it: reports run on the thread
// that pumps, in the order and at the times the threaded network delivers them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/ad_sdk/ad_sdk_fixture.h"

namespace skyramp::ad_sdk::testing {
namespace {

/// The reports of a rewarded show on `network`, with the clock moved on in one-second steps.
std::vector<std::string> rewarded_show(SimulatedAdNetwork& network, ManualAdClock& clock, ReportLog& log) {
    network.make_current();
    auto config = network.config(AdFormat::rewarded);
    config.auto_close_after = 6;
    network.configure(AdFormat::rewarded, config);
    std::shared_ptr<RewardedAd> ad;
    RewardedAd::load("unit", {},
                     [&](std::shared_ptr<RewardedAd> loaded, std::optional<LoadAdError>) { ad = loaded; });
    clock.advance(1);
    network.wait_idle();
    if (!ad) return {"no ad"};
    ad->set_reports(log.full_screen());
    ad->show(log.earned());
    for (int second = 0; second < 10; ++second) {
        clock.advance(1);
        network.wait_idle();
    }
    return log.events();
}

TEST(PumpedDeliveryTest, ReportsRunOnThePumpingThreadInTheThreadedOrder) {
    auto threaded_clock = std::make_shared<ManualAdClock>();
    ReportLog threaded_log;
    SimulatedAdNetwork threaded(threaded_clock);
    const auto expected = rewarded_show(threaded, *threaded_clock, threaded_log);

    auto clock = std::make_shared<ManualAdClock>();
    ReportLog log;
    SimulatedAdNetwork pumped(clock, Delivery::pumped);
    pumped.make_current();
    bool reported = false;
    initialize([&](const InitializationStatus&) { reported = true; });
    clock->advance(1);
    EXPECT_FALSE(reported) << "nothing runs until the pump";
    pumped.pump();
    EXPECT_TRUE(reported);

    EXPECT_THAT(rewarded_show(pumped, *clock, log), ::testing::ElementsAreArray(expected));
    for (const auto& thread : log.threads()) EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_THAT(expected, ::testing::ElementsAre("opened", "impression", "earned 10 coins", "closed"));
}

}  // namespace
}  // namespace skyramp::ad_sdk::testing
