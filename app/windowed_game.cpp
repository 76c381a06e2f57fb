#include "app/windowed_game.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

#include "app/ad_overlay.h"
#include "app/build_list.h"
#include "app/debug_overlay.h"
#include "app/frame_stats.h"
#include "app/game_content.h"
#include "app/package_level_run.h"
#include "app/scripted_level.h"
#include "app/window_keys.h"
#include "level/game_manager.h"
#include "platform/backends/headless/game_bindings.h"
#include "platform/backends/headless/harness.h"
#include "platform/backends/sdl_audio/sdl_audio_output.h"
#include "platform/backends/sdl_gl/link_opener.h"
#include "platform/backends/sdl_gl/sdl_gl_renderer.h"
#ifdef __EMSCRIPTEN__
#include "platform/backends/web/browser_link.h"
#include "platform/backends/web/browser_loop.h"
#include "platform/backends/web/browser_probe.h"
#include "platform/backends/web/browser_tilt.h"
#endif
#include "platform/render/quality.h"
#include "platform/store/log.h"
#include "platform/view/view_system.h"
#include "tools/driver/waypoint_driver.h"
#include "tools/scenario/scenario_runner.h"

namespace skyramp {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double fixed_frame = 1.0 / 60.0;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

HarnessOptions host_options(const LaunchOptions& o, bool echo) {
    HarnessOptions h;
    // A profile or a level reached by script opens levels and cars at will: it keeps its store in memory,
    // away from the player's save.
    h.data_dir = o.profile > 0 || o.from_package ? "" : o.data_dir;
    h.scenes_dir = o.scenes_dir;
    h.echo_log = echo;
    return h;
}

std::string start_scene(const LaunchOptions& o, const BuildList& list) {
    if (o.sandbox || (o.profile > 0 && o.level <= 0)) return "Sandbox";
    if (o.level > 0 && !o.from_package) return std::to_string(o.level);
    return o.scene.empty() ? list.start : o.scene;
}

/// `--level N --mode M --car K`: the choices the menu would have made; `--seed`.
void choose_level(const LaunchOptions& o, Engine& engine) {
    if (o.seed) engine.random().seed(*o.seed);
    if (o.level <= 0) return;
    GameManager::isExpertMode = o.mode == "expert";
    if (o.car >= 0) engine.store().set_int("CarOpen", o.car);
}

/// `--profile SECONDS`: the scene's scripted drivers at the wheel, the frames timed from when they took it.
class ProfileRun {
public:
    explicit ProfileRun(const LaunchOptions& o) : o_(o) {}

    /// A level starts as a player starts it and then has its own driver; the sandbox has all of its own.
    bool start(Harness& host, const std::string& scene) {
        if (o_.level > 0) {
            WaypointDriver* driver = start_scripted_level(host, o_.level, o_.mode == "expert");
            if (!driver) return false;
            drivers_ = {driver};
        } else {
            if (!host.load(scene)) return false;
            drivers_ = host.engine().find_components<WaypointDriver>();
            for (WaypointDriver* d : drivers_) d->set_enabled(true);
        }
        scene_ = scene;
        from_ = host.engine().time().game_time();
        last_waypoints_.clear();
        for (const WaypointDriver* d : drivers_) last_waypoints_.push_back(d->next());
        return true;
    }

    /// The seconds are up, or the level ended and what follows is no longer driving.
    [[nodiscard]] bool over(Engine& engine) const {
        if (o_.level > 0 && (GameManager::levelFinished || GameManager::Level_Failed)) return true;
        return engine.time().game_time() - from_ >= o_.profile;
    }

    void add(double logic_seconds, double render_seconds) {
        stats_.add(logic_seconds, render_seconds);
        for (size_t i = 0; i < drivers_.size(); ++i)
            if (drivers_[i]->next() != last_waypoints_[i]) {
                last_waypoints_[i] = drivers_[i]->next();
                ++waypoints_passed_;
            }
    }

    void print(Engine& engine) const {
        nlohmann::json line = stats_.json();
        line["scene"] = scene_;
        line["game_seconds"] = engine.time().game_time() - from_;
        line["waypoints_passed"] = waypoints_passed_;
        std::cout << line.dump() << std::endl;
    }

private:
    const LaunchOptions& o_;
    std::vector<WaypointDriver*> drivers_;
    std::vector<size_t> last_waypoints_;
    std::string scene_;
    double from_ = 0;
    int waypoints_passed_ = 0;
    FrameStats stats_;
};

/// A host and the content service it runs with; the service goes first.
struct GameHost {
    std::unique_ptr<Harness> host;
    std::unique_ptr<HostedContent> content;
};

/// Starts a host on the build list, in the first scene or, for a profile, driving; no host after an error
/// line. A profile has no use for content and keeps away from the player's data folder.
GameHost start_host(const LaunchOptions& o, const BuildList& list, bool echo, ProfileRun* profile) {
    GameHost game;
    game.host = std::make_unique<Harness>(host_options(o, echo));
    Harness& host = *game.host;
    Engine& engine = host.engine();
    engine.scenes().set_build_list(list.scenes);
    if (o.offline) engine.device().reachability = Reachability::not_reachable;
    host.ads().set_fault(o.ad_fault);
    if (!profile) game.content = std::make_unique<HostedContent>(host, o.data_dir, o.content_url, o.offline);
    bind_game_axes(engine.input());
    choose_level(o, engine);
    const std::string scene = start_scene(o, list);
    if (!(profile ? profile->start(host, scene) : host.load(scene))) return {};
    return game;
}

#ifndef __EMSCRIPTEN__
/// The desktop stand-in for the phone's tilt: Q and E lean it left and right.
void emulate_tilt(Input& input) {
    const float target = (input.key_held("E") ? 0.5f : 0.0f) - (input.key_held("Q") ? 0.5f : 0.0f);
    input.acceleration.x += (target - input.acceleration.x) * 0.2f;
}
#endif

class WindowInput {
public:
    WindowInput(Harness& host, SdlGlRenderer& renderer) : host_(host), renderer_(renderer), keys_(host) {}

    /// Hands this frame's window events to the engine; false once the window was closed.
    bool pump() {
        Engine& engine = host_.engine();
        for (const InputEvent& e : renderer_.poll_events()) {
            switch (e.type) {
                case InputEvent::Type::key_down:
                    keys_.key_down(e.name);
                    break;
                case InputEvent::Type::key_up:
                    keys_.key_up(e.name);
                    break;
                case InputEvent::Type::pointer:
                    pointer(e.pointer);
                    break;
                case InputEvent::Type::gamepad_axis:
                    gamepad_axis(e.name, e.value);
                    break;
                case InputEvent::Type::gamepad_down:
                    gamepad_button(e.name, true);
                    break;
                case InputEvent::Type::gamepad_up:
                    gamepad_button(e.name, false);
                    break;
                case InputEvent::Type::window_resized:
                    break;
                case InputEvent::Type::quit:
                    engine.device().quit_requested = true;
                    break;
            }
        }
#ifndef __EMSCRIPTEN__
        emulate_tilt(engine.input());  // the browser has the device's own
#endif
        return !engine.device().quit_requested;
    }

private:
    void pointer(const PointerEvent& p) {
        // A full-screen ad covers the game: only its close control takes taps.
        if (host_.ads().on_screen({400, 400}).full_screen) {
            const glm::ivec2 window = renderer_.window_size();
            const render::UiRect c = ad_close_control(window, pixels_per_dp(window));
            const bool on_close = p.position.x >= c.position.x && p.position.y >= c.position.y &&
                                  p.position.x <= c.position.x + c.size.x &&
                                  p.position.y <= c.position.y + c.size.y;
            if (p.phase == PointerPhase::release && on_close) host_.ads().press_close();
            return;
        }
        host_.engine().input().push_pointer(p);
    }
    void gamepad_axis(const std::string& name, float value) {
        Input& input = host_.engine().input();
        if (name == "leftx") input.set_axis_source("Horizontal", "pad", std::abs(value) > 0.15f ? value : 0);
        if (name == "righttrigger") throttle_ = value;
        if (name == "lefttrigger") brake_ = value;
        input.set_axis_source("Vertical", "pad", throttle_ - brake_);
    }
    void gamepad_button(const std::string& name, bool down) {
        static const std::pair<const char*, const char*> keys[] = {
            {"a", "Space"}, {"b", "Escape"}, {"x", "Left Shift"}, {"y", "B"}, {"start", "Return"}};
        for (auto [button, key] : keys)
            if (name == button) down ? keys_.key_down(key) : keys_.key_up(key);
    }

    Harness& host_;
    SdlGlRenderer& renderer_;
    WindowKeys keys_;
    float throttle_ = 0, brake_ = 0;
};

/// After `limit` frames (0: no limit), or once the profile or the drive is over.
bool finished(const ProfileRun* profile, const PackageLevelRun* drive, Engine& engine, int frames,
              int limit) {
    if (limit > 0 && frames >= limit) return true;
    return (profile && profile->over(engine)) || (drive && drive->over(engine));
}

std::optional<ProfileRun> profile_run(const LaunchOptions& o) {
    if (o.profile <= 0) return std::nullopt;
    return std::optional<ProfileRun>(std::in_place, o);
}

std::optional<PackageLevelRun> package_level_run(const LaunchOptions& o) {
    if (!o.from_package) return std::nullopt;
    return std::optional<PackageLevelRun>(std::in_place, o);
}

/// Draws a host's scenes and the ads its network shows into a window.
std::unique_ptr<ViewSystem> attach_view(Harness& host, SdlGlRenderer& renderer, const LaunchOptions& o) {
    auto view = std::make_unique<ViewSystem>(renderer);
    if (!o.quality.empty()) view->force_quality(render::parse_quality(o.quality));
    host.engine().add_system(*view);
    view->add_overlay([&host, &renderer](Engine&, render::RenderFrame& frame) {
        const glm::ivec2 size = renderer.window_size();
        const float dp = pixels_per_dp(size);
        draw_ads(host.ads().on_screen({size.x / dp, size.y / dp}), size, dp, frame);
    });
    return view;
}

}  // namespace

int run_script(const LaunchOptions& o, const BuildList& list) {
    std::ifstream in(o.script);
    auto script = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (!in || script.is_discarded()) {
        std::cerr << "error: " << o.script << ": cannot read the script as JSON\n";
        return 2;
    }
    std::unique_ptr<SdlGlRenderer> renderer;
    if (o.window) {
        WindowOptions window;
        window.size = {o.width, o.height};
        window.vsync = false;
        renderer = SdlGlRenderer::create(window);
        if (!renderer) return 1;
    }
    std::unique_ptr<ViewSystem> view;
    // Declared before the runner, so it goes after the runner's last engine (which it does not touch then).
    std::unique_ptr<ContentService> content;
    ScenarioRunner runner(host_options(o, false), std::cout);
    runner.on_new_harness([&](Harness& h) {
        h.engine().scenes().set_build_list(list.scenes);
        if (o.offline) h.engine().device().reachability = Reachability::not_reachable;
        h.ads().set_fault(o.ad_fault);
        content.reset();  // the engine it served is gone already
        content = add_content_service(h.engine(), o.data_dir, o.content_url, o.offline);
        choose_level(o, h.engine());
        if (renderer) view = attach_view(h, *renderer, o);
    });
    // A scene asked for on the command line wins over the script's; the build list's start scene does not.
    runner.set_start_scene(start_scene(o, list), o.level > 0 || !o.scene.empty() || o.sandbox);
    // A script's keys reach the game as the window's do: the back key over a full-screen ad is the ad's.
    runner.add_step("key", [](const nlohmann::json& step, Harness& h) -> std::optional<std::string> {
        if (!step["key"].is_string()) return "expected a key name";
        WindowKeys keys(h);
        keys.key_down(step["key"].get<std::string>());
        h.frame();
        keys.key_up(step["key"].get<std::string>());
        return {};
    });
    runner.add_step("screenshot", [&](const nlohmann::json& step, Harness& h) -> std::optional<std::string> {
        if (!step["screenshot"].is_string()) return "expected a PNG file name";
        if (!view) return "screenshots need a window (--window)";
        view->request_screenshot(step["screenshot"].get<std::string>());
        h.frame();
        return {};
    });
    return runner.run(script);
}

namespace {

/// The windowed game's parts, kept together so that the browser's loop can go on with them after
/// run_windowed has returned to the page.
class WindowedRun {
public:
    explicit WindowedRun(const LaunchOptions& o)
        : o_(o), profile_(profile_run(o_)), package_run_(package_level_run(o_)) {}

    /// Opens the window and starts the host; false after an error line.
    bool open(const BuildList& list) {
        WindowOptions window;
        window.size = {o_.width, o_.height};
        window.vsync = o_.profile <= 0 && !o_.drive && o_.screenshot.empty();
        renderer_ = SdlGlRenderer::create(window);
        if (!renderer_) return false;
        game_ = start_host(o_, list, true, run());
        if (!game_.host) return false;
        Engine& engine = game_.host->engine();
        engine.device().memory_mb = SDL_GetSystemRAM();
#ifdef __EMSCRIPTEN__
        engine.device().open_url = [](const std::string& url) { open_in_new_tab(url); };
        follow_device_tilt(engine.input());
        set_browser_probe(&engine);
#else
        engine.device().open_url = [](const std::string& url) { open_with_desktop(url); };
#endif
        view_ = attach_view(*game_.host, *renderer_, o_);
        speakers_ = std::make_unique<SdlAudioOutput>(engine.audio());
        renderer_->set_inspector([&engine] { draw_inspector(engine); });
        log::info("Renderer: " + renderer_->gl_renderer_name());
        input_ = std::make_unique<WindowInput>(*game_.host, *renderer_);
        last_ = Clock::now();
        return true;
    }

    /// One frame; false once the window is closed or the run is over.
    bool frame() {
        Engine& engine = game_.host->engine();
        PackageLevelRun* drive = package_run_ ? &*package_run_ : nullptr;
        if (!input_->pump() || finished(run(), drive, engine, frames_, o_.frames)) return false;
        const double measured = std::clamp(seconds_since(last_), 0.0, 0.25);
        last_ = Clock::now();
        if (!o_.screenshot.empty() && o_.frames > 0 && frames_ == o_.frames - 1)
            view_->request_screenshot(o_.screenshot);
        const auto start = Clock::now();
        const bool fixed_step = run() || o_.drive || !o_.screenshot.empty();
        game_.host->frame(fixed_step ? fixed_frame : measured);
        const double render = view_->last_build_seconds() + view_->last_draw_seconds();
        if (run()) run()->add(seconds_since(start) - render, render);
        if (drive) {
            drive->add(seconds_since(start) - render, render);
            drive->after_frame(*game_.host);
        }
        ++frames_;
        return true;
    }

    /// The exit status.
    int finish() {
        Engine& engine = game_.host->engine();
        engine.remove_system(*view_);
        if (run()) run()->print(engine);
        return package_run_ ? package_run_->status() : 0;
    }

private:
    ProfileRun* run() {
        return profile_ ? &*profile_ : nullptr;
    }

    const LaunchOptions o_;
    std::optional<ProfileRun> profile_;
    std::optional<PackageLevelRun> package_run_;
    std::unique_ptr<SdlGlRenderer> renderer_;
    GameHost game_;
    std::unique_ptr<ViewSystem> view_;
    std::unique_ptr<SdlAudioOutput> speakers_;
    std::unique_ptr<WindowInput> input_;
    Clock::time_point last_;
    int frames_ = 0;
};

}  // namespace

namespace {

/// A run without a window: a profile, a drive, or some frames of the game.
class HeadlessRun {
public:
    explicit HeadlessRun(const LaunchOptions& o)
        : o_(o),
          profile_(profile_run(o_)),
          package_run_(package_level_run(o_)),
          limit_(o_.frames > 0 || profile_ || o_.drive ? o_.frames : 600) {}

    bool open(const BuildList& list) {
        game_ = start_host(o_, list, !profile_, run());
#ifdef __EMSCRIPTEN__
        if (game_.host) set_browser_probe(&game_.host->engine());
#endif
        return game_.host != nullptr;
    }

    bool frame() {
        Engine& engine = game_.host->engine();
        if (engine.device().quit_requested || finished(run(), drive(), engine, frames_, limit_)) return false;
        const auto start = Clock::now();
        game_.host->frame();
        if (run()) run()->add(seconds_since(start), 0);
        if (drive()) {
            drive()->add(seconds_since(start), 0);
            drive()->after_frame(*game_.host);
        }
        ++frames_;
        return true;
    }

    int finish() {
        if (run()) run()->print(game_.host->engine());
        return drive() ? drive()->status() : 0;
    }

private:
    ProfileRun* run() {
        return profile_ ? &*profile_ : nullptr;
    }
    PackageLevelRun* drive() {
        return package_run_ ? &*package_run_ : nullptr;
    }

    const LaunchOptions o_;
    std::optional<ProfileRun> profile_;
    std::optional<PackageLevelRun> package_run_;
    GameHost game_;
    int limit_;
    int frames_ = 0;
};

/// Opens a run and goes through its frames: in a loop on the desktop, from the browser's loop in the page
/// (`budget_ms` as run_browser_loop takes it).
template <class Run>
int run_frames(const LaunchOptions& o, const BuildList& list, [[maybe_unused]] double budget_ms) {
#ifdef __EMSCRIPTEN__
    // The page outlives this call: the game lives on the heap for the browser's loop.
    auto* game = new Run(o);
    if (!game->open(list)) return 1;
    run_browser_loop(
        [game] {
            if (game->frame()) return true;
            game->finish();
            return false;
        },
        budget_ms);
#else
    Run game(o);
    if (!game.open(list)) return 1;
    while (game.frame()) {
    }
    return game.finish();
#endif
}

/// A page with no picture runs frames for this long of each animation frame, leaving the rest of it to
/// the page's events and transfers.
constexpr double headless_budget_ms = 10;

}  // namespace

int run_windowed(const LaunchOptions& o, const BuildList& list) {
    return run_frames<WindowedRun>(o, list, 0);
}

int run_headless(const LaunchOptions& o, const BuildList& list) {
    return run_frames<HeadlessRun>(o, list, headless_budget_ms);
}

}  // namespace skyramp
