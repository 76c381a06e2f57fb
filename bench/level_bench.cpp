// One frame of level 2 headless while the scripted driver races it (logic and physics), beside an empty
// frame of the same host.
#include <benchmark/benchmark.h>

#include "app/build_list.h"
#include "app/game_components.h"
#include "app/scripted_level.h"
#include "level/game_manager.h"
#include "platform/backends/headless/harness.h"

namespace {

using namespace skyramp;

/// Level 2 in Easy mode, started, with the scripted driver at the wheel.
std::unique_ptr<Harness> driving_level_two() {
    register_game_components(ComponentRegistry::global());
    auto h = std::make_unique<Harness>();
    if (auto list = read_build_list(std::string(SKYRAMP_SOURCE_DIR) + "/scenes"))
        h->engine().scenes().set_build_list(list->scenes);
    if (!start_scripted_level(*h, 2, false)) return nullptr;
    return h;
}

void Level2Frame_ScriptedDrive(benchmark::State& state) {
    auto h = driving_level_two();
    if (!h) {
        state.SkipWithError("level 2 did not load");
        return;
    }
    // Restart the drive whenever the level ends, so every measured frame is a driving frame.
    for (auto _ : state) {
        if (GameManager::levelFinished || GameManager::Level_Failed) {
            state.PauseTiming();
            h = driving_level_two();
            state.ResumeTiming();
        }
        h->frame();
    }
}
BENCHMARK(Level2Frame_ScriptedDrive)->Unit(benchmark::kMicrosecond);

void EmptySceneFrame_SameHost(benchmark::State& state) {
    Harness h;
    h.frame();
    for (auto _ : state) h.frame();
}
BENCHMARK(EmptySceneFrame_SameHost)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
