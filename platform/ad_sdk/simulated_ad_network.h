#pragma once
// The ad network behind the SDK: decides fill, latency and failures per format, keeps the ads on screen,
// and delivers every report from its own worker thread, timed by an `AdClock`.
//
// Tests drive it with a `ManualAdClock`: advance the clock, then `wait_idle()` until every report that
// has come due is delivered. The game runs it on `RealAdClock`.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_sdk/ad_sdk.h"

namespace skyramp::ad_sdk {

// [SECTION] Clocks

class AdClock {
public:
    virtual ~AdClock() = default;
    /// Seconds since the clock started; safe from any thread.
    [[nodiscard]] virtual double now() const = 0;
    /// True when time passes without notice (the worker then sleeps until the next due report).
    [[nodiscard]] virtual bool runs_by_itself() const = 0;
    /// Calls `wake` after every jump of time; the handle unregisters it when released.
    [[nodiscard]] virtual std::shared_ptr<void> on_jump(std::function<void()> wake) = 0;
};

/// Steady real time, for the game.
class RealAdClock final : public AdClock {
public:
    RealAdClock();
    [[nodiscard]] double now() const override;
    [[nodiscard]] bool runs_by_itself() const override { return true; }
    [[nodiscard]] std::shared_ptr<void> on_jump(std::function<void()>) override { return nullptr; }

private:
    std::int64_t start_ns_;
};

/// Time that moves only when a test advances it.
class ManualAdClock final : public AdClock {
public:
    [[nodiscard]] double now() const override { return now_.load(); }
    [[nodiscard]] bool runs_by_itself() const override { return false; }
    [[nodiscard]] std::shared_ptr<void> on_jump(std::function<void()> wake) override;
    /// Moves time forward by `seconds` (negative is ignored) and wakes the networks on this clock.
    void advance(double seconds);

private:
    std::atomic<double> now_ = 0;
    std::mutex mutex_;
    std::uint64_t next_listener_ = 0;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> listeners_;
};

// [SECTION] Configuration

/// How the network answers one ad format.
struct FormatConfig {
    double fill_rate = 1;                            ///< 0..1, the share of loads that deliver an ad
    double load_latency = 0.5;                       ///< seconds from a load request to its result report
    std::optional<LoadAdError> forced_load_error{};  ///< when set, every load fails with it
    bool fail_show = false;                          ///< every show reports failed_to_open
    Reward reward{"coins", 10};                      ///< what a rewarded format pays
    double reward_countdown = 5;                     ///< seconds a rewarded format plays before it pays
    double auto_close_after = 0;            ///< seconds a shown full-screen ad stays; 0 = until closed
    std::int64_t paid_value_micros = 1000;  ///< banner earnings per impression, in USD micros
};

/// Ways the network misbehaves, as real ad networks do, for tests and unattended runs.
enum class AdFault {
    none,
    failing,               ///< init reports its adapters not ready; every load and show fails; nothing pays
    init_never_completes,  ///< `initialize` never reports
    late,                  ///< every report comes `late_by` seconds after its time
    twice,                 ///< every report is delivered twice
    closed_before_opened,  ///< a full-screen ad reports closed, then opened
};

/// "normal", "failing", "no-init", "late", "twice" or "out-of-order"; none for another name.
[[nodiscard]] std::optional<AdFault> parse_ad_fault(std::string_view name);

// [SECTION] What is on screen

struct BannerOnScreen {
    std::uint64_t id = 0;  ///< pass to `click_banner`
    std::string unit_id;
    SizeDp size;
    BannerPosition position = BannerPosition::bottom;
};

struct FullScreenOnScreen {
    AdFormat format = AdFormat::interstitial;
    std::string unit_id;
    double countdown_left = 0;  ///< seconds until a rewarded format pays; 0 for interstitials
    bool reward_granted = false;
    bool close_available = false;  ///< the close control may be shown and pressed
};

struct AdScreen {
    std::vector<BannerOnScreen> banners;  ///< filled, shown banners in creation order
    std::optional<FullScreenOnScreen> full_screen;
};

/// One load request as the network received it.
struct LoadRecord {
    std::string unit_id;
    std::vector<std::string> keywords;
};

// [SECTION] The network

/// Where reports run: on the network's own worker thread (as on a phone), or on the thread that calls
/// `pump`, for platforms without threads.
enum class Delivery { own_thread, pumped };

class SimulatedAdNetwork {
public:
    /// Starts the worker thread on `clock`, unless delivery is pumped.
    explicit SimulatedAdNetwork(std::shared_ptr<AdClock> clock = std::make_shared<RealAdClock>(),
                                Delivery delivery = Delivery::own_thread);
    /// Stops the worker; reports not yet delivered are dropped and the SDK calls that reach this network
    /// afterwards do nothing.
    ~SimulatedAdNetwork();
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    /// Makes the SDK's static calls (initialise, loads, new banners) reach this network.
    void make_current();

    /// Applies to loads and shows requested from now on.
    void configure(AdFormat format, const FormatConfig& config);
    [[nodiscard]] FormatConfig config(AdFormat format) const;
    /// Restarts the fill draws of every format from `seed`; the same seed and calls give the same fills.
    void set_seed(std::uint64_t seed);
    /// Seconds from `initialize` to its completion report (default 0).
    void set_initialization_latency(double seconds);
    /// Misbehaves as `fault` says from now on, whatever the formats are configured to do; `late_by` is
    /// the delay of the late fault.
    void set_fault(AdFault fault, double late_by = 5);

    /// Blocks until no report is due on the clock and none is being delivered. Returns at once when
    /// called from a report. Pumped: runs `pump`.
    void wait_idle();
    /// Pumped delivery: runs every report due by the clock's now, in due order, on this thread; call it
    /// once a frame. Does nothing from inside a report, or when the network has its own thread.
    void pump();

    /// Banners and the full-screen ad on a screen of `screen` dp, for drawing.
    [[nodiscard]] AdScreen on_screen(SizeDp screen) const;
    /// The renderer's close control: closes the full-screen ad if its control is available.
    bool press_close();
    /// Closes the full-screen ad whatever its state (a rewarded one then pays nothing). False if none.
    bool close_current();
    /// A tap on the full-screen ad: reports clicked.
    void click_current();
    /// A tap on a visible banner: reports opened, then closed when the user comes back (at once).
    void click_banner(std::uint64_t banner_id);
    /// Every load requested of `format`, oldest first.
    [[nodiscard]] std::vector<LoadRecord> load_requests(AdFormat format) const;

private:
    std::shared_ptr<detail::NetworkCore> core_;
};

}  // namespace skyramp::ad_sdk
