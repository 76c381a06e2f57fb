#pragma once
// The ad components in the scene "AdsTest" (network manager, facade, rewarded managers and the house ads),
// driven by the harness's simulated ad network on its frame clock.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ads/ad_mob_manager.h"
#include "ads/ads_components.h"
#include "ads/ads_wrapper.h"
#include "ads/cp_ad_manager.h"
#include "ads/rewarded_interstital_manager.h"
#include "platform/ad_sdk/simulated_ad_network.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {

using ad_sdk::AdFormat;

/// A phone held sideways, in dp.
inline constexpr ad_sdk::SizeDp phone{800, 360};

class AdsTest : public EngineTest {
protected:
    AdsTest() {
        register_ads_components(ComponentRegistry::global());
        h.engine().scenes().add_source(
            std::make_shared<FolderSceneSource>(std::string(SKYRAMP_SOURCE_DIR) + "/tests/data/scenes"));
    }

    /// Loads "AdsTest" and runs until the SDK is ready and its first ads have loaded (or failed).
    void ready() {
        ASSERT_TRUE(h.load("AdsTest"));
        h.advance_real(1.0);
        ASSERT_TRUE(network().IsInitialized());
    }

    AdsWrapper& facade() { return *AdsWrapper::Instance(); }
    AdMobManager& network() { return *AdMobManager::adManager; }
    CPAdManager& house() { return *CPAdManager::instance; }

    /// Changes what the simulated network does for loads and shows asked for from now on.
    void configure(AdFormat format, const std::function<void(ad_sdk::FormatConfig&)>& change) {
        auto config = h.ads().config(format);
        change(config);
        h.ads().configure(format, config);
    }
    /// Every load of `format` fails with "no fill" from now on.
    void fail_loads(AdFormat format) {
        configure(format, [](ad_sdk::FormatConfig& c) {
            c.forced_load_error = ad_sdk::LoadAdError{{ad_sdk::error_code::no_fill, "No fill."}};
        });
    }
    /// Runs frames until the network delivers the earned report of the full-screen ad on screen. The report
    /// arrives on the network's thread between two frames; `paid()` must stay 0 until then and be 1 at the
    /// end of the engine frame that follows it.
    void expect_paid_in_the_frame_after_the_report(const std::function<size_t()>& paid) {
        const double until = h.engine().time().real_time() + 10;
        while (h.engine().time().real_time() < until) {
            h.frame();
            const auto full_screen = screen().full_screen;
            if (full_screen && full_screen->reward_granted) {
                EXPECT_EQ(paid(), 1u) << "paid in the frame after the earned report";
                return;
            }
            ASSERT_EQ(paid(), 0u) << "paid before the earned report";
        }
        ADD_FAILURE() << "no earned report within 10 s";
    }
    void go_offline() { h.engine().device().reachability = Reachability::not_reachable; }
    void go_online() { h.engine().device().reachability = Reachability::via_local_area; }

    [[nodiscard]] ad_sdk::AdScreen screen() { return h.ads().on_screen(phone); }
    [[nodiscard]] size_t loads(AdFormat format) { return h.ads().load_requests(format).size(); }
    [[nodiscard]] size_t logged(const std::string& text) { return h.log().count(text); }
    /// A line of the network manager, with its tag.
    [[nodiscard]] static std::string network_line(const std::string& text) {
        return std::string(AdMobManager::TAG) + text;
    }
};

}  // namespace skyramp::testing
