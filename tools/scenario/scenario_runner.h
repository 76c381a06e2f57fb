#pragma once
// Runs a JSON script of steps against the headless game and prints JSON lines: every log line with its game
// and real time, every dump, and the store at the end. The step vocabulary is documented in
// docs/scenarios.md.

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/backends/headless/harness.h"

namespace skyramp {

class ScenarioRunner {
public:
    /// A step kind added by a part of the platform (the ad network, for one); returns an error text or none.
    using StepHandler =
        std::function<std::optional<std::string>(const nlohmann::json& step, Harness& harness)>;
    /// Called on every fresh harness (start and restart) so platform pieces can attach to the new engine.
    using HarnessHook = std::function<void(Harness&)>;

    ScenarioRunner(HarnessOptions options, std::ostream& out);
    ~ScenarioRunner();

    void add_step(std::string key, StepHandler handler) { handlers_[std::move(key)] = std::move(handler); }
    void on_new_harness(HarnessHook hook) { hooks_.push_back(std::move(hook)); }

    /// Runs a whole script; returns 0 when every step ran, 2 on the first bad step (after an error line).
    int run(const nlohmann::json& script);

private:
    std::optional<std::string> run_step(const nlohmann::json& step);
    std::optional<std::string> seed_store(const nlohmann::json& values);
    std::optional<std::string> dump(const nlohmann::json& paths);
    std::optional<std::string> dump_fields(const std::string& path);
    std::optional<std::string> dump_statics(const std::string& type);
    std::optional<std::string> call(const nlohmann::json& step);
    std::optional<std::string> pointer(const nlohmann::json& step);
    std::optional<std::string> set_clock(const nlohmann::json& step);
    std::optional<std::string> set_device(const nlohmann::json& step);
    std::optional<std::string> configure_ads(const nlohmann::json& settings);
    void start_harness();
    void flush_log();
    void emit(const nlohmann::json& line);

    HarnessOptions options_;
    std::ostream& out_;
    std::unique_ptr<Harness> harness_;
    size_t log_printed_ = 0;
    std::map<std::string, StepHandler> handlers_;
    std::vector<HarnessHook> hooks_;
};

/// Parses "2026-12-23T10:00:00Z" (or with a "+hh:mm"/"-hh:mm" offset) as an instant.
[[nodiscard]] std::optional<WallTime> parse_instant(const std::string& text);

}  // namespace skyramp
