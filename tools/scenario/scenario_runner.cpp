#include "tools/scenario/scenario_runner.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <ostream>

#include "platform/reflection.h"
#include "platform/scene_reader.h"
#include "platform/ui_elements.h"

namespace skyramp {

using nlohmann::json;
using Error = std::optional<std::string>;

std::optional<WallTime> parse_instant(const std::string& text) {
    std::tm tm{};
    int n = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &n) != 6)
        return std::nullopt;
    const std::string rest = text.substr(static_cast<size_t>(n));
    long offset = 0;
    if (rest != "Z") {
        int hh = 0, mm = 0;
        if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') ||
            std::sscanf(rest.c_str() + 1, "%2d:%2d", &hh, &mm) != 2)
            return std::nullopt;
        offset = (rest[0] == '+' ? 1 : -1) * (hh * 3600L + mm * 60L);
    }
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    const std::time_t utc = timegm(&tm);
    return std::chrono::system_clock::from_time_t(utc - offset);
}

ScenarioRunner::ScenarioRunner(HarnessOptions options, std::ostream& out)
    : options_(std::move(options)), out_(out) {}

ScenarioRunner::~ScenarioRunner() = default;

void ScenarioRunner::emit(const json& line) {
    out_ << line.dump() << "\n";
}

void ScenarioRunner::flush_log() {
    if (!harness_) return;
    const auto& lines = harness_->log().lines;
    for (; log_printed_ < lines.size(); ++log_printed_) {
        const LogLine& l = lines[log_printed_];
        emit({{"log", l.text},
              {"error", l.level == LogLevel::error},
              {"game_time", l.game_time},
              {"real_time", l.real_time}});
    }
}

void ScenarioRunner::start_harness() {
    flush_log();
    harness_.reset();
    harness_ = std::make_unique<Harness>(options_);
    log_printed_ = 0;
    for (auto& hook : hooks_) hook(*harness_);
}

int ScenarioRunner::run(const json& script) {
    start_harness();
    auto fail = [&](const std::string& why) {
        log::error("scenario: " + why);
        flush_log();
        return 2;
    };
    if (!script.is_object() || !script.contains("scene") || !script["scene"].is_string())
        return fail("a script is {\"scene\": NAME, \"store\": {...}, \"steps\": [...]}");
    if (script.contains("store"))
        if (auto e = seed_store(script["store"])) return fail("/store: " + *e);
    if (!harness_->load(script["scene"].get<std::string>())) return fail("/scene: the scene did not load");
    flush_log();
    const json steps = script.value("steps", json::array());
    if (!steps.is_array()) return fail("/steps: expected an array");
    for (size_t i = 0; i < steps.size(); ++i) {
        if (auto e = run_step(steps[i])) return fail("/steps/" + std::to_string(i) + ": " + *e);
        flush_log();
    }
    json store = json::object();
    for (auto& [key, value] : harness_->engine().store().entries())
        std::visit([&](const auto& v) { store[key] = v; }, value);
    emit({{"store", store}});
    return 0;
}

Error ScenarioRunner::seed_store(const json& values) {
    if (!values.is_object()) return "expected {key: integer or text}";
    SaveStore& store = harness_->engine().store();
    for (auto& [key, value] : values.items()) {
        if (value.is_number_integer())
            store.set_int(key, value.get<int>());
        else if (value.is_string())
            store.set_text(key, value.get<std::string>());
        else
            return "\"" + key + "\": expected an integer or a text";
    }
    return {};
}

Error ScenarioRunner::run_step(const json& step) {
    if (!step.is_object() || step.empty()) return "expected a step object";
    Harness& h = *harness_;
    Engine& engine = h.engine();
    // A step is named by the one member that is a step kind; the others are its parameters.
    static const char* const kinds[] = {"advance",       "advance_real", "frames", "frame_step", "time_scale",
                                        "click",         "key",          "store",  "call",       "clock",
                                        "clock_advance", "dump",         "fields", "statics",    "count",
                                        "pointer",       "reachability", "device", "load",       "restart",
                                        "ads",           "ad_close"};
    std::string kind;
    for (auto& [key, value] : step.items()) {
        const bool known =
            std::find(std::begin(kinds), std::end(kinds), key) != std::end(kinds) || handlers_.contains(key);
        if (!known) continue;
        if (!kind.empty()) return "one step per object: \"" + kind + "\" and \"" + key + "\"";
        kind = key;
    }
    if (kind.empty()) return "unknown step \"" + step.begin().key() + "\"";
    const json& v = step[kind];
    auto number = [&](double& into) -> bool {
        if (!v.is_number()) return false;
        into = v.get<double>();
        return true;
    };
    double seconds = 0;
    if (kind == "advance") {
        if (!number(seconds)) return "expected seconds of game time";
        if (!h.advance_game(seconds)) return "game time is paused (time scale 0); use advance_real";
    } else if (kind == "advance_real") {
        if (!number(seconds)) return "expected seconds of real time";
        h.advance_real(seconds);
    } else if (kind == "frames") {
        if (!v.is_number_integer()) return "expected a frame count";
        h.frames(v.get<int>());
    } else if (kind == "frame_step") {
        if (!number(seconds) || seconds <= 0) return "expected seconds per frame";
        h.set_frame_seconds(seconds);
    } else if (kind == "time_scale") {
        if (!number(seconds)) return "expected a time scale";
        engine.time().set_time_scale(seconds);
    } else if (kind == "click") {
        if (!v.is_string()) return "expected an object path";
        if (!h.click(v.get<std::string>())) log::error("scenario: cannot click " + v.get<std::string>());
    } else if (kind == "key") {
        if (!v.is_string()) return "expected a key name";
        h.press_key(v.get<std::string>());
    } else if (kind == "store") {
        return seed_store(v);
    } else if (kind == "call") {
        return call(step);
    } else if (kind == "clock" || kind == "clock_advance") {
        return set_clock(step);
    } else if (kind == "dump") {
        return dump(v);
    } else if (kind == "fields") {
        if (!v.is_string()) return "expected an object path";
        return dump_fields(v.get<std::string>());
    } else if (kind == "statics") {
        if (!v.is_string()) return "expected a component type";
        return dump_statics(v.get<std::string>());
    } else if (kind == "count") {
        if (!v.is_string()) return "expected a component type";
        size_t n = 0;
        for (Scene* s : {&engine.scenes().persistent(), &engine.scenes().active()}) {
            std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
                n += g.get_component(v.get<std::string>()) != nullptr;
                for (auto& c : g.children()) walk(*c);
            };
            for (auto& r : s->roots()) walk(*r);
        }
        emit({{"count", v}, {"objects", n}});
    } else if (kind == "pointer") {
        return pointer(step);
    } else if (kind == "reachability") {
        static const std::map<std::string, Reachability> names = {{"offline", Reachability::not_reachable},
                                                                  {"carrier", Reachability::via_carrier},
                                                                  {"wifi", Reachability::via_local_area}};
        auto it = v.is_string() ? names.find(v.get<std::string>()) : names.end();
        if (it == names.end()) return "expected \"offline\", \"carrier\" or \"wifi\"";
        engine.device().reachability = it->second;
    } else if (kind == "device") {
        return set_device(step);
    } else if (kind == "load") {
        if (!v.is_string()) return "expected a scene name";
        engine.scenes().load(v.get<std::string>());
        h.frame();
    } else if (kind == "restart") {
        if (options_.data_dir.empty()) return "restart needs a data folder (--data-dir)";
        const std::string scene = engine.scenes().active_name();
        start_harness();
        if (!harness_->load(v.is_string() ? v.get<std::string>() : scene)) return "the scene did not load";
    } else if (kind == "ads") {
        return configure_ads(v);
    } else if (kind == "ad_close") {
        if (!h.ads().press_close()) log::error("scenario: no full-screen ad with a close control on screen");
        h.frame();
    } else if (auto it = handlers_.find(kind); it != handlers_.end()) {
        return it->second(step, h);
    } else {
        return "unknown step \"" + kind + "\"";
    }
    return {};
}

Error ScenarioRunner::dump(const json& paths) {
    const json list = paths.is_string() ? json::array({paths}) : paths;
    if (!list.is_array()) return "expected a path or a list of paths";
    for (auto& p : list) {
        if (!p.is_string()) return "expected a path";
        const std::string path = p.get<std::string>();
        GameObject* g = harness_->find(path);
        json line = {{"dump", path}, {"exists", g != nullptr}};
        if (g) {
            line["shown"] = g->shown();
            if (auto* t = g->get_component<Text>()) line["text"] = t->text;
            if (g->get_component<Button>()) line["clickable"] = harness_->clickable(path);
        }
        emit(line);
    }
    return {};
}

Error ScenarioRunner::dump_fields(const std::string& path) {
    GameObject* g = harness_->find(path);
    if (!g) return "no object at " + path;
    const Vec3 p = g->transform().position();
    const Vec3 e = g->transform().euler();
    emit({{"fields", path},
          {"active", g->active_self()},
          {"shown", g->shown()},
          {"position", {p.x, p.y, p.z}},
          {"rotation", {e.x, e.y, e.z}},
          {"components", skyramp::dump_fields(*g)}});
    return {};
}

Error ScenarioRunner::dump_statics(const std::string& type) {
    const TypeInfo* info = ComponentRegistry::global().find(type);
    if (!info) return "unknown component type \"" + type + "\"";
    json values = json::object();
    for (auto& s : info->statics) values[s.name] = s.dump();
    emit({{"statics", type}, {"values", values}});
    return {};
}

Error ScenarioRunner::call(const json& step) {
    // {"call": "path", "component": "Type", "operation": "Name", "argument": {"int": 3}} through a binding,
    // so the same checks apply as in scene data.
    if (!step["call"].is_string() || !step.contains("component") || !step.contains("operation"))
        return "expected {\"call\": path, \"component\": type, \"operation\": name, \"argument\": {...}}";
    GameObject* g = harness_->find(step["call"].get<std::string>());
    if (!g) return "no object at " + step["call"].get<std::string>();
    json action = {{"target", 1}, {"component", step["component"]}, {"operation", step["operation"]}};
    if (step.contains("argument")) action["argument"] = step["argument"];
    // Read the action as scene data would be read, with id 1 standing for the target.
    struct Context final : ReadContext {
        GameObject* target;
        std::string error;
        void defer_reference(const json& ref, Assign assign) override {
            const bool is_target = ref.is_number_integer() && ref.get<int>() == 1;
            if (auto e = assign(is_target ? target : nullptr)) error = *e;
        }
    } ctx;
    ctx.target = g;
    ctx.path = "";
    CustomEvents event;
    if (auto e = read_event(json::array({action}), event, ctx)) return e->substr(e->find(": ") + 2);
    if (!ctx.error.empty()) return ctx.error.substr(ctx.error.find(": ") + 2);
    event.invoke();
    return {};
}

Error ScenarioRunner::pointer(const json& step) {
    static const std::map<std::string, PointerPhase> phases = {
        {"press", PointerPhase::press}, {"drag", PointerPhase::drag}, {"release", PointerPhase::release}};
    auto it = step["pointer"].is_string() ? phases.find(step["pointer"].get<std::string>()) : phases.end();
    if (it == phases.end()) return "expected \"press\", \"drag\" or \"release\"";
    if (!step.contains("at") || !step["at"].is_array() || step["at"].size() != 2 ||
        !step["at"][0].is_number() || !step["at"][1].is_number())
        return "expected \"at\": [x, y] in screen pixels";
    const Vec2 at{step["at"][0].get<float>(), step["at"][1].get<float>()};
    harness_->pointer(step.value("id", 0), it->second, at);
    harness_->frame();
    return {};
}

Error ScenarioRunner::set_clock(const json& step) {
    WallClock& clock = harness_->engine().device().clock;
    if (step.contains("clock")) {
        auto t = step["clock"].is_string() ? parse_instant(step["clock"].get<std::string>()) : std::nullopt;
        if (!t) return "expected an instant like \"2026-12-23T10:00:00Z\"";
        clock.set(*t);
        return {};
    }
    if (!step["clock_advance"].is_number()) return "expected seconds";
    clock.advance(std::chrono::duration<double>(step["clock_advance"].get<double>()));
    return {};
}

Error ScenarioRunner::configure_ads(const json& v) {
    static const std::map<std::string, ad_sdk::AdFormat> formats = {
        {"banner", ad_sdk::AdFormat::banner},
        {"interstitial", ad_sdk::AdFormat::interstitial},
        {"rewarded", ad_sdk::AdFormat::rewarded},
        {"rewarded_interstitial", ad_sdk::AdFormat::rewarded_interstitial}};
    if (!v.is_object())
        return "expected {format: {fill, latency, load_error, show_fails, countdown, close_after}}";
    auto& ads = harness_->ads();
    for (auto& [name, settings] : v.items()) {
        if (name == "seed") {
            if (!settings.is_number_integer()) return "seed: expected an integer";
            ads.set_seed(settings.get<std::uint64_t>());
            continue;
        }
        auto it = formats.find(name);
        if (it == formats.end()) return "unknown ad format \"" + name + "\"";
        if (!settings.is_object()) return name + ": expected an object";
        ad_sdk::FormatConfig c = ads.config(it->second);
        for (auto& [key, value] : settings.items()) {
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
        ads.configure(it->second, c);
    }
    return {};
}

Error ScenarioRunner::set_device(const json& step) {
    const json& d = step["device"];
    if (!d.is_object()) return "expected {\"memory_mb\": N, \"screen\": [w, h]}";
    Device& device = harness_->engine().device();
    if (d.contains("memory_mb")) {
        if (!d["memory_mb"].is_number_integer()) return "memory_mb: expected an integer";
        device.memory_mb = d["memory_mb"].get<int>();
    }
    if (d.contains("screen")) {
        const json& s = d["screen"];
        if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer())
            return "screen: expected [width, height]";
        device.screen_width = s[0].get<int>();
        device.screen_height = s[1].get<int>();
    }
    return {};
}

}  // namespace skyramp
