// Frames per second of the sample course at 1600 x 900, beside a frame that only clears and presents.
// Needs a display: run under  xvfb-run -a -s "-screen 0 1600x900x24"  for Mesa's software renderer.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/backends/sdl_gl/gl_api.h"
#include "platform/backends/sdl_gl/sdl_gl_renderer.h"
#include "platform/render/sample_scene.h"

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

}  // namespace

BENCHMARK_MAIN();
