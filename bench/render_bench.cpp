// Frames per second of the sample course and of a shipped level on its scripted drive at 1600 x 900, beside
// a frame that only clears and presents.
// Needs a display: run under  xvfb-run -a -s "-screen 0 1600x900x24"  for Mesa's software renderer.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/build_list.h"
#include "app/game_components.h"
#include "app/scripted_level.h"
#include "level/game_manager.h"
#include "platform/backends/headless/harness.h"
#include "platform/backends/sdl_gl/gl_api.h"
#include "platform/backends/sdl_gl/sdl_gl_renderer.h"
#include "platform/render/sample_scene.h"
#include "platform/view/view_system.h"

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

void BM_ClearAndPresent(benchmark::State& state) {
    SdlGlRenderer* r = window();
    if (!r) return state.SkipWithError("no display");
    for (auto _ : state) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::Viewport(0, 0, window_size.x, window_size.y);
        gl::ClearColor(0.5f, 0.7f, 1.0f, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        r->present();
    }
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

/// A level past its 3-2-1 with the scripted driver at the wheel, drawn into the window.
class DrivenLevel {
public:
    DrivenLevel(SdlGlRenderer& renderer, int level, bool expert) : view_(renderer) {
        register_game_components(ComponentRegistry::global());
        if (auto list = read_build_list(std::string(SKYRAMP_SOURCE_DIR) + "/scenes"))
            host_.engine().scenes().set_build_list(list->scenes);
        driving_ = start_scripted_level(host_, level, expert) != nullptr;
        // The countdown runs unseen; the view joins for the drive.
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

private:
    Harness host_;
    ViewSystem view_;
    bool driving_ = false;
};

// A whole frame of a level: logic, physics, gathering the scene, drawing and presenting. Arguments: the
// level, expert (1) or easy (0). Compare with BM_ClearAndPresent of the same run and window.
void BM_LevelFrame(benchmark::State& state) {
    SdlGlRenderer* r = window();
    if (!r) return state.SkipWithError("no display");
    const int level = static_cast<int>(state.range(0));
    const bool expert = state.range(1) != 0;
    auto drive = std::make_unique<DrivenLevel>(*r, level, expert);
    if (!drive->driving()) return state.SkipWithError("the level did not get to the driving");
    drive->frame();  // the first frame uploads the level's meshes
    double render_seconds = 0;
    for (auto _ : state) {
        // Every measured frame is a driving frame: the drive starts over once the level ends.
        if (!drive->driving()) {
            state.PauseTiming();
            drive.reset();
            drive = std::make_unique<DrivenLevel>(*r, level, expert);
            drive->frame();
            state.ResumeTiming();
        }
        drive->frame();
        render_seconds += drive->last_render_seconds();
    }
    count_frames(state);
    state.counters["render_ms"] =
        benchmark::Counter(render_seconds * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelFrame)
    ->ArgNames({"level", "expert"})
    ->Args({9, 0})
    ->MinTime(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
