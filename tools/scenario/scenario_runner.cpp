/*
 * Runs a JSON script against a headless game and writes what happens as one JSON object per line.
 * run() builds a fresh harness, applies the seed, store and ad settings, loads the scene and
 * passes the entries of "steps" in turn to run_step, which picks a handler by the step's key. A
 * handler returns an error text to end the run, or nothing to go on. Step results, log, trace and
 * analytics share one output stream, and the log is flushed between steps to keep the lines in
 * order. A restart replaces the harness, so whatever is attached to it must be detached first.
 */
#include "tools/scenario/scenario_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/backends/headless/game_bindings.h"
#include "platform/content/content_service.h"
#include "platform/core/layers.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_reader.h"
#include "platform/store/analytics.h"
#include "platform/store/log.h"
#include "platform/ui/ui_elements.h"
#include "platform/view/view_system.h"

namespace skyramp {

using nlohmann::json;

namespace {

/// Object references in values a script sets are object paths, or null.
struct PathReferences final : ReadContext {
    explicit PathReferences(Engine& e) : engine(e) {}
    // Resolves the reference at once, as the objects it can name already exist. Null assigns a
    // null pointer; a path without an object, or another kind of value, leaves the field
    // unassigned. The callback returns nothing, so the error is kept for read_value to collect.
    void defer_reference(const json& ref, Assign assign) override {
        GameObject* g = ref.is_string() ? engine.find(ref.get<std::string>()) : nullptr;
        if (!ref.is_null() && !g)
            error = "expected an object path or null";
        else if (auto e = assign(g))
            error = *e;
    }
    Engine& engine;
    std::string error;
};

/// Runs a field's reader; its errors come without the path the reader puts in front.
std::optional<std::string> read_value(PathReferences& ctx,
                                      const std::function<std::optional<std::string>(ReadContext&)>& read) {
    // Cuts through the first ": ", so "Type.field: expected a number" becomes "expected a number".
    // This relies on the reader putting the path in front of its message.
    if (auto e = read(ctx)) return e->substr(e->find(": ") + 2);
    // A reference that could not be resolved does not show in the reader's result, only in the
    // context.
    if (!ctx.error.empty()) return ctx.error;
    return {};
}

// A script's times and counts are bounded: a day of game time at most, so a typo cannot hang the run.
constexpr double longest_step = 24 * 60 * 60;
// A day at 60 frames a second, 5184000 frames; this also fits the int that frames() converts to.
constexpr std::int64_t most_frames = 24 * 60 * 60 * 60;
constexpr double longest_frame = 1.0;
constexpr double largest_time_scale = 100;

/// `v` as an integer in [lo, hi]; none for anything else, so a large number never wraps into range.
std::optional<std::int64_t> integer_in(const json& v, std::int64_t lo, std::int64_t hi) {
    // The library also counts unsigned values as integers, so this branch has to come first: read
    // as int64, 18446744073709551615 would turn into -1. `hi` must not be negative, as it is
    // compared as unsigned.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    // Refuses texts, booleans and numbers written with a fraction, so 3.0 is no integer here.
    if (!v.is_number_integer()) return std::nullopt;
    const auto i = v.get<std::int64_t>();
    if (i < lo || i > hi) return std::nullopt;
    return i;
}

/// `v` as a finite number in [lo, hi].
std::optional<double> number_in(const json& v, double lo, double hi) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    // NaN compares false with both bounds, so the range test alone would let it through.
    if (!std::isfinite(d) || d < lo || d > hi) return std::nullopt;
    return d;
}

// The range is tested before the cast: 4294967296 gives none instead of wrapping to 0.
std::optional<int> int32_of(const json& v) {
    auto i =
        integer_in(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    return i ? std::optional<int>(static_cast<int>(*i)) : std::nullopt;
}

/// Seconds of a step: 0 up to a day.
std::optional<double> step_seconds(const json& v) {
    return number_in(v, 0, longest_step);
}

}  // namespace

/// Prints the bound events that fire and the objects that show or hide. A change that only follows its
/// parent's in the same frame is left out, so loading a scene prints its roots, not every object.
class ScenarioRunner::Tracer final : public TraceHook {
public:
    // The hook is one global pointer, set here and cleared by the destructor, so two tracers must
    // not overlap in time.
    explicit Tracer(ScenarioRunner& runner) : runner_(runner) { trace_hook = this; }
    ~Tracer() override { trace_hook = nullptr; }

    void event_fired(const BindableEvent& event) override {
        // An event with nothing bound to it prints no line.
        if (event.actions().empty()) return;
        runner_.report({{"trace", "event"}, {"actions", actions_json(event)}});
    }
    void shown_changed(const GameObject& object, bool shown) override {
        const auto frame = runner_.harness_->engine().time().frame();
        // The map holds the changes of a single frame. Starting afresh keeps an older change of
        // the parent from hiding a line, and drops pointers to objects that may be gone by now.
        if (frame != frame_) changes_.clear();
        frame_ = frame;
        // Noted even if no line is printed, so that the object's own children find it. When a
        // root, its panel and a text in it are hidden in that order in one frame, only the root is
        // printed.
        changes_[&object] = shown;
        auto parent = object.parent() ? changes_.find(object.parent()) : changes_.end();
        if (parent != changes_.end() && parent->second == shown) return;
        runner_.report({{"trace", shown ? "shown" : "hidden"}, {"object", object.path()}});
    }

private:
    ScenarioRunner& runner_;
    std::uint64_t frame_ = 0;
    std::map<const GameObject*, bool> changes_;
};

// Prints analytics events as the game sends them; "parameter" and "value" appear only if the event
// has them.
class ScenarioRunner::AnalyticsEcho final : public analytics::Sink {
public:
    explicit AnalyticsEcho(ScenarioRunner& runner) : runner_(runner) {}
    void write(const analytics::Event& event) override {
        json line = {{"analytics", event.name}};
        if (event.parameter) line["parameter"] = *event.parameter;
        if (event.value) line["value"] = *event.value;
        runner_.report(line);
    }

private:
    ScenarioRunner& runner_;
};

ScenarioRunner::ScenarioRunner(HarnessOptions options, std::ostream& out)
    : options_(std::move(options)), out_(out) {}

// Both objects call back into the runner, so they are detached before the members they print
// through are destroyed.
ScenarioRunner::~ScenarioRunner() {
    tracer_.reset();
    analytics_handle_.reset();
}

// The table is built on first use and shared by all runners. A new step needs an entry here, under
// a key that no other step uses as a parameter name, because run_step tells the kind from the
// parameters by this table.
const std::map<std::string, ScenarioRunner::Step, std::less<>>& ScenarioRunner::steps() {
    static const std::map<std::string, Step, std::less<>> table = {
        {"advance", &ScenarioRunner::advance},
        {"advance_real", &ScenarioRunner::advance_real},
        {"frames", &ScenarioRunner::frames},
        {"frame_step", &ScenarioRunner::frame_step},
        {"time_scale", &ScenarioRunner::time_scale},
        {"time", &ScenarioRunner::read_time},
        {"clock", &ScenarioRunner::clock},
        {"clock_advance", &ScenarioRunner::clock_advance},
        {"click", &ScenarioRunner::click},
        {"key", &ScenarioRunner::key},
        {"hold", &ScenarioRunner::hold},
        {"release", &ScenarioRunner::release},
        {"hold_axis", &ScenarioRunner::hold_axis},
        {"release_axis", &ScenarioRunner::release_axis},
        {"pointer", &ScenarioRunner::pointer},
        {"store", &ScenarioRunner::store},
        {"call", &ScenarioRunner::call},
        {"set", &ScenarioRunner::set_field},
        {"set_static", &ScenarioRunner::set_static},
        {"destroy", &ScenarioRunner::destroy},
        {"load", &ScenarioRunner::load},
        {"restart", &ScenarioRunner::restart},
        {"seed", &ScenarioRunner::seed},
        {"reachability", &ScenarioRunner::reachability},
        {"device", &ScenarioRunner::device},
        {"ads", &ScenarioRunner::ads},
        {"ad_close", &ScenarioRunner::ad_close},
        {"dump", &ScenarioRunner::dump},
        {"dump_store", &ScenarioRunner::dump_store},
        {"fields", &ScenarioRunner::fields},
        {"statics", &ScenarioRunner::statics},
        {"count", &ScenarioRunner::count},
        {"mixer", &ScenarioRunner::mixer},
        {"animator", &ScenarioRunner::animator},
        {"audio", &ScenarioRunner::audio},
        {"trace", &ScenarioRunner::trace},
        {"drawn", &ScenarioRunner::drawn},
    };
    return table;
}

// ---- running -------------------------------------------------------------------------------------------

void ScenarioRunner::emit(const json& line) {
    // Adds no times and takes no lock; report and flush_log call it with out_mutex_ held.
    out_ << line.dump() << "\n";
}

void ScenarioRunner::report(const json& line) {
    // flush_log locks the same mutex again below, so out_mutex_ has to be a recursive one.
    std::lock_guard lock(out_mutex_);
    // Pending log lines go out first, so a line logged before this event also stands before it in
    // the output.
    flush_log();
    emit(with_times(line));
}

json ScenarioRunner::with_times(json line) {
    const Time& t = harness_->engine().time();
    line["game_time"] = t.game_time();
    line["real_time"] = t.real_time();
    return line;
}

void ScenarioRunner::flush_log() {
    std::lock_guard lock(out_mutex_);
    // The first start_harness calls this before there is a harness.
    if (!harness_) return;
    const auto& lines = harness_->log().lines;
    // log_printed_ is the index of the first line not yet printed, so a call resumes where the
    // last one stopped.
    for (; log_printed_ < lines.size(); ++log_printed_) {
        const LogLine& l = lines[log_printed_];
        emit({{"log", l.text},
              {"error", l.level == LogLevel::error},
              {"game_time", l.game_time},
              {"real_time", l.real_time}});
    }
}

// Replaces the game with a new one, for the start of a run and for the restart step. A running
// trace ends here and is not resumed; the script has to switch it on again.
void ScenarioRunner::start_harness() {
    // The old log goes away with its harness, so what is left of it is printed now.
    flush_log();
    // Tracer and echo are detached before the teardown: harness_.reset() clears the pointer before
    // it deletes, so a report during the teardown would find no harness to take the times from.
    tracer_.reset();
    analytics_handle_.reset();
    // The view belongs to the old engine; forgetting it makes the next drawn step add its overlay
    // to the new view.
    drawn_view_ = nullptr;
    // An explicit reset ends the old harness before the new one is built. Assignment alone would
    // have both alive at once, with the same options.
    harness_.reset();
    harness_ = std::make_unique<Harness>(options_);
    // The new harness has a log of its own, read from its first line.
    log_printed_ = 0;
    Engine& engine = harness_->engine();
    bind_game_axes(engine.input());
    // An address the game wants to open becomes an output line instead.
    engine.device().open_url = [this](const std::string& url) { report({{"open_url", url}}); };
    analytics_handle_ = analytics::attach(std::make_shared<AnalyticsEcho>(*this));
    // The hooks run again after a restart, as what they did to the old harness is gone.
    for (auto& hook : hooks_) hook(*harness_);
}

json ScenarioRunner::store_json() {
    json store = json::object();
    // Stored keys and texts may come from outside the game; the output stays valid UTF-8.
    for (auto& [key, value] : harness_->engine().store().entries()) {
        json& entry = store[log::escape_non_utf8(key)];
        if (const auto* text = std::get_if<std::string>(&value))
            entry = log::escape_non_utf8(*text);
        else
            entry = std::get<std::int32_t>(value);
    }
    return store;
}

// Passes the whole script to the step handlers: they read only their own key, so {"seed": 5,
// "scene": ...} serves as a seed step too. Errors get the key in front, as in "/store: ...".
ScenarioRunner::Error ScenarioRunner::prepare(const json& script) {
    // Seed, store and ad settings apply before the scene loads: its objects draw, read and initialise then.
    if (script.contains("seed"))
        if (auto e = seed(script)) return "/seed: " + *e;
    if (script.contains("store"))
        if (auto e = store(script)) return "/store: " + *e;
    if (script.contains("ads"))
        if (auto e = ads(script)) return "/ads: " + *e;
    // The script's scene gives way to start_scene_ when start_scene_wins_ is set; without a scene
    // in the script, start_scene_ is used as well.
    const bool named = script.contains("scene") && !start_scene_wins_;
    const std::string scene = named ? script["scene"].get<std::string>() : start_scene_;
    if (!harness_->load(scene)) return "/scene: the scene did not load";
    return {};
}

// Returns 0 once all steps have run and 2 for a malformed script, a scene that did not load or a
// step with an error. Problems that a step merely logs, such as a click that misses, leave the
// result at 0.
int ScenarioRunner::run(const json& script) {
    start_harness();
    auto fail = [&](const std::string& why) {
        log::error("scenario: " + why);
        flush_log();
        return 2;
    };
    const bool named = script.is_object() && script.contains("scene") && script["scene"].is_string();
    // "scene" may be left out only if there is a start scene; a "scene" that is not a text is
    // refused even then.
    if (!script.is_object() || (!named && (script.contains("scene") || start_scene_.empty())))
        return fail("a script is {\"scene\": NAME, \"store\": {...}, \"steps\": [...]}");
    if (auto e = prepare(script)) return fail(*e);
    flush_log();
    // Without "steps" the run just loads the scene and prints the store.
    const json steps = script.value("steps", json::array());
    if (!steps.is_array()) return fail("/steps: expected an array");
    for (size_t i = 0; i < steps.size(); ++i) {
        // Steps count from 0, so "/steps/2" is the third one.
        if (auto e = run_step(steps[i])) return fail("/steps/" + std::to_string(i) + ": " + *e);
        flush_log();
    }
    emit({{"store", store_json()}});
    return 0;
}

ScenarioRunner::Error ScenarioRunner::run_step(const json& step) {
    // An empty object is refused here because the message for an unknown step reads the first
    // member.
    if (!step.is_object() || step.empty()) return "expected a step object";
    // A step is named by the one member that is a step kind; the others are its parameters.
    std::string kind;
    // {"hold": "W", "seconds": 2} has one kind and one parameter; {"hold": "W", "release": "W"}
    // has two kinds and is refused. Beside a known kind, members that name no step are passed over
    // here.
    for (auto& [key, value] : step.items()) {
        if (!steps().contains(key) && !handlers_.contains(key)) continue;
        if (!kind.empty()) return "one step per object: \"" + kind + "\" and \"" + key + "\"";
        kind = key;
    }
    if (kind.empty()) return "unknown step \"" + step.begin().key() + "\"";
    // An added step wins over the runner's own of that name (the game's keys, which may go to an ad).
    if (auto it = handlers_.find(kind); it != handlers_.end()) return it->second(step, *harness_);
    // The kind is in one of the two maps and was not in handlers_, so at() finds it.
    return (this->*steps().at(kind))(step);
}

// Returns null exactly when it has set `error`, so callers test the pointer and pass the error on.
GameObject* ScenarioRunner::object_at(const json& path, Error& error) {
    if (!path.is_string()) {
        error = "expected an object path";
        return nullptr;
    }
    GameObject* g = harness_->find(path.get<std::string>());
    if (!g) error = "no object at " + path.get<std::string>();
    return g;
}

// ---- time ----------------------------------------------------------------------------------------------

ScenarioRunner::Error ScenarioRunner::advance(const json& step) {
    // The key exists, as run_step chose the handler by it. Reading a missing key of a const object
    // is undefined in this library, so other members are tested with contains() first.
    const json& v = step["advance"];
    const auto seconds = step_seconds(v);
    if (!seconds) return "expected seconds of game time, 0 to 86400";
    // At scale 0 game time stands still and would never reach the target, so the step is refused
    // before it starts.
    if (harness_->engine().time().time_scale() <= 0)
        return "game time is paused (time scale 0); use advance_real";
    // The game may pause itself partway, for example by opening a menu. That is reported as a line
    // and the script goes on.
    if (!harness_->advance_game(*seconds))
        report({{"advance", v}, {"stopped", "game time stopped at time scale 0"}});
    return {};
}

ScenarioRunner::Error ScenarioRunner::advance_real(const json& step) {
    const auto seconds = step_seconds(step["advance_real"]);
    if (!seconds) return "expected seconds of real time, 0 to 86400";
    harness_->advance_real(*seconds);
    return {};
}

ScenarioRunner::Error ScenarioRunner::frames(const json& step) {
    const auto count = integer_in(step["frames"], 0, most_frames);
    if (!count) return "expected a frame count, 0 to 5184000";
    // The bound checked above keeps this cast from losing digits.
    harness_->frames(static_cast<int>(*count));
    return {};
}

ScenarioRunner::Error ScenarioRunner::frame_step(const json& step) {
    const auto seconds = number_in(step["frame_step"], 0, longest_frame);
    // number_in accepts its lower bound, so a frame of 0 seconds has to be refused separately.
    if (!seconds || *seconds <= 0) return "expected seconds per frame, above 0 and at most 1";
    harness_->set_frame_seconds(*seconds);
    return {};
}

ScenarioRunner::Error ScenarioRunner::time_scale(const json& step) {
    const auto scale = number_in(step["time_scale"], 0, largest_time_scale);
    if (!scale) return "expected a time scale, 0 to 100";
    // A scale of 0 is allowed and pauses game time; advance then refuses to run until it is raised
    // again.
    harness_->engine().time().set_time_scale(*scale);
    return {};
}

ScenarioRunner::Error ScenarioRunner::read_time(const json&) {
    Engine& engine = harness_->engine();
    emit({{"time",
           {{"scale", engine.time().time_scale()},
            {"game_time", engine.time().game_time()},
            {"real_time", engine.time().real_time()},
            {"frame", engine.time().frame()},
            {"clock", format_instant(engine.device().clock.now())}}}});
    return {};
}

ScenarioRunner::Error ScenarioRunner::clock(const json& step) {
    const json& v = step["clock"];
    auto t = v.is_string() ? parse_instant(v.get<std::string>()) : std::nullopt;
    if (!t) return "expected an instant like \"2026-12-23T10:00:00Z\"";
    // Checked by hand because step.value() below throws if the member is there with another type.
    if (step.contains("running") && !step["running"].is_boolean()) return "running: expected true or false";
    harness_->engine().device().clock.set(*t, step.value("running", false));
    return {};
}

ScenarioRunner::Error ScenarioRunner::clock_advance(const json& step) {
    if (!step["clock_advance"].is_number()) return "expected seconds";
    // Moves the device's clock only: no frame runs, and the engine's game and real time stay where
    // they are.
    harness_->engine().device().clock.advance(
        std::chrono::duration<double>(step["clock_advance"].get<double>()));
    return {};
}

// ---- input ---------------------------------------------------------------------------------------------

ScenarioRunner::Error ScenarioRunner::click(const json& step) {
    const json& v = step["click"];
    if (!v.is_string()) return "expected an object path";
    // A click that cannot be made is logged as an error, and the script goes on.
    if (!harness_->click(v.get<std::string>())) log::error("scenario: cannot click " + v.get<std::string>());
    return {};
}

ScenarioRunner::Error ScenarioRunner::key(const json& step) {
    if (!step["key"].is_string()) return "expected a key name";
    harness_->press_key(step["key"].get<std::string>());
    return {};
}

ScenarioRunner::Error ScenarioRunner::hold(const json& step) {
    const json& v = step["hold"];
    if (!v.is_string()) return "expected a key name";
    // Checked before the key goes down, so a bad duration does not leave it pressed.
    if (step.contains("seconds") && !step_seconds(step["seconds"]))
        return "seconds: expected real seconds, 0 to 86400";
    Input& input = harness_->engine().input();
    input.key_down(v.get<std::string>());
    // Without "seconds" the key stays down over the following steps until a release step; with it,
    // the key comes up again within this step.
    if (!step.contains("seconds")) return {};
    harness_->advance_real(step["seconds"].get<double>());
    input.key_up(v.get<std::string>());
    return {};
}

ScenarioRunner::Error ScenarioRunner::release(const json& step) {
    if (!step["release"].is_string()) return "expected a key name";
    harness_->engine().input().key_up(step["release"].get<std::string>());
    return {};
}

ScenarioRunner::Error ScenarioRunner::hold_axis(const json& step) {
    const json& v = step["hold_axis"];
    if (!v.is_string() || !step.contains("value") || !step["value"].is_number())
        return "expected {\"hold_axis\": name, \"value\": -1..1}";
    // As with hold, the duration is checked before the axis is touched.
    if (step.contains("seconds") && !step_seconds(step["seconds"]))
        return "seconds: expected real seconds, 0 to 86400";
    Input& input = harness_->engine().input();
    // hold_axis and release_axis must use the same source name, "script", so that the 0 set at the
    // end replaces this value.
    input.set_axis_source(v.get<std::string>(), "script", step["value"].get<float>());
    if (!step.contains("seconds")) return {};
    harness_->advance_real(step["seconds"].get<double>());
    input.set_axis_source(v.get<std::string>(), "script", 0);
    return {};
}

ScenarioRunner::Error ScenarioRunner::release_axis(const json& step) {
    if (!step["release_axis"].is_string()) return "expected an axis name";
    harness_->engine().input().set_axis_source(step["release_axis"].get<std::string>(), "script", 0);
    return {};
}

ScenarioRunner::Error ScenarioRunner::pointer(const json& step) {
    static const std::map<std::string, PointerPhase> phases = {
        {"press", PointerPhase::press}, {"drag", PointerPhase::drag}, {"release", PointerPhase::release}};
    // A value that is not a text ends up like an unknown phase, so one message serves both.
    auto it = step["pointer"].is_string() ? phases.find(step["pointer"].get<std::string>()) : phases.end();
    if (it == phases.end()) return "expected \"press\", \"drag\" or \"release\"";
    if (!step.contains("at") || !step["at"].is_array() || step["at"].size() != 2 ||
        !step["at"][0].is_number() || !step["at"][1].is_number())
        return "expected \"at\": [x, y] in screen pixels";
    const Vec2 at{step["at"][0].get<float>(), step["at"][1].get<float>()};
    // "id" tells several pointers apart and is 0 if left out.
    harness_->pointer(step.value("id", 0), it->second, at);
    // A frame runs for each pointer step, so press, drag and release given as three steps take
    // three frames.
    harness_->frame();
    return {};
}

// ---- the world -----------------------------------------------------------------------------------------

ScenarioRunner::Error ScenarioRunner::store(const json& step) {
    const json& values = step["store"];
    if (!values.is_object()) return "expected {key: integer or text}";
    SaveStore& store = harness_->engine().store();
    // Texts and 32-bit integers are the two kinds the store holds; fractions, booleans and null
    // are refused with the key in the message.
    for (auto& [key, value] : values.items()) {
        if (value.is_string()) {
            store.set_text(key, value.get<std::string>());
        } else if (value.is_number_integer()) {
            // Tested before storing, so 2147483648 is an error rather than a negative number.
            const auto stored = int32_of(value);
            if (!stored) return "\"" + key + "\": the integer does not fit 32 bits";
            store.set_int(key, *stored);
        } else {
            return "\"" + key + "\": expected an integer or a text";
        }
    }
    return {};
}

ScenarioRunner::Error ScenarioRunner::call(const json& step) {
    // {"call": "path", "component": "Type", "operation": "Name", "argument": {"int": 3}} through a binding,
    // so the same checks apply as in scene data.
    if (!step["call"].is_string() || !step.contains("component") || !step.contains("operation"))
        return "expected {\"call\": path, \"component\": type, \"operation\": name, \"argument\": {...}}";
    Error error;
    GameObject* g = object_at(step["call"], error);
    if (!g) return error;
    // The number 1 is an id made up for this one action; defer_reference below turns it into the
    // object found at the path.
    json action = {{"target", 1}, {"component", step["component"]}, {"operation", step["operation"]}};
    if (step.contains("argument")) action["argument"] = step["argument"];
    // Read the action as scene data would be read, with id 1 standing for the target.
    struct Context final : ReadContext {
        GameObject* target;
        std::string error;
        void defer_reference(const json& ref, Assign assign) override {
            const bool is_target = ref.is_number_integer() && ref.get<int>() == 1;
            // References to other ids, as in an object argument, are assigned as null.
            if (auto e = assign(is_target ? target : nullptr)) error = *e;
        }
    } ctx;
    ctx.target = g;
    ctx.path = "";
    CustomEvents event;
    // The event is a list of one action. As the context's path is empty, the text up to the first
    // ": " says nothing useful and is cut off.
    if (auto e = read_event(json::array({action}), event, ctx)) return e->substr(e->find(": ") + 2);
    if (!ctx.error.empty()) return ctx.error.substr(ctx.error.find(": ") + 2);
    // Runs the operation at once and without a frame; what it leaves for later frames happens in a
    // following step that runs them.
    event.invoke();
    return {};
}

ScenarioRunner::Error ScenarioRunner::set_field(const json& step) {
    if (!step.contains("component") || !step["component"].is_string() || !step.contains("field") ||
        !step["field"].is_string() || !step.contains("value"))
        return "expected {\"set\": path, \"component\": type, \"field\": name, \"value\": ...}";
    Error error;
    GameObject* g = object_at(step["set"], error);
    if (!g) return error;
    const std::string type = step["component"].get<std::string>(), name = step["field"].get<std::string>();
    Component* c = g->get_component(type);
    if (!c) return "no " + type + " on " + step["set"].get<std::string>();
    const FieldInfo* field = ComponentRegistry::global().find(type)->field(name);
    if (!field) return "no field \"" + name + "\" in " + type;
    PathReferences ctx(harness_->engine());
    // The reader puts this path in front of its errors, and read_value cuts it off again.
    ctx.path = type + "." + name;
    // The field's own reader converts the value, and PathReferences resolves object references, so
    // a field that refers to an object takes a path such as "HUD/Panel" or null.
    return read_value(ctx, [&](ReadContext& r) { return field->read(*c, step["value"], r); });
}

ScenarioRunner::Error ScenarioRunner::set_static(const json& step) {
    if (!step["set_static"].is_string() || !step.contains("field") || !step["field"].is_string() ||
        !step.contains("value"))
        return "expected {\"set_static\": type, \"field\": name, \"value\": ...}";
    const std::string type = step["set_static"].get<std::string>(), name = step["field"].get<std::string>();
    // A static belongs to the type, so the type has to be registered but no object needs to carry
    // it.
    const TypeInfo* info = ComponentRegistry::global().find(type);
    if (!info) return "unknown component type \"" + type + "\"";
    auto it =
        std::find_if(info->statics.begin(), info->statics.end(), [&](auto& s) { return s.name == name; });
    if (it == info->statics.end()) return "no static \"" + name + "\" in " + type;
    PathReferences ctx(harness_->engine());
    ctx.path = type + "." + name;
    return read_value(ctx, [&](ReadContext& r) { return it->read(step["value"], r); });
}

ScenarioRunner::Error ScenarioRunner::destroy(const json& step) {
    Error error;
    GameObject* g = object_at(step["destroy"], error);
    if (!g) return error;
    harness_->engine().destroy(*g);
    // One frame runs, so the next step does not begin in the frame of the destruction.
    harness_->frame();
    return {};
}

ScenarioRunner::Error ScenarioRunner::load(const json& step) {
    if (!step["load"].is_string()) return "expected a scene name";
    harness_->engine().scenes().load(step["load"].get<std::string>());
    // The frame gives the scene manager a chance to act on the request before the next step.
    harness_->frame();
    return {};
}

ScenarioRunner::Error ScenarioRunner::restart(const json& step) {
    // What the old harness held in memory is lost, so progress can carry over only through the
    // data folder.
    if (options_.data_dir.empty()) return "restart needs a data folder (--data-dir)";
    const json& v = step["restart"];
    // Copied before start_harness, which destroys the scene manager that knows the active name.
    // {"restart": true} loads the active scene again, and a text names another.
    const std::string scene =
        v.is_string() ? v.get<std::string>() : harness_->engine().scenes().active_name();
    start_harness();
    if (!harness_->load(scene)) return "the scene did not load";
    return {};
}

ScenarioRunner::Error ScenarioRunner::seed(const json& step) {
    // A number above 9223372036854775807 turns negative in this conversion and is refused as well.
    if (!step["seed"].is_number_integer() || step["seed"].get<std::int64_t>() < 0)
        return "expected a whole number";
    harness_->engine().random().seed(step["seed"].get<std::uint64_t>());
    return {};
}

// ---- the device and the ads ----------------------------------------------------------------------------

ScenarioRunner::Error ScenarioRunner::reachability(const json& step) {
    static const std::map<std::string, Reachability> names = {{"offline", Reachability::not_reachable},
                                                              {"carrier", Reachability::via_carrier},
                                                              {"wifi", Reachability::via_local_area}};
    const json& v = step["reachability"];
    auto it = v.is_string() ? names.find(v.get<std::string>()) : names.end();
    if (it == names.end()) return "expected \"offline\", \"carrier\" or \"wifi\"";
    Engine& engine = harness_->engine();
    // With a content service the probe answers every frame; the script's answer must replace the probe.
    if (auto* content = engine.find_system<ContentService>())
        content->script_reachability(it->second);
    else
        engine.device().reachability = it->second;
    return {};
}

ScenarioRunner::Error ScenarioRunner::device(const json& step) {
    const json& d = step["device"];
    if (!d.is_object()) return "expected {\"memory_mb\": N, \"screen\": [w, h]}";
    Device& device = harness_->engine().device();
    // Both members are optional, and one left out keeps its present value.
    if (d.contains("memory_mb")) {
        const auto mb = int32_of(d["memory_mb"]);
        if (!mb || *mb < 0) return "memory_mb: expected a whole number of megabytes";
        device.memory_mb = *mb;
    }
    if (d.contains("screen")) {
        const json& s = d["screen"];
        // Tested first, so that the two elements are read only from a list that has them; anything
        // else gives no width and no height, and so the error.
        const bool pair = s.is_array() && s.size() == 2;
        const auto width = pair ? integer_in(s[0], 1, 65536) : std::nullopt;
        const auto height = pair ? integer_in(s[1], 1, 65536) : std::nullopt;
        if (!width || !height) return "screen: expected [width, height], 1 to 65536 each";
        device.screen_width = static_cast<int>(*width);
        device.screen_height = static_cast<int>(*height);
    }
    return {};
}

namespace {

// Changes the caller's copy `c`, setting by setting. The caller applies the copy only if no error
// comes back, so a format with one bad setting keeps its old configuration.
std::optional<std::string> configure_format(const std::string& name, const json& settings,
                                            ad_sdk::FormatConfig& c) {
    if (!settings.is_object()) return name + ": expected an object";
    for (auto& [key, value] : settings.items()) {
        // The kind of value is part of the conditions below, so "fill" with a text falls through
        // to the final error just like an unknown key. For "load_error", null clears the forced
        // error and a pair such as [3, "no fill"] sets one.
        const bool number = value.is_number();
        if (key == "fill" && number)
            c.fill_rate = value.get<double>();
        else if (key == "latency" && number)
            c.load_latency = value.get<double>();
        else if (key == "countdown" && number)
            c.reward_countdown = value.get<double>();
        else if (key == "close_after" && number)
            c.auto_close_after = value.get<double>();
        else if (key == "show_fails" && value.is_boolean())
            c.fail_show = value.get<bool>();
        else if (key == "load_error" && value.is_null())
            c.forced_load_error.reset();
        else if (key == "load_error" && value.is_array() && value.size() == 2 &&
                 value[0].is_number_integer() && value[1].is_string())
            c.forced_load_error = ad_sdk::LoadAdError{{value[0].get<int>(), value[1].get<std::string>()}};
        else
            return name + "/" + key + ": not a setting of an ad format, or the wrong kind of value";
    }
    return {};
}

}  // namespace

ScenarioRunner::Error ScenarioRunner::ads(const json& step) {
    static const std::map<std::string, ad_sdk::AdFormat> formats = {
        {"banner", ad_sdk::AdFormat::banner},
        {"interstitial", ad_sdk::AdFormat::interstitial},
        {"rewarded", ad_sdk::AdFormat::rewarded},
        {"rewarded_interstitial", ad_sdk::AdFormat::rewarded_interstitial}};
    const json& v = step["ads"];
    if (!v.is_object())
        return "expected {format: {fill, latency, load_error, show_fails, countdown, close_after}}";
    auto& ads = harness_->ads();
    for (auto& [name, settings] : v.items()) {
        // "fault", "seed" and "startup_latency" concern the ads as a whole; they are dealt with
        // before the name is looked up as a format.
        if (name == "fault") {
            const auto fault =
                settings.is_string() ? ad_sdk::parse_ad_fault(settings.get<std::string>()) : std::nullopt;
            if (!fault) return "fault: expected normal, failing, no-init, late, twice or out-of-order";
            ads.set_fault(*fault);
            continue;
        }
        if (name == "seed" || name == "startup_latency") {
            // Both kinds are checked before the conditional expression below, which calls one of
            // the two setters depending on the name.
            if (name == "seed" && (!settings.is_number_integer() || settings.get<std::int64_t>() < 0))
                return "seed: expected a whole number";
            if (name == "startup_latency" && !settings.is_number())
                return "startup_latency: expected seconds";
            name == "seed" ? ads.set_seed(settings.get<std::uint64_t>())
                           : ads.set_initialization_latency(settings.get<double>());
            continue;
        }
        auto it = formats.find(name);
        if (it == formats.end()) return "unknown ad format \"" + name + "\"";
        // Starts from the present configuration, so settings the script leaves out keep their
        // values.
        ad_sdk::FormatConfig c = ads.config(it->second);
        if (auto e = configure_format(name, settings, c)) return e;
        ads.configure(it->second, c);
    }
    return {};
}

ScenarioRunner::Error ScenarioRunner::ad_close(const json&) {
    // With nothing to close, the step logs an error and still runs its frame.
    if (!harness_->ads().press_close())
        log::error("scenario: no full-screen ad with a close control on screen");
    harness_->frame();
    return {};
}

// ---- reads ---------------------------------------------------------------------------------------------

ScenarioRunner::Error ScenarioRunner::dump(const json& step) {
    const json& paths = step["dump"];
    // A single path is treated as a list of one, so both forms share the loop.
    const json list = paths.is_string() ? json::array({paths}) : paths;
    if (!list.is_array()) return "expected a path or a list of paths";
    for (auto& p : list) {
        if (!p.is_string()) return "expected a path";
        const std::string path = p.get<std::string>();
        GameObject* g = harness_->find(path);
        // A missing object is a result here, not an error, so a script can show that something is
        // absent. "text" and "clickable" appear only for objects with a Text or a Button.
        json line = {{"dump", path}, {"exists", g != nullptr}};
        if (g) {
            line["shown"] = g->shown();
            if (auto* t = g->get_component<Text>()) line["text"] = log::escape_non_utf8(t->text);
            if (g->get_component<Button>()) line["clickable"] = harness_->clickable(path);
        }
        emit(line);
    }
    return {};
}

ScenarioRunner::Error ScenarioRunner::dump_store(const json&) {
    // Prints the same line that ends a successful run, so the store can be compared at points in
    // between.
    emit({{"store", store_json()}});
    return {};
}

ScenarioRunner::Error ScenarioRunner::fields(const json& step) {
    Error error;
    GameObject* g = object_at(step["fields"], error);
    if (!g) return error;
    const Transform& t = g->transform();
    const Vec3 p = t.position(), e = t.euler(), s = t.local_scale;
    json children = json::array();
    // Lists the names of direct children only; deeper objects need a fields step of their own.
    for (auto& c : g->children()) children.push_back(c->name);
    emit({{"fields", step["fields"]},
          {"active", g->active_self()},
          {"shown", g->shown()},
          {"tag", g->tag},
          {"layer", Layers::global().name(g->layer)},
          {"position", {p.x, p.y, p.z}},
          {"rotation", {e.x, e.y, e.z}},
          {"scale", {s.x, s.y, s.z}},
          {"children", children},
          {"components", dump_fields(*g)}});
    return {};
}

ScenarioRunner::Error ScenarioRunner::statics(const json& step) {
    if (!step["statics"].is_string()) return "expected a component type";
    const TypeInfo* info = ComponentRegistry::global().find(step["statics"].get<std::string>());
    if (!info) return "unknown component type \"" + step["statics"].get<std::string>() + "\"";
    json values = json::object();
    // Statics are read at this moment through the dump function of each one, so the values are the
    // current ones.
    for (auto& s : info->statics) values[s.name] = s.dump();
    emit({{"statics", step["statics"]}, {"values", values}});
    return {};
}

ScenarioRunner::Error ScenarioRunner::count(const json& step) {
    const json& v = step["count"];
    if (!v.is_string()) return "expected a component type";
    size_t n = 0;
    std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
        // Adds 1 for an object that has the component, however many of them it carries: the result
        // counts objects, not components. Hidden objects count too.
        n += g.get_component(v.get<std::string>()) != nullptr;
        for (auto& c : g.children()) walk(*c);
    };
    SceneManager& scenes = harness_->engine().scenes();
    // Objects that outlive scene changes are kept in a scene of their own, so both trees are
    // walked.
    for (Scene* s : {&scenes.persistent(), &scenes.active()})
        for (auto& r : s->roots()) walk(*r);
    emit({{"count", v}, {"objects", n}});
    return {};
}

ScenarioRunner::Error ScenarioRunner::mixer(const json& step) {
    const json& v = step["mixer"];
    if (!v.is_string()) return "expected an exposed mixer volume (\"EngineVol\")";
    // An unknown name gives no value, which sets it apart from a volume of 0 dB.
    const auto db = harness_->engine().audio().mixer().get_float(v.get<std::string>());
    if (!db) return "no mixer volume \"" + v.get<std::string>() + "\"";
    emit({{"mixer", v}, {"db", *db}});
    return {};
}

ScenarioRunner::Error ScenarioRunner::animator(const json& step) {
    Error error;
    GameObject* g = object_at(step["animator"], error);
    if (!g) return error;
    auto* a = g->get_component<Animator>();
    if (!a) return "no Animator on " + step["animator"].get<std::string>();
    json line = animator_json(*a);
    // Added to the animator's own state so that the line tells which object it describes.
    line["animator"] = step["animator"];
    emit(line);
    return {};
}

ScenarioRunner::Error ScenarioRunner::audio(const json& step) {
    Error error;
    GameObject* g = object_at(step["audio"], error);
    if (!g) return error;
    emit({{"audio", step["audio"]}, {"sources", audio_sources_json(*g)}});
    return {};
}

ScenarioRunner::Error ScenarioRunner::trace(const json& step) {
    if (!step["trace"].is_boolean()) return "expected true or false";
    // A second "true" keeps the present tracer. Replacing it would build the new one first, and
    // the old one's destructor would then clear the hook that had just been set.
    if (step["trace"].get<bool>() && !tracer_)
        tracer_ = std::make_unique<Tracer>(*this);
    else if (!step["trace"].get<bool>())
        tracer_.reset();
    return {};
}

// Works through an overlay: drawn_ is filled while the frame below is drawn, then printed and
// cleared.
ScenarioRunner::Error ScenarioRunner::drawn(const json&) {
    auto* view = harness_->engine().find_system<ViewSystem>();
    if (!view) return "the drawing list needs a window (--window)";
    // The overlay stays with the view, so it is added once per view; a second drawn step reuses
    // it.
    if (view != drawn_view_) {
        // Added last, so it sees what every other overlay (the ads) put on screen.
        view->add_overlay([this](Engine&, render::RenderFrame& frame) {
            // In frames that no drawn step asked for, drawn_ is empty and the overlay does
            // nothing.
            if (drawn_) *drawn_ = ui_commands_json(frame.ui);
        });
        drawn_view_ = view;
    }
    // Has to be set before the frame runs. If the overlay is not called in that frame, an empty
    // list is printed.
    drawn_ = json::array();
    harness_->frame();
    emit({{"drawn", *drawn_}});
    drawn_.reset();
    return {};
}

}  // namespace skyramp
