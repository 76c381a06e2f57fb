/*
 * Simulates an ad network as a queue of timed tasks: a load or show decides its outcome under the
 * core's mutex, then posts a task that delivers the report once the clock reaches its due time.
 * Tasks are ordered by due time, then by a sequence number, and run with the mutex released, on a
 * worker thread or inside `pump`. Full-screen ads share one on-screen slot, while banners are kept
 * by id and looked up again at each later step. `start` has to follow construction, and `stop`
 * drops whatever is still queued. The public class at the end forwards to the core.
 */
#include "platform/ad_sdk/simulated_ad_network.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/ad_sdk/network_core.h"
#include "platform/store/log.h"

namespace skyramp::ad_sdk {

namespace {

// `index_of` casts the enum value straight to an index into vectors of this size, so the formats
// must be numbered 0 to 3. `set_seed` also uses it as the stride between seeds, which changes the
// fills of every seed if this number changes.
constexpr size_t format_count = 4;
constexpr std::uint64_t default_seed = 1;
constexpr const char* adapter_class_name = "SimulatedAdNetworkAdapter";

size_t index_of(AdFormat format) {
    return static_cast<size_t>(format);
}

bool is_rewarded(AdFormat format) {
    return format == AdFormat::rewarded || format == AdFormat::rewarded_interstitial;
}

// A uniform draw in [0, 1) from the top 53 bits, the same on every platform.
double uniform(std::mt19937_64& engine) {
    // Dropping 11 bits leaves 53, which a double holds exactly, so nothing rounds up to 1. A raw
    // draw of 2^63 becomes 2^52 and then 0.5; the largest possible result is 1 - 2^-53.
    return static_cast<double>(engine() >> 11) * 0x1.0p-53;
}

template <class Report, class... Args>
void call(const Report& report, const Args&... args) {
    // Reports are optional: an empty `std::function` is skipped here, where invoking it would
    // throw `std::bad_function_call`.
    if (report) report(args...);
}

// A game report that throws must not take the worker, and every later report, down with it.
void run_report(const std::function<void()>& report) {
    try {
        report();
    } catch (const std::exception& error) {
        log::error(std::string("ad sdk: a report threw: ") + error.what());
    } catch (...) {
        log::error("ad sdk: a report threw");
    }
}

std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::optional<AdFault> parse_ad_fault(std::string_view name) {
    // The match is exact and case-sensitive, so "Late" and "" both give `nullopt`. "normal" gives
    // `AdFault::none`, which a caller can tell apart from an unknown name.
    static constexpr std::pair<std::string_view, AdFault> names[] = {
        {"normal", AdFault::none},
        {"failing", AdFault::failing},
        {"no-init", AdFault::init_never_completes},
        {"late", AdFault::late},
        {"twice", AdFault::twice},
        {"out-of-order", AdFault::closed_before_opened},
    };
    for (const auto& [text, fault] : names)
        if (text == name) return fault;
    return std::nullopt;
}

// [SECTION] Clocks

RealAdClock::RealAdClock() : start_ns_(steady_ns()) {}

double RealAdClock::now() const {
    // The subtraction is done in integer nanoseconds before the conversion, so the double carries
    // only the short span since the start and keeps its precision.
    return static_cast<double>(steady_ns() - start_ns_) * 1e-9;
}

std::shared_ptr<void> ManualAdClock::on_jump(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = ++next_listener_;
    listeners_.emplace_back(id, std::move(wake));
    // The handle owns a null pointer, yet its deleter still runs when the last copy is released,
    // and that is what unregisters the listener. It compares equal to null even while registered,
    // so don't test it for success. The deleter uses `this`, so the clock must still exist at that
    // moment.
    return std::shared_ptr<void>(nullptr, [this, id](void*) {
        std::lock_guard lock(mutex_);
        std::erase_if(listeners_, [id](const auto& listener) { return listener.first == id; });
    });
}

void ManualAdClock::advance(double seconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!(seconds > 0)) return;
    // A compare-exchange rather than fetch_add: not every standard library has the floating-point one.
    for (double t = now_.load(); !now_.compare_exchange_weak(t, t + seconds);) {
    }
    // The time has already moved when the listeners run, so a woken worker sees the new value.
    // They are called from a copy, outside the lock, because a listener that registers or releases
    // a handle takes the same mutex. One unregistered after the copy was made may still be called
    // once.
    std::vector<std::pair<std::uint64_t, std::function<void()>>> listeners;
    {
        std::lock_guard lock(mutex_);
        listeners = listeners_;
    }
    for (const auto& listener : listeners) listener.second();
}

namespace detail {

// [SECTION] Worker and time

NetworkCore::NetworkCore(std::shared_ptr<AdClock> clock)
    : clock_(std::move(clock)), configs_(format_count), fill_draws_(format_count), loads_(format_count) {
    set_seed(default_seed);
}

NetworkCore::~NetworkCore() = default;

// Kept apart from the constructor because `weak_from_this` and `shared_from_this` work only once a
// shared pointer owns the core. Pumped delivery needs neither thread nor listener. The listener
// holds a weak pointer, since the core owns the clock and a strong one would tie the two into a
// cycle.
void NetworkCore::start(Delivery delivery) {
    if (delivery == Delivery::pumped) {
        pumped_ = true;
        return;
    }
    jump_listener_ = clock_->on_jump([weak = weak_from_this()] {
        if (auto core = weak.lock()) core->wake();
    });
    // The worker keeps the core alive, so a network let go from inside a report stays valid until then.
    // It starts under the lock so that it sees `worker_` assigned.
    std::lock_guard lock(mutex_);
    worker_ = std::thread([self = shared_from_this()] { self->run(); });
}

void NetworkCore::stop() {
    // The queue and the current ad are swapped into locals, so the callbacks they hold are
    // destroyed after the mutex is released. Their destructors may then call back into the core
    // without deadlocking.
    std::map<TaskKey, std::function<void()>> dropped;
    std::optional<Presentation> on_screen;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        dropped.swap(tasks_);
        on_screen.swap(showing_);
    }
    work_cv_.notify_all();
    idle_cv_.notify_all();
    // When a report on the worker itself ends the network, joining would mean a thread waiting for
    // itself. Detaching lets the report return; `run` then sees `stopping_` and leaves, and the
    // worker's own reference keeps the core alive until that point.
    if (worker_.get_id() == std::this_thread::get_id()) {
        worker_.detach();
    } else if (worker_.joinable()) {
        worker_.join();
    }
}

// The empty critical section closes a gap. The worker holds the mutex from its due check until it
// waits, so after passing through here it is either already waiting and gets the notification, or
// has yet to check and sees the new time.
void NetworkCore::wake() {
    { std::lock_guard lock(mutex_); }
    work_cv_.notify_all();
}

void NetworkCore::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!due_locked()) {
            idle_cv_.notify_all();
            // On a clock that moves only by jumps, sleeping for a duration would be meaningless,
            // so the worker waits for `wake` or a new task. On a running clock it sleeps until the
            // first task: due at 5.5 with the clock at 5.0 means up to 0.5 seconds. Either wait
            // may end early, so the loop checks again.
            if (tasks_.empty() || !clock_->runs_by_itself()) {
                work_cv_.wait(lock);
            } else {
                const double wait = tasks_.begin()->first.first - clock_->now();
                work_cv_.wait_for(lock, std::chrono::duration<double>(wait));
            }
            continue;
        }
        run_first_locked(lock);
    }
    idle_cv_.notify_all();
}

bool NetworkCore::due_locked() const {
    return !tasks_.empty() && tasks_.begin()->first.first <= clock_->now();
}

void NetworkCore::run_first_locked(std::unique_lock<std::mutex>& lock) {
    // Extracting the node first lets the task post others while the mutex is free. `running_task_`
    // meanwhile keeps `wait_idle` blocked and a nested `pump` out. `run_report` swallows
    // exceptions, so control does come back here to lock again and clear the flag.
    auto task = tasks_.extract(tasks_.begin());
    running_task_ = true;
    running_due_ = task.key().first;
    report_thread_ = std::this_thread::get_id();
    lock.unlock();
    run_report(task.mapped());
    task.mapped() = nullptr;  // a task's captures die outside the lock, too
    lock.lock();
    running_task_ = false;
}

void NetworkCore::pump() {
    std::unique_lock lock(mutex_);
    if (!pumped_ || running_task_) return;
    while (!stopping_ && due_locked()) run_first_locked(lock);
}

double NetworkCore::now_locked() const {
    // Inside a report, time stands at the report's due time: what it schedules keeps its true spacing,
    // even when a manual clock jumped far ahead at once.
    const bool in_report = running_task_ && std::this_thread::get_id() == report_thread_;
    // If a manual clock jumps from 0 to 10, a task due at 2 that posts another with delay 3 gets
    // it due at 5, not 13. The new task therefore runs in the same batch, ahead of one due at 6.
    return in_report ? running_due_ : clock_->now();
}

// For reports the game sees. The fault is read when the report is posted, so a later `set_fault`
// leaves queued reports as they are. With `late_by` 5, a report due in 0.5 seconds comes after
// 5.5; under `twice` the task is queued as two separate entries.
void NetworkCore::post_locked(double delay, std::function<void()> task) {
    const double late = fault_ == AdFault::late ? late_by_ : 0.0;
    if (fault_ == AdFault::twice) post_event_locked(delay + late, task);
    post_event_locked(delay + late, std::move(task));
}

// Used directly for the core's own steps, such as the reward countdown, so that faults shift or
// double only the resulting report and not the bookkeeping. The sequence number makes each key
// unique and runs tasks with equal due times in the order they were posted. A negative delay
// counts as 0.
void NetworkCore::post_event_locked(double delay, std::function<void()> task) {
    if (stopping_) return;
    tasks_.emplace(TaskKey{now_locked() + std::max(0.0, delay), next_task_++}, std::move(task));
    work_cv_.notify_all();
}

// Asks the clock again instead of relying on the worker having gone to sleep: right after a manual
// advance the worker may not have woken yet, but its newly due task already makes this false.
bool NetworkCore::idle_locked() const {
    return stopping_ || (!running_task_ && (tasks_.empty() || tasks_.begin()->first.first > clock_->now()));
}

void NetworkCore::wait_idle() {
    if (pumped_) return pump();
    // A report that waited here would wait for its own end.
    if (std::this_thread::get_id() == worker_.get_id()) return;
    std::unique_lock lock(mutex_);
    idle_cv_.wait(lock, [this] { return idle_locked(); });
}

// [SECTION] Configuration and loads

void NetworkCore::configure(AdFormat format, const FormatConfig& config) {
    std::lock_guard lock(mutex_);
    configs_[index_of(format)] = config;
}

FormatConfig NetworkCore::config(AdFormat format) const {
    std::lock_guard lock(mutex_);
    return configs_[index_of(format)];
}

// Seed 1 gives the four streams 4, 5, 6 and 7, and seed 2 gives 8 to 11, so neighbouring seeds
// share no stream.
void NetworkCore::set_seed(std::uint64_t seed) {
    std::lock_guard lock(mutex_);
    // One stream per format, so banner traffic does not shift the fills of full-screen ads.
    for (size_t i = 0; i < format_count; ++i) fill_draws_[i].seed(seed * format_count + i);
}

void NetworkCore::set_initialization_latency(double seconds) {
    std::lock_guard lock(mutex_);
    initialization_latency_ = seconds;
}

void NetworkCore::set_fault(AdFault fault, double late_by) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    late_by_ = std::max(0.0, late_by);
}

void NetworkCore::initialize(std::function<void(const InitializationStatus&)> on_complete) {
    std::lock_guard lock(mutex_);
    // No task is queued at all, so clearing the fault later does not bring the completion back;
    // `initialize` has to be called again.
    if (fault_ == AdFault::init_never_completes) return;
    const bool ready = fault_ != AdFault::failing;
    post_locked(initialization_latency_, [on_complete = std::move(on_complete), ready] {
        call(on_complete, InitializationStatus{{{adapter_class_name, ready}}});
    });
}

NetworkCore::LoadOutcome NetworkCore::decide_load_locked(AdFormat format, std::string_view unit_id,
                                                         const AdRequest& request) {
    const size_t i = index_of(format);
    loads_[i].push_back({std::string(unit_id), request.keywords});
    const FormatConfig& config = configs_[i];
    // Drawn before the checks, so each load uses up exactly one draw even when it fails for
    // another reason. Faults, forced errors and empty unit ids therefore do not shift the fills of
    // later loads.
    const double draw = uniform(fill_draws_[i]);
    LoadOutcome outcome{config.load_latency, std::nullopt, {}};
    if (unit_id.empty()) {
        outcome.error = LoadAdError{{error_code::invalid_request, "Invalid ad unit id."}};
    } else if (fault_ == AdFault::failing) {
        outcome.error = LoadAdError{{error_code::network, "The network is failing."}};
    } else if (config.forced_load_error) {
        // The draw lies in [0, 1), so a fill rate of 1 fills every load that gets this far and a
        // rate of 0 fills none.
        outcome.error = config.forced_load_error;
    } else if (!(draw < config.fill_rate)) {
        outcome.error = LoadAdError{{error_code::no_fill, "No fill."}};
    } else {
        outcome.info = {"sim-" + std::to_string(++next_response_), adapter_class_name};
    }
    return outcome;
}

std::vector<LoadRecord> NetworkCore::load_requests(AdFormat format) const {
    std::lock_guard lock(mutex_);
    return loads_[index_of(format)];
}

void NetworkCore::load_full_screen(AdFormat format, std::string_view unit_id, const AdRequest& request,
                                   FullScreenLoaded deliver) {
    std::lock_guard lock(mutex_);
    LoadOutcome outcome = decide_load_locked(format, unit_id, request);
    // The ad gets a weak reference to the core, so an ad the game still holds does not keep the
    // network alive. `deliver` is called without an empty check, unlike the game's own reports, so
    // it must be set.
    AdParts parts{format, std::string(unit_id), std::move(outcome.info), weak_from_this()};
    post_locked(outcome.latency, [deliver = std::move(deliver), error = std::move(outcome.error),
                                  parts = std::move(parts)] { deliver(error, parts); });
}

// [SECTION] Full-screen ads

void NetworkCore::report_show_failure(std::shared_ptr<FullScreenGate> gate, AdError error) {
    std::lock_guard lock(mutex_);
    post_locked(0, [gate = std::move(gate), error = std::move(error)] {
        gate->deliver([&](const FullScreenReports& reports) { call(reports.failed_to_open, error); });
    });
}

void NetworkCore::present(AdFormat format, const std::string& unit_id, std::shared_ptr<FullScreenGate> gate,
                          std::function<void(const Reward&)> on_earned) {
    std::unique_lock lock(mutex_);
    const FormatConfig config = configs_[index_of(format)];
    const bool fail_show = config.fail_show || fault_ == AdFault::failing;
    if (fail_show || showing_) {
        // `report_show_failure` takes this non-recursive mutex itself, so it has to be free before
        // the call. A show that is set to fail reports that error even when another ad is already
        // on screen.
        lock.unlock();
        report_show_failure(std::move(gate),
                            fail_show
                                ? AdError{error_code::internal, "The ad failed to show."}
                                : AdError{error_code::already_showing, "Another full-screen ad is showing."});
        return;
    }
    // The countdown and auto-close tasks carry this id, so those left over from an ad closed early
    // do nothing to the next one.
    const std::uint64_t id = ++next_presentation_;
    showing_ = Presentation{id,
                            format,
                            unit_id,
                            gate,
                            std::move(on_earned),
                            config.reward,
                            now_locked() + config.reward_countdown,
                            false,
                            false};
    // Under this fault the opened report is held back, and `close_locked` posts it after the
    // closed one.
    if (fault_ != AdFault::closed_before_opened) {
        showing_->opened_reported = true;
        post_opened_locked(gate);
    }
    // The countdown runs on time even under the late fault: with a countdown of 5 and `late_by` 5,
    // the reward is granted at 5 and reported at 10. It is queued before the auto-close, so when
    // both fall due together the reward is granted first.
    if (is_rewarded(format)) post_event_locked(config.reward_countdown, [this, id] { grant_reward(id); });
    if (config.auto_close_after > 0)
        post_event_locked(config.auto_close_after, [this, id] { auto_close(id); });
}

void NetworkCore::grant_reward(std::uint64_t presentation_id) {
    std::lock_guard lock(mutex_);
    if (!showing_ || showing_->id != presentation_id) return;
    // Set as soon as the countdown ends, even if the report is delayed, and it is what makes the
    // close control available.
    showing_->reward_granted = true;
    post_locked(0, [gate = showing_->gate, on_earned = showing_->on_earned, reward = showing_->reward] {
        gate->deliver([&](const FullScreenReports&) { call(on_earned, reward); });
    });
}

void NetworkCore::post_opened_locked(const std::shared_ptr<FullScreenGate>& gate) {
    post_locked(0, [gate] {
        gate->deliver([](const FullScreenReports& reports) {
            call(reports.opened);
            call(reports.impression);
        });
    });
}

// Needs an ad in `showing_`. The slot is free at once, so another ad can be shown before the
// closed report arrives. The old presentation is returned so that the caller can destroy it,
// callbacks included, after unlocking.
std::optional<NetworkCore::Presentation> NetworkCore::close_locked() {
    std::optional<Presentation> ended;
    ended.swap(showing_);
    post_locked(0, [gate = ended->gate] {
        gate->deliver([](const FullScreenReports& reports) { call(reports.closed); });
    });
    if (!ended->opened_reported) post_opened_locked(ended->gate);
    return ended;
}

void NetworkCore::auto_close(std::uint64_t presentation_id) {
    std::optional<Presentation> ended;  // released after the lock
    std::lock_guard lock(mutex_);
    if (showing_ && showing_->id == presentation_id) ended = close_locked();
}

bool NetworkCore::close(bool only_with_control) {
    std::optional<Presentation> ended;  // released after the lock
    std::lock_guard lock(mutex_);
    if (!showing_) return false;
    // A rewarded ad with a countdown of 5 refuses the control at 3 seconds and accepts it once the
    // reward is granted. `close_current` skips this check, and the pending countdown then finds no
    // matching ad and pays nothing.
    const bool control_shown = !is_rewarded(showing_->format) || showing_->reward_granted;
    if (only_with_control && !control_shown) return false;
    ended = close_locked();
    return true;
}

void NetworkCore::click_current() {
    std::lock_guard lock(mutex_);
    if (!showing_) return;
    post_locked(0, [gate = showing_->gate] {
        gate->deliver([](const FullScreenReports& reports) { call(reports.clicked); });
    });
}

// [SECTION] Banners

std::uint64_t NetworkCore::add_banner(std::string unit_id, BannerSize size, BannerPosition position,
                                      std::shared_ptr<BannerGate> gate) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = ++next_banner_;
    banners_.emplace(id, Banner{std::move(unit_id), size, position, std::move(gate)});
    return id;
}

void NetworkCore::load_banner(std::uint64_t id, const AdRequest& request) {
    std::lock_guard lock(mutex_);
    const auto it = banners_.find(id);
    if (it == banners_.end()) return;
    LoadOutcome outcome = decide_load_locked(AdFormat::banner, it->second.unit_id, request);
    // A newer request makes the older one stale: if a second load starts before the first has
    // finished, the first finds a different generation and ends without a report.
    const std::uint64_t generation = ++it->second.load_generation;
    post_event_locked(outcome.latency, [this, id, generation, error = std::move(outcome.error)] {
        finish_banner_load(id, generation, error);
    });
}

void NetworkCore::finish_banner_load(std::uint64_t id, std::uint64_t generation,
                                     std::optional<LoadAdError> error) {
    std::lock_guard lock(mutex_);
    const auto it = banners_.find(id);
    if (it == banners_.end() || it->second.load_generation != generation) return;
    Banner& banner = it->second;
    post_locked(0, [gate = banner.gate, error] {
        gate->deliver([&](const BannerReports& reports) {
            if (error) {
                call(reports.load_failed, *error);
            } else {
                call(reports.loaded);
            }
        });
    });
    // A failed reload leaves the earlier fill in place, so the banner stays visible. A successful
    // one clears the impression flag, and a banner on show then pays again.
    if (error) return;
    banner.filled = true;
    banner.impression_reported = false;
    post_paid_if_first_sight_locked(banner);  // after the loaded report
}

// Called both when a fill arrives and when visibility changes, because either can come last. The
// flag limits payment to once per fill, so hiding and showing the same ad again earns nothing
// more.
void NetworkCore::post_paid_if_first_sight_locked(Banner& banner) {
    if (!banner.filled || !banner.shown || banner.impression_reported) return;
    banner.impression_reported = true;
    const AdValue value{configs_[index_of(AdFormat::banner)].paid_value_micros, "USD"};
    post_locked(0, [gate = banner.gate, value] {
        gate->deliver([&](const BannerReports& reports) { call(reports.paid, value); });
    });
}

void NetworkCore::set_banner_shown(std::uint64_t id, bool shown) {
    std::lock_guard lock(mutex_);
    const auto it = banners_.find(id);
    if (it == banners_.end()) return;
    it->second.shown = shown;
    post_paid_if_first_sight_locked(it->second);
}

void NetworkCore::remove_banner(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    banners_.erase(id);
}

void NetworkCore::click_banner(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    const auto it = banners_.find(id);
    if (it == banners_.end() || !it->second.filled || !it->second.shown) return;
    post_locked(0, [gate = it->second.gate] {
        gate->deliver([](const BannerReports& reports) {
            call(reports.opened);
            call(reports.closed);
        });
    });
}

// [SECTION] What is on screen

AdScreen NetworkCore::on_screen(SizeDp screen) const {
    std::lock_guard lock(mutex_);
    AdScreen result;
    for (const auto& [id, banner] : banners_) {
        if (!banner.filled || !banner.shown) continue;
        result.banners.push_back({id, banner.unit_id, resolve_dp(banner.size, screen), banner.position});
    }
    if (showing_) {
        const bool rewarded = is_rewarded(showing_->format);
        // An ad shown at 2 with a countdown of 5 has `reward_at` 7, so at 4 there are 3 seconds
        // left. This can reach 0 shortly before the grant task has run; the close control follows
        // the grant, not this number.
        const double left = rewarded ? std::max(0.0, showing_->reward_at - clock_->now()) : 0.0;
        result.full_screen =
            FullScreenOnScreen{showing_->format, showing_->unit_id, left, showing_->reward_granted,
                               !rewarded || showing_->reward_granted};
    }
    return result;
}

}  // namespace detail

// [SECTION] The network's public face

SimulatedAdNetwork::SimulatedAdNetwork(std::shared_ptr<AdClock> clock, Delivery delivery)
    : core_(std::make_shared<detail::NetworkCore>(std::move(clock))) {
    core_->start(delivery);
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    // The worker holds its own strong reference to the core, so letting go of `core_` alone would
    // not end the thread.
    core_->stop();
}

void SimulatedAdNetwork::make_current() {
    detail::make_current(core_);
}
void SimulatedAdNetwork::configure(AdFormat format, const FormatConfig& config) {
    core_->configure(format, config);
}
FormatConfig SimulatedAdNetwork::config(AdFormat format) const {
    return core_->config(format);
}
void SimulatedAdNetwork::set_seed(std::uint64_t seed) {
    core_->set_seed(seed);
}
void SimulatedAdNetwork::set_initialization_latency(double seconds) {
    core_->set_initialization_latency(seconds);
}
void SimulatedAdNetwork::set_fault(AdFault fault, double late_by) {
    core_->set_fault(fault, late_by);
}
void SimulatedAdNetwork::wait_idle() {
    core_->wait_idle();
}
void SimulatedAdNetwork::pump() {
    core_->pump();
}
AdScreen SimulatedAdNetwork::on_screen(SizeDp screen) const {
    return core_->on_screen(screen);
}
bool SimulatedAdNetwork::press_close() {
    return core_->close(true);
}
bool SimulatedAdNetwork::close_current() {
    return core_->close(false);
}
void SimulatedAdNetwork::click_current() {
    core_->click_current();
}
void SimulatedAdNetwork::click_banner(std::uint64_t banner_id) {
    core_->click_banner(banner_id);
}
std::vector<LoadRecord> SimulatedAdNetwork::load_requests(AdFormat format) const {
    return core_->load_requests(format);
}

}  // namespace skyramp::ad_sdk
