// Frames per second of the sample course and of a shipped level on its scripted drive at 1600 x 900, beside
// a frame that only clears and presents.
// Needs a display: run under  xvfb-run -a -s "-screen 0 1600x900x24"  for Mesa's software renderer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/build_list.h"
#include "app/game_components.h"
#include "app/scripted_level.h"
#include "level/game_manager.h"
#include "platform/backends/headless/harness.h"
#include "platform/backends/sdl_gl/gl_api.h"
#include "platform/backends/sdl_gl/sdl_gl_renderer.h"
#include "platform/render/quality.h"
#include "platform/render/sample_scene.h"
#include "platform/view/view_system.h"
#include "tools/driver/waypoint_driver.h"

namespace {

using namespace skyramp;

constexpr glm::ivec2 window_size{1600, 900};

SdlGlRenderer* window() {
    static const std::unique_ptr<SdlGlRenderer> renderer =
        std::getenv("DISPLAY")
            ? SdlGlRenderer::create({.title = "render bench", .size = window_size, .vsync = false})
            : nullptr;
    return renderer.get();
}

const render::SampleScene& scene() {
    static const render::SampleScene s;
    return s;
}

void count_frames(benchmark::State& state) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

/// Seconds of the last BM_ClearAndPresent frame, to give the other frames as multiples of it.
double bare_frame_seconds = 0;

void BM_ClearAndPresent(benchmark::State& state) {
    SdlGlRenderer* r = window();
    if (!r) return state.SkipWithError("no display");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::Viewport(0, 0, window_size.x, window_size.y);
        gl::ClearColor(0.5f, 0.7f, 1.0f, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        r->present();
    }
    bare_frame_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    count_frames(state);
    state.SetLabel(r->gl_renderer_name());
}
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMillisecond);

// Arguments: render scale in percent of the window, shadows on (1) or off (0).
void BM_SampleCourse(benchmark::State& state) {
    SdlGlRenderer* r = window();
    if (!r) return state.SkipWithError("no display");
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    int frame = 0;
    for (auto _ : state) {
        render::RenderFrame f = scene().frame(static_cast<float>(frame++) / 60.0f, r->window_size());
        f.render_size = glm::ivec2(glm::vec2(r->window_size()) * scale);
        f.light.shadows = state.range(1) != 0;
        r->draw(f, scene().meshes());
        r->present();
    }
    count_frames(state);
}
BENCHMARK(BM_SampleCourse)
    ->ArgNames({"scale%", "shadows"})
    ->Args({100, 1})
    ->Args({100, 0})
    ->Args({75, 1})
    ->Args({50, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// A level past its 3-2-1 with the scripted driver at the wheel (level 0: the sandbox with all of its
/// drivers), drawn into the window at a quality.
class DrivenLevel {
public:
    DrivenLevel(SdlGlRenderer& renderer, int level, render::Quality quality) : view_(renderer) {
        register_game_components(ComponentRegistry::global());
        if (auto list = read_build_list(std::string(SKYRAMP_SOURCE_DIR) + "/scenes"))
            host_.engine().scenes().set_build_list(list->scenes);
        driving_ = level > 0 ? start_scripted_level(host_, level, false) != nullptr : start_sandbox();
        // The countdown runs unseen; the view joins for the drive.
        view_.force_quality(quality);
        host_.engine().add_system(view_);
    }
    ~DrivenLevel() { host_.engine().remove_system(view_); }
    DrivenLevel(const DrivenLevel&) = delete;
    DrivenLevel& operator=(const DrivenLevel&) = delete;

    [[nodiscard]] bool driving() const {
        return driving_ && !GameManager::levelFinished && !GameManager::Level_Failed;
    }
    void frame() { host_.frame(); }
    [[nodiscard]] double last_render_seconds() const {
        return view_.last_build_seconds() + view_.last_draw_seconds();
    }
    [[nodiscard]] double last_build_seconds() const { return view_.last_build_seconds(); }

private:
    bool start_sandbox() {
        if (!host_.load("Sandbox")) return false;
        for (WaypointDriver* d : host_.engine().find_components<WaypointDriver>()) d->set_enabled(true);
        return true;
    }

    Harness host_;
    ViewSystem view_;
    bool driving_ = false;
};

/// Median and 99th percentile of frame times, in milliseconds, as counters.
void count_percentiles(benchmark::State& state, std::vector<double> seconds) {
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    const auto at = [&](double q) {
        return seconds[std::min(seconds.size() - 1, size_t(q * seconds.size()))];
    };
    state.counters["median_ms"] = at(0.5) * 1e3;
    if (bare_frame_seconds > 0) state.counters["x_bare"] = at(0.5) / bare_frame_seconds;
    state.counters["p99_ms"] = at(0.99) * 1e3;
}

// Every measured frame is a driving frame: the drive starts over, untimed, once the level ends.
// Arguments: the level (0: the sandbox), the quality (0 low, 1 medium, 2 high).
std::unique_ptr<DrivenLevel> drive_of(benchmark::State& state, SdlGlRenderer& r) {
    return std::make_unique<DrivenLevel>(r, static_cast<int>(state.range(0)),
                                         static_cast<render::Quality>(state.range(1)));
}

// The level of the arguments, past its first frames (they upload meshes and build shaders); none after a
// skip.
std::unique_ptr<DrivenLevel> start_drive(benchmark::State& state, SdlGlRenderer* r) {
    if (!r) {
        state.SkipWithError("no display");
        return nullptr;
    }
    auto drive = drive_of(state, *r);
    if (!drive->driving()) {
        state.SkipWithError("the level did not get to the driving");
        return nullptr;
    }
    for (int i = 0; i < 10; ++i) drive->frame();
    return drive;
}

void keep_driving(benchmark::State& state, std::unique_ptr<DrivenLevel>& drive, SdlGlRenderer& r) {
    if (drive->driving()) return;
    state.PauseTiming();
    drive.reset();
    drive = drive_of(state, r);
    drive->frame();
    state.ResumeTiming();
}

// A whole frame of easy mode of a level (0: the sandbox): logic, physics, gathering the scene, drawing and
// presenting. Arguments: the level, the quality (0 low, 1 medium, 2 high). Compare with
// BM_ClearAndPresent of the same run and window.
void BM_LevelFrame(benchmark::State& state) {
    SdlGlRenderer* r = window();
    auto drive = start_drive(state, r);
    if (!drive) return;
    double render_seconds = 0;
    std::vector<double> frames;
    for (auto _ : state) {
        keep_driving(state, drive, *r);
        const auto start = std::chrono::steady_clock::now();
        drive->frame();
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        render_seconds += drive->last_render_seconds();
    }
    count_frames(state);
    count_percentiles(state, std::move(frames));
    state.counters["render_ms"] =
        benchmark::Counter(render_seconds * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelFrame)
    ->ArgNames({"level", "quality"})
    ->ArgsProduct({{0, 9}, {0, 1, 2}})
    ->MinTime(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Where a level frame's time goes: gathering the scene, each pass of the drawing, the swap. The GPU is
// waited for after every pass, so the passes add up to a little more than BM_LevelFrame's frame.
// Arguments as BM_LevelFrame's.
void BM_LevelPasses(benchmark::State& state) {
    SdlGlRenderer* r = window();
    auto drive = start_drive(state, r);
    if (!drive) return;
    r->time_passes(true);
    SdlGlRenderer::PassTimes sum;
    double build_ms = 0, draws = 0, triangles = 0;
    for (auto _ : state) {
        keep_driving(state, drive, *r);
        drive->frame();
        const SdlGlRenderer::PassTimes& t = r->pass_times();
        sum.shadows += t.shadows;
        sum.minimap += t.minimap;
        sum.world += t.world;
        sum.scale += t.scale;
        sum.ui += t.ui;
        sum.present += t.present;
        draws += t.draws;
        triangles += static_cast<double>(t.triangles);
        build_ms += drive->last_build_seconds() * 1e3;
    }
    r->time_passes(false);
    const auto mean = [](double total) {
        return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    };
    state.counters["build_ms"] = mean(build_ms);
    state.counters["shadow_ms"] = mean(sum.shadows);
    state.counters["minimap_ms"] = mean(sum.minimap);
    state.counters["world_ms"] = mean(sum.world);
    state.counters["scale_ms"] = mean(sum.scale);
    state.counters["ui_ms"] = mean(sum.ui);
    state.counters["present_ms"] = mean(sum.present);
    state.counters["draws"] = mean(draws);
    state.counters["triangles"] = mean(triangles);
}
BENCHMARK(BM_LevelPasses)
    ->ArgNames({"level", "quality"})
    ->ArgsProduct({{0, 9}, {0, 1, 2}})
    ->MinTime(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
