#pragma once
// The mobile ad SDK as the game sees it: initialisation, interstitials, rewarded videos, rewarded
// interstitials and banners, each with its reports.
//
// Every report runs on the SDK's own worker thread, never on the caller's, just as a phone SDK delivers
// them. Game code must not touch engine state inside a report: set a flag and act on it in the next frame.
// Calls may be made from any thread, reports included.
//
// [SECTION] Values: requests, errors, rewards, sizes, positions
// [SECTION] Initialisation
// [SECTION] Full-screen ads: interstitial, rewarded, rewarded interstitial
// [SECTION] Banners

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skyramp::ad_sdk {

namespace detail {
class NetworkCore;
struct AdParts;
template <class Reports>
class ReportGate;
}  // namespace detail

// [SECTION] Values: requests, errors, rewards, sizes, positions

/// The ad network's published test unit ids; the SDK serves them like any other id.
namespace test_unit_id {
inline constexpr std::string_view interstitial = "ca-app-pub-3940256099942544/1033173712";
inline constexpr std::string_view banner = "ca-app-pub-3940256099942544/6300978111";
inline constexpr std::string_view rewarded = "ca-app-pub-3940256099942544/5224354917";
inline constexpr std::string_view rewarded_interstitial = "ca-app-pub-3940256099942544/5354046379";
}  // namespace test_unit_id

enum class AdFormat { banner, interstitial, rewarded, rewarded_interstitial };

struct AdRequest {
    std::vector<std::string> keywords;
};

/// Codes carried by `AdError` and `LoadAdError`.
namespace error_code {
inline constexpr int internal = 0;
inline constexpr int invalid_request = 1;
inline constexpr int network = 2;
inline constexpr int no_fill = 3;
inline constexpr int ad_reused = 4;        ///< a full-screen ad can be shown once only
inline constexpr int already_showing = 5;  ///< another full-screen ad is on screen
}  // namespace error_code

/// Why a full-screen ad could not be shown.
struct AdError {
    int code = error_code::internal;
    std::string message;
    /// "Code: 3, Message: No fill." — the text games put in their log lines.
    [[nodiscard]] std::string to_string() const;
};

/// Why a load delivered no ad.
struct LoadAdError : AdError {};

struct Reward {
    std::string type;
    double amount = 0;
};

/// What an ad earned when it was seen; reported by banners.
struct AdValue {
    std::int64_t value_micros = 0;
    std::string currency_code;
};

/// Which network answered a load; fixed for the life of the ad.
struct ResponseInfo {
    std::string response_id;
    std::string mediation_adapter_class_name;
    /// The whole answer as one line of text, for logs.
    [[nodiscard]] std::string to_string() const;
};

struct SizeDp {
    float width = 0;
    float height = 0;
    friend bool operator==(const SizeDp&, const SizeDp&) = default;
};

enum class BannerSize {
    smart_banner,         ///< full screen width; 32, 50 or 90 dp high by screen height
    banner,               ///< 320 x 50 dp
    medium_rectangle,     ///< 300 x 250 dp
    full_width_adaptive,  ///< anchored adaptive for the current orientation: full width, 50..90 dp high
};

/// The size in dp that `size` takes on a screen of `screen` dp.
[[nodiscard]] SizeDp resolve_dp(BannerSize size, SizeDp screen);

enum class BannerPosition { top, bottom, top_left, top_right, bottom_left, bottom_right, center };

// [SECTION] Initialisation

struct InitializationStatus {
    std::map<std::string, bool> adapter_ready;  ///< mediation adapter class name -> ready
};

/// Starts the SDK; `on_complete` runs once on the SDK thread when it is ready. Logs an error and never
/// reports when no ad network is current.
void initialize(std::function<void(const InitializationStatus&)> on_complete);

// [SECTION] Full-screen ads: interstitial, rewarded, rewarded interstitial

struct FullScreenReports {
    std::function<void()> opened{};
    std::function<void(const AdError&)> failed_to_open{};
    std::function<void()> closed{};
    std::function<void()> impression{};
    std::function<void()> clicked{};
};

/// A loaded full-screen ad, owned by the game through a shared pointer. It can be shown once.
///
/// `destroy` ends the ad: it can no longer be shown and a later `show` reports nothing. A show that was
/// asked for before `destroy` still runs its course on screen and delivers its reports (opened, reward,
/// closed), because the user is looking at it; games may release an ad right after showing it.
class FullScreenAd {
  public:
    /// Made by the SDK when a load fills; games receive ads only through a load's result report.
    explicit FullScreenAd(const detail::AdParts& parts);
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;
    virtual ~FullScreenAd();

    /// True until the ad has been shown or destroyed.
    [[nodiscard]] bool can_show() const;
    /// Ends the ad: no later show. A show asked for before still runs its course. Idempotent.
    void destroy();
    /// Which network filled the ad; fixed at load.
    [[nodiscard]] const ResponseInfo& response_info() const { return response_info_; }
    /// The unit id the ad was loaded for.
    [[nodiscard]] const std::string& unit_id() const { return unit_id_; }
    /// Replaces every report; an empty set detaches them. Waits for a report being delivered.
    void set_reports(FullScreenReports reports);

  protected:
    /// Puts the ad on screen; `on_earned` (may be empty) runs when a rewarded countdown ends.
    void present(std::function<void(const Reward&)> on_earned);

  private:
    AdFormat format_;
    std::string unit_id_;
    ResponseInfo response_info_;
    std::weak_ptr<detail::NetworkCore> core_;
    std::shared_ptr<detail::ReportGate<FullScreenReports>> gate_;
    std::atomic<bool> shown_ = false;
    std::atomic<bool> destroyed_ = false;
};

/// The result report of a load: exactly one of `ad` and `error` is set.
template <class Ad>
using LoadResult = std::function<void(std::shared_ptr<Ad> ad, std::optional<LoadAdError> error)>;

class InterstitialAd final : public FullScreenAd {
  public:
    /// Requests one interstitial; `on_result` runs on the SDK thread after the network's load latency.
    static void load(std::string_view unit_id, const AdRequest& request,
                     LoadResult<InterstitialAd> on_result);
    /// Shows the ad; reports opened + impression, or failed_to_open when it cannot be shown.
    void show() { present({}); }
    using FullScreenAd::FullScreenAd;
};

class RewardedAd final : public FullScreenAd {
  public:
    /// Requests one rewarded video; `on_result` runs on the SDK thread after the load latency.
    static void load(std::string_view unit_id, const AdRequest& request, LoadResult<RewardedAd> on_result);
    /// Shows the video; `on_earned` runs once on the SDK thread when its countdown ends, never if the
    /// video is closed before.
    void show(std::function<void(const Reward&)> on_earned) { present(std::move(on_earned)); }
    using FullScreenAd::FullScreenAd;
};

class RewardedInterstitialAd final : public FullScreenAd {
  public:
    /// Requests one rewarded interstitial; the request's keywords are recorded by the network.
    static void load(std::string_view unit_id, const AdRequest& request,
                     LoadResult<RewardedInterstitialAd> on_result);
    /// As `RewardedAd::show`.
    void show(std::function<void(const Reward&)> on_earned) { present(std::move(on_earned)); }
    using FullScreenAd::FullScreenAd;
};

// [SECTION] Banners

struct BannerReports {
    std::function<void()> loaded{};
    std::function<void(const LoadAdError&)> load_failed{};
    std::function<void()> opened{};  ///< the user tapped the banner and its page covers the game
    std::function<void()> closed{};  ///< the user came back from that page
    std::function<void(const AdValue&)> paid{};
};

/// A banner slot at a screen anchor. It is shown from creation on (as phone SDKs do) and appears once a
/// load has filled it. After `destroy` (or destruction) no report of it runs, a late load result neither.
class BannerView {
  public:
    /// Registers the slot with the current network; without one the banner stays inert (error logged).
    BannerView(std::string_view unit_id, BannerSize size, BannerPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    /// Requests a creative; reports loaded or load_failed after the load latency. A newer load supersedes
    /// an outstanding one, whose result is dropped.
    void load(const AdRequest& request);
    /// Makes the banner visible (once it is filled); the first sight of a creative reports paid.
    void show();
    /// Takes the banner off screen; it stays loaded.
    void hide();
    /// Removes the banner; waits for a report of it being delivered on another thread. Idempotent.
    void destroy();
    /// Replaces every report; an empty set detaches them.
    void set_reports(BannerReports reports);

    /// The size and anchor given at creation.
    [[nodiscard]] BannerSize size() const { return size_; }
    [[nodiscard]] BannerPosition position() const { return position_; }

  private:
    BannerSize size_;
    BannerPosition position_;
    std::uint64_t id_ = 0;
    std::weak_ptr<detail::NetworkCore> core_;
    std::shared_ptr<detail::ReportGate<BannerReports>> gate_;
};

}  // namespace skyramp::ad_sdk
