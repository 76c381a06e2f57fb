/*
 * Forwards the game's ad calls to the network core that is current. Loads and new banners look
 * that core up once; the ads and banners then hold it weakly, so they neither keep the network
 * alive nor fail when it is gone. Reports travel through a gate shared between the ad object and
 * the core, which lets them be replaced or cut off while the core still works.
 */
#include "platform/ad_sdk/ad_sdk.h"

#include <algorithm>
#include <cmath>

#include "platform/ad_sdk/network_core.h"
#include "platform/store/log.h"

namespace skyramp::ad_sdk {

namespace detail {

namespace {

// A function-local static is built on first use, so calls made during static initialisation find
// it ready.
std::mutex& current_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::weak_ptr<NetworkCore>& current_core() {
    static std::weak_ptr<NetworkCore> core;
    return core;
}

}  // namespace

void make_current(std::weak_ptr<NetworkCore> core) {
    std::lock_guard lock(current_mutex());
    current_core() = std::move(core);
}

// Turns the weak reference into a shared one under the lock, so the caller's network cannot vanish
// during its call; null once the network is gone.
std::shared_ptr<NetworkCore> current() {
    std::lock_guard lock(current_mutex());
    return current_core().lock();
}

}  // namespace detail

namespace {

std::shared_ptr<detail::NetworkCore> current_or_log(std::string_view call) {
    auto core = detail::current();
    if (!core) log::error("ad sdk: " + std::string(call) + " ignored, no ad network is running");
    return core;
}

// Adapts the core's untyped result to a typed ad. With no network running it returns after the log
// line and on_result is never called, so a caller must not wait for it unconditionally.
template <class Ad>
void load_full_screen(AdFormat format, std::string_view unit_id, const AdRequest& request,
                      LoadResult<Ad> on_result) {
    const auto core = current_or_log("load of " + std::string(unit_id));
    if (!core) return;
    core->load_full_screen(
        format, unit_id, request,
        [on_result = std::move(on_result)](std::optional<LoadAdError> error, const detail::AdParts& parts) {
            // With no one to receive it, the ad object is not even made.
            if (!on_result) return;
            if (error) {
                on_result(nullptr, std::move(error));
            } else {
                on_result(std::make_shared<Ad>(parts), std::nullopt);
            }
        });
}

}  // namespace

// [SECTION] Values

std::string AdError::to_string() const {
    return "Code: " + std::to_string(code) + ", Message: " + message;
}

std::string ResponseInfo::to_string() const {
    return "{ \"Response ID\": \"" + response_id + "\", \"Mediation Adapter Class Name\": \"" +
           mediation_adapter_class_name + "\" }";
}

SizeDp resolve_dp(BannerSize size, SizeDp screen) {
    switch (size) {
        case BannerSize::banner:
            return {320, 50};
        case BannerSize::medium_rectangle:
            return {300, 250};
        case BannerSize::smart_banner:
            // The limits are inclusive: a height of 400 dp gives 32, 720 gives 50 and 721 gives
            // 90.
            return {screen.width, screen.height <= 400 ? 32.0f : screen.height <= 720 ? 50.0f : 90.0f};
        case BannerSize::full_width_adaptive: {
            // Adaptive height grows with width but stays within 50..90 dp and 15% of the screen height.
            const float by_width = std::round(screen.width * 0.15625f);
            const float cap = std::min(90.0f, std::floor(screen.height * 0.15f));
            // A 360 x 640 screen gives 56 by width under a cap of 90, so 56; 800 x 360 gives 125
            // capped to 54. The minimum is applied last and beats the cap: 640 x 320 has a cap of
            // 48 but gets 50.
            return {screen.width, std::max(50.0f, std::min(by_width, cap))};
        }
    }
    return {};
}

// [SECTION] Initialisation

void initialize(std::function<void(const InitializationStatus&)> on_complete) {
    if (const auto core = current_or_log("initialise")) core->initialize(std::move(on_complete));
}

// [SECTION] Full-screen ads

FullScreenAd::FullScreenAd(const detail::AdParts& parts)
    : format_(parts.format),
      unit_id_(parts.unit_id),
      response_info_(parts.info),
      core_(parts.core),
      gate_(std::make_shared<detail::FullScreenGate>()) {}

FullScreenAd::~FullScreenAd() = default;

bool FullScreenAd::can_show() const {
    return !shown_ && !destroyed_ && !core_.expired();
}

// Leaves the gate open, unlike BannerView::destroy, so a show already under way can still deliver
// its reports.
void FullScreenAd::destroy() {
    destroyed_ = true;
}

void FullScreenAd::set_reports(FullScreenReports reports) {
    gate_->set(std::move(reports));
}

// A destroyed ad or a lost network gets only a log line, whereas a second show is reported to the
// game as ad_reused. The gate is handed over as a shared pointer, so reports can outlive this
// object.
void FullScreenAd::present(std::function<void(const Reward&)> on_earned) {
    const auto core = core_.lock();
    if (!core || destroyed_) {
        log::error("ad sdk: show of " + unit_id_ + " ignored, the ad is destroyed");
        return;
    }
    // The atomic exchange lets exactly one of several simultaneous calls through to the core.
    if (shown_.exchange(true)) {
        core->report_show_failure(gate_, {error_code::ad_reused, "The ad has already been shown."});
        return;
    }
    core->present(format_, unit_id_, gate_, std::move(on_earned));
}

void InterstitialAd::load(std::string_view unit_id, const AdRequest& request,
                          LoadResult<InterstitialAd> on_result) {
    load_full_screen(AdFormat::interstitial, unit_id, request, std::move(on_result));
}

void RewardedAd::load(std::string_view unit_id, const AdRequest& request, LoadResult<RewardedAd> on_result) {
    load_full_screen(AdFormat::rewarded, unit_id, request, std::move(on_result));
}

void RewardedInterstitialAd::load(std::string_view unit_id, const AdRequest& request,
                                  LoadResult<RewardedInterstitialAd> on_result) {
    load_full_screen(AdFormat::rewarded_interstitial, unit_id, request, std::move(on_result));
}

// [SECTION] Banners

BannerView::BannerView(std::string_view unit_id, BannerSize size, BannerPosition position)
    : size_(size), position_(position), gate_(std::make_shared<detail::BannerGate>()) {
    // Without a network, core_ stays empty and the later calls that lock it do nothing; the gate
    // exists either way, so set_reports and destroy still work.
    const auto core = current_or_log("banner " + std::string(unit_id));
    if (!core) return;
    core_ = core;
    id_ = core->add_banner(std::string(unit_id), size, position, gate_);
}

BannerView::~BannerView() {
    destroy();
}

void BannerView::load(const AdRequest& request) {
    if (const auto core = core_.lock()) core->load_banner(id_, request);
}

void BannerView::show() {
    if (const auto core = core_.lock()) core->set_banner_shown(id_, true);
}

void BannerView::hide() {
    if (const auto core = core_.lock()) core->set_banner_shown(id_, false);
}

void BannerView::destroy() {
    // Closed before the removal so that no report slips in between. This waits for a delivery on
    // another thread, so the caller must not hold a lock which that report needs; a report may
    // destroy its own banner because the gate's mutex is recursive.
    gate_->close();
    if (const auto core = core_.lock()) core->remove_banner(id_);
}

void BannerView::set_reports(BannerReports reports) {
    gate_->set(std::move(reports));
}

}  // namespace skyramp::ad_sdk
