// One frame of level 2 headless while the scripted driver races it (logic and physics), beside an empty
// frame of the same host.
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "app/build_list.h"
#include "app/game_components.h"
#include "app/scripted_level.h"
#include "level/game_manager.h"
#include "platform/backends/headless/harness.h"
#include "platform/game_object.h"
#include "platform/scene.h"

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

/// Shows every hazard of a level's objects that otherwise waits for the car: the exploding truck, the water
/// sprays and the blades' contact sparks (the lasers, flames and vents run from the start).
void set_off_every_hazard(GameObject& object) {
    static const std::set<std::string> waiting = {"Exploding Truck", "Water Spray", "Contact Sparks"};
    if (waiting.contains(object.name)) object.set_active(true);
    for (const auto& child : object.children()) set_off_every_hazard(*child);
}

void Level2Frame_EveryHazardActive(benchmark::State& state) {
    auto h = driving_level_two();
    if (!h) {
        state.SkipWithError("level 2 did not load");
        return;
    }
    auto set_off = [&] {
        for (const auto& root : h->engine().scenes().active().roots()) set_off_every_hazard(*root);
    };
    set_off();
    for (auto _ : state) {
        if (GameManager::levelFinished || GameManager::Level_Failed) {
            state.PauseTiming();
            h = driving_level_two();
            set_off();
            state.ResumeTiming();
        }
        h->frame();
    }
}
BENCHMARK(Level2Frame_EveryHazardActive)->Unit(benchmark::kMicrosecond);

void EmptySceneFrame_SameHost(benchmark::State& state) {
    Harness h;
    h.frame();
    for (auto _ : state) h.frame();
}
BENCHMARK(EmptySceneFrame_SameHost)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
