#pragma once
// Runs a JSON script of steps against the headless game and prints JSON lines: every log line with its game
// and real time, analytics events, opened addresses, traces, every dump, and the store at the end. The step
// vocabulary is documented in docs/scenarios.md.

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backends/headless/harness.h"
#include "tools/scenario/scenario_views.h"

namespace skyramp {

class ViewSystem;

class ScenarioRunner {
public:
    /// A step kind added by a part of the platform (the ad network, for one), or one that takes the place of
    /// the runner's own of that name; returns an error text or none.
    using StepHandler =
        std::function<std::optional<std::string>(const nlohmann::json& step, Harness& harness)>;
    /// Called on every fresh harness (start and restart) so platform pieces can attach to the new engine.
    using HarnessHook = std::function<void(Harness&)>;

    ScenarioRunner(HarnessOptions options, std::ostream& out);
    ~ScenarioRunner();

    void add_step(std::string key, StepHandler handler) { handlers_[std::move(key)] = std::move(handler); }
    void on_new_harness(HarnessHook hook) { hooks_.push_back(std::move(hook)); }
    /// The scene a script that names none starts in; with `over_script`, also one that names one (the
    /// command line's `--level` or `--scene`).
    void set_start_scene(std::string scene, bool over_script) {
        start_scene_ = std::move(scene);
        start_scene_wins_ = over_script;
    }

    /// Runs a whole script; returns 0 when every step ran, 2 on the first bad step (after an error line).
    int run(const nlohmann::json& script);

    /// Prints one line, after the log lines written before it. Safe from any thread.
    void report(const nlohmann::json& line);

private:
    using Error = std::optional<std::string>;
    using Step = Error (ScenarioRunner::*)(const nlohmann::json& step);
    class Tracer;
    class AnalyticsEcho;
    static const std::map<std::string, Step, std::less<>>& steps();

    Error prepare(const nlohmann::json& script);
    Error run_step(const nlohmann::json& step);
    void start_harness();
    void flush_log();
    void emit(const nlohmann::json& line);
    [[nodiscard]] nlohmann::json with_times(nlohmann::json line);
    [[nodiscard]] nlohmann::json store_json();
    GameObject* object_at(const nlohmann::json& path, Error& error);

    // Time
    Error advance(const nlohmann::json& step);
    Error advance_real(const nlohmann::json& step);
    Error frames(const nlohmann::json& step);
    Error frame_step(const nlohmann::json& step);
    Error time_scale(const nlohmann::json& step);
    Error read_time(const nlohmann::json& step);
    Error clock(const nlohmann::json& step);
    Error clock_advance(const nlohmann::json& step);
    // Input
    Error click(const nlohmann::json& step);
    Error key(const nlohmann::json& step);
    Error hold(const nlohmann::json& step);
    Error release(const nlohmann::json& step);
    Error hold_axis(const nlohmann::json& step);
    Error release_axis(const nlohmann::json& step);
    Error pointer(const nlohmann::json& step);
    // The world
    Error store(const nlohmann::json& step);
    Error call(const nlohmann::json& step);
    Error set_field(const nlohmann::json& step);
    Error set_static(const nlohmann::json& step);
    Error destroy(const nlohmann::json& step);
    Error load(const nlohmann::json& step);
    Error restart(const nlohmann::json& step);
    Error seed(const nlohmann::json& step);
    // The device and the ads
    Error reachability(const nlohmann::json& step);
    Error device(const nlohmann::json& step);
    Error ads(const nlohmann::json& step);
    Error ad_close(const nlohmann::json& step);
    // Reads
    Error dump(const nlohmann::json& step);
    Error dump_store(const nlohmann::json& step);
    Error fields(const nlohmann::json& step);
    Error statics(const nlohmann::json& step);
    Error count(const nlohmann::json& step);
    Error mixer(const nlohmann::json& step);
    Error animator(const nlohmann::json& step);
    Error audio(const nlohmann::json& step);
    Error trace(const nlohmann::json& step);
    Error drawn(const nlohmann::json& step);

    HarnessOptions options_;
    std::ostream& out_;
    std::recursive_mutex out_mutex_;  ///< analytics may report from an SDK thread
    std::unique_ptr<Harness> harness_;
    size_t log_printed_ = 0;
    std::string start_scene_;
    bool start_scene_wins_ = false;
    std::map<std::string, StepHandler> handlers_;
    std::vector<HarnessHook> hooks_;
    std::unique_ptr<Tracer> tracer_;
    std::shared_ptr<void> analytics_handle_;
    ViewSystem* drawn_view_ = nullptr;     ///< the view whose screen pass the `drawn` step reads
    std::optional<nlohmann::json> drawn_;  ///< set while a `drawn` step waits for its frame
};

}  // namespace skyramp
