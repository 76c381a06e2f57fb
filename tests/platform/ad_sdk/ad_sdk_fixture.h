#pragma once
// A simulated network on a manual clock, made current for the SDK, and a log of the reports it delivers.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ad_sdk/ad_sdk.h"
#include "platform/ad_sdk/simulated_ad_network.h"

namespace skyramp::ad_sdk::testing {

/// Reports in order of arrival, with the thread each ran on. Written from the SDK thread.
class ReportLog {
  public:
    void add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        threads_.push_back(std::this_thread::get_id());
    }
    [[nodiscard]] std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    [[nodiscard]] std::vector<std::thread::id> threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    [[nodiscard]] std::function<void()> note(std::string event) {
        return [this, event] { add(event); };
    }
    [[nodiscard]] std::function<void(const Reward&)> earned() {
        return [this](const Reward& reward) {
            std::ostringstream text;
            text << "earned " << reward.amount << " " << reward.type;
            add(text.str());
        };
    }
    [[nodiscard]] FullScreenReports full_screen() {
        return {note("opened"), [this](const AdError& error) { add("failed_to_open " + error.to_string()); },
                note("closed"), note("impression"), note("clicked")};
    }
    [[nodiscard]] BannerReports banner() {
        return {note("loaded"), [this](const LoadAdError& error) { add("load_failed " + error.to_string()); },
                note("opened"), note("closed"),
                [this](const AdValue& value) { add("paid " + std::to_string(value.value_micros)); }};
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<std::thread::id> threads_;
};

/// For naming parameterised cases.
inline std::string format_name(const ::testing::TestParamInfo<AdFormat>& info) {
    constexpr const char* names[] = {"banner", "interstitial", "rewarded", "rewarded_interstitial"};
    return names[static_cast<int>(info.param)];
}

template <class Ad>
constexpr AdFormat format_of() {
    if constexpr (std::is_same_v<Ad, InterstitialAd>) return AdFormat::interstitial;
    if constexpr (std::is_same_v<Ad, RewardedAd>) return AdFormat::rewarded;
    if constexpr (std::is_same_v<Ad, RewardedInterstitialAd>) return AdFormat::rewarded_interstitial;
}

class AdSdkTest : public ::testing::Test {
  protected:
    AdSdkTest() { network.make_current(); }

    /// Moves time on and waits until every report due by then has run (0 delivers what is due now).
    void advance(double seconds) {
        clock->advance(seconds);
        network.wait_idle();
    }

    /// Loads one ad of type `Ad` and waits out the load latency; null when the load did not fill.
    template <class Ad>
    std::shared_ptr<Ad> load_filled(std::string_view unit_id = "unit") {
        auto loaded = std::make_shared<std::shared_ptr<Ad>>();
        Ad::load(unit_id, {}, [loaded](std::shared_ptr<Ad> ad, std::optional<LoadAdError>) { *loaded = ad; });
        advance(network.config(format_of<Ad>()).load_latency);
        return *loaded;
    }

    /// Loads and shows a rewarded format, its reports and reward into `log`.
    std::shared_ptr<FullScreenAd> show_rewarded(AdFormat format) {
        if (format == AdFormat::rewarded) return show_rewarded_as<RewardedAd>();
        return show_rewarded_as<RewardedInterstitialAd>();
    }

    std::shared_ptr<ManualAdClock> clock = std::make_shared<ManualAdClock>();
    ReportLog log;  // outlives the network, whose reports write to it
    SimulatedAdNetwork network{clock};

  private:
    template <class Ad>
    std::shared_ptr<FullScreenAd> show_rewarded_as() {
        auto ad = load_filled<Ad>();
        if (!ad) return nullptr;
        ad->set_reports(log.full_screen());
        ad->show(log.earned());
        return ad;
    }
};

inline const SizeDp phone_landscape{800, 360};

}  // namespace skyramp::ad_sdk::testing
