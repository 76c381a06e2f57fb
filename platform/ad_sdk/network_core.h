#pragma once
// Inside the ad SDK: the network's shared state and worker, and the gate every report passes through.
// Not for game code.
//
// Lock order: a report gate may be held while the network's mutex is taken (a report calling the SDK),
// never the other way round; no user code runs under the network's mutex.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ad_sdk/ad_sdk.h"
#include "platform/ad_sdk/simulated_ad_network.h"

namespace skyramp::ad_sdk::detail {

/// Holds an ad's reports. A delivery runs under the gate's lock, so replacing the reports or closing the
/// gate from another thread waits for it, while the report itself may call back into its own ad.
template <class Reports>
class ReportGate {
public:
    void set(Reports reports) {
        std::lock_guard lock(mutex_);
        reports_ = std::move(reports);
    }
    /// No delivery after this returns.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    /// Runs `deliver(reports)` on a copy, so a report that replaces the reports does not free itself.
    template <class Deliver>
    void deliver(Deliver&& deliver) {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        const Reports reports = reports_;
        deliver(reports);
    }

private:
    std::recursive_mutex mutex_;
    Reports reports_;
    bool closed_ = false;
};

using FullScreenGate = ReportGate<FullScreenReports>;
using BannerGate = ReportGate<BannerReports>;

/// Everything a filled full-screen load hands to the ad it creates.
struct AdParts {
    AdFormat format = AdFormat::interstitial;
    std::string unit_id;
    ResponseInfo info;
    std::weak_ptr<NetworkCore> core;
};

class NetworkCore : public std::enable_shared_from_this<NetworkCore> {
public:
    using FullScreenLoaded = std::function<void(std::optional<LoadAdError> error, const AdParts& parts)>;

    explicit NetworkCore(std::shared_ptr<AdClock> clock);
    ~NetworkCore();
    void start(Delivery delivery);
    /// Drops what is pending and ends the worker (joined, or let go when called from a report).
    void stop();

    void configure(AdFormat format, const FormatConfig& config);
    [[nodiscard]] FormatConfig config(AdFormat format) const;
    void set_seed(std::uint64_t seed);
    void set_initialization_latency(double seconds);
    void set_fault(AdFault fault, double late_by);
    void wait_idle();
    void pump();

    void initialize(std::function<void(const InitializationStatus&)> on_complete);
    void load_full_screen(AdFormat format, std::string_view unit_id, const AdRequest& request,
                          FullScreenLoaded deliver);
    void present(AdFormat format, const std::string& unit_id, std::shared_ptr<FullScreenGate> gate,
                 std::function<void(const Reward&)> on_earned);
    void report_show_failure(std::shared_ptr<FullScreenGate> gate, AdError error);
    bool close(bool only_with_control);
    void click_current();

    std::uint64_t add_banner(std::string unit_id, BannerSize size, BannerPosition position,
                             std::shared_ptr<BannerGate> gate);
    void load_banner(std::uint64_t id, const AdRequest& request);
    void set_banner_shown(std::uint64_t id, bool shown);
    void remove_banner(std::uint64_t id);
    void click_banner(std::uint64_t id);

    [[nodiscard]] AdScreen on_screen(SizeDp screen) const;
    [[nodiscard]] std::vector<LoadRecord> load_requests(AdFormat format) const;

private:
    struct Presentation {
        std::uint64_t id = 0;
        AdFormat format = AdFormat::interstitial;
        std::string unit_id;
        std::shared_ptr<FullScreenGate> gate;
        std::function<void(const Reward&)> on_earned;
        Reward reward;
        double reward_at = 0;
        bool reward_granted = false;
        bool opened_reported = false;
    };
    struct Banner {
        std::string unit_id;
        BannerSize size = BannerSize::banner;
        BannerPosition position = BannerPosition::bottom;
        std::shared_ptr<BannerGate> gate;
        std::uint64_t load_generation = 0;
        bool filled = false;
        bool shown = true;
        bool impression_reported = false;
    };
    struct LoadOutcome {
        double latency = 0;
        std::optional<LoadAdError> error;
        ResponseInfo info;
    };
    using TaskKey = std::pair<double, std::uint64_t>;  // due time, then order of posting

    void run();
    /// Runs the first due task with the lock let go meanwhile.
    void run_first_locked(std::unique_lock<std::mutex>& lock);
    [[nodiscard]] bool due_locked() const;
    void wake();
    /// Schedules a report to the game; the late and twice faults apply to it.
    void post_locked(double delay, std::function<void()> task);
    /// Schedules a change of the network's own state (a countdown ending, an ad closing, a load
    /// finishing), which no fault moves.
    void post_event_locked(double delay, std::function<void()> task);
    void post_opened_locked(const std::shared_ptr<FullScreenGate>& gate);
    [[nodiscard]] double now_locked() const;
    [[nodiscard]] bool idle_locked() const;
    LoadOutcome decide_load_locked(AdFormat format, std::string_view unit_id, const AdRequest& request);
    void grant_reward(std::uint64_t presentation_id);
    void auto_close(std::uint64_t presentation_id);
    std::optional<Presentation> close_locked();
    void finish_banner_load(std::uint64_t id, std::uint64_t generation, std::optional<LoadAdError> error);
    void post_paid_if_first_sight_locked(Banner& banner);

    std::shared_ptr<AdClock> clock_;
    mutable std::mutex mutex_;
    std::condition_variable work_cv_;
    std::condition_variable idle_cv_;
    std::map<TaskKey, std::function<void()>> tasks_;
    std::uint64_t next_task_ = 0;
    bool running_task_ = false;
    std::thread::id report_thread_;  ///< the thread of the report being delivered
    bool pumped_ = false;
    double running_due_ = 0;
    bool stopping_ = false;

    std::vector<FormatConfig> configs_;
    std::vector<std::mt19937_64> fill_draws_;
    std::vector<std::vector<LoadRecord>> loads_;
    double initialization_latency_ = 0;
    AdFault fault_ = AdFault::none;
    double late_by_ = 0;
    std::uint64_t next_response_ = 0;

    std::optional<Presentation> showing_;
    std::uint64_t next_presentation_ = 0;
    std::map<std::uint64_t, Banner> banners_;
    std::uint64_t next_banner_ = 0;

    std::thread worker_;
    std::shared_ptr<void> jump_listener_;
};

/// The network the SDK's static calls reach; none until one is made current.
void make_current(std::weak_ptr<NetworkCore> core);
[[nodiscard]] std::shared_ptr<NetworkCore> current();

}  // namespace skyramp::ad_sdk::detail
