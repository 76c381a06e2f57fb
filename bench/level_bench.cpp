// One frame of each level headless while the scripted driver races it (logic and physics), beside an empty
// frame of the same host; and the peak memory of a whole drive of each level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "app/build_list.h"
#include "app/game_components.h"
#include "app/scripted_level.h"
#include "level/game_manager.h"
#include "platform/backends/headless/harness.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace {

using namespace skyramp;

/// A level started in a mode, with the scripted driver at the wheel.
std::unique_ptr<Harness> driving(int level, bool expert = false) {
    register_game_components(ComponentRegistry::global());
    auto h = std::make_unique<Harness>();
    if (auto list = read_build_list(std::string(SKYRAMP_SOURCE_DIR) + "/scenes"))
        h->engine().scenes().set_build_list(list->scenes);
    if (!start_scripted_level(*h, level, expert)) return nullptr;
    return h;
}

[[nodiscard]] bool level_ended() {
    return GameManager::levelFinished || GameManager::Level_Failed;
}

// Argument: the level, in Easy mode; its scene, the driver and everything it sets off.
void LevelFrame_ScriptedDrive(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    auto h = driving(level);
    if (!h) return state.SkipWithError("the level did not get to the driving");
    // Restart the drive whenever the level ends, so every measured frame is a driving frame.
    for (auto _ : state) {
        if (level_ended()) {
            state.PauseTiming();
            h = driving(level);
            state.ResumeTiming();
        }
        h->frame();
    }
}
BENCHMARK(LevelFrame_ScriptedDrive)->ArgName("level")->DenseRange(1, 10)->Unit(benchmark::kMicrosecond);

/// The process's resident memory high-water mark in MiB since the last reset_peak_memory().
double peak_memory_mib() {
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        if (key == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

void reset_peak_memory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Arguments: the level, the mode (1: Expert). The peak resident memory of the whole process while the
// level loads and is driven to its end.
void LevelDrive_PeakMemory(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double peak = 0;
    for (auto _ : state) {
        reset_peak_memory();
        auto h = driving(level, state.range(1) != 0);
        if (!h) return state.SkipWithError("the level did not get to the driving");
        for (int frame = 0; frame < 200 * 60 && !level_ended(); ++frame) h->frame();
        peak = std::max(peak, peak_memory_mib());
    }
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(LevelDrive_PeakMemory)
    ->ArgNames({"level", "expert"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, 10, 1), {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// Shows every hazard of a level's objects that otherwise waits for the car: the exploding truck, the water
/// sprays and the blades' contact sparks (the lasers, flames and vents run from the start).
void set_off_every_hazard(GameObject& object) {
    static const std::set<std::string> waiting = {"Exploding Truck", "Water Spray", "Contact Sparks"};
    if (waiting.contains(object.name)) object.set_active(true);
    for (const auto& child : object.children()) set_off_every_hazard(*child);
}

// Argument: the level, in Easy mode.
void LevelFrame_EveryHazardActive(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    auto h = driving(level);
    if (!h) return state.SkipWithError("the level did not get to the driving");
    auto set_off = [&] {
        for (const auto& root : h->engine().scenes().active().roots()) set_off_every_hazard(*root);
    };
    set_off();
    for (auto _ : state) {
        if (level_ended()) {
            state.PauseTiming();
            h = driving(level);
            set_off();
            state.ResumeTiming();
        }
        h->frame();
    }
}
BENCHMARK(LevelFrame_EveryHazardActive)->ArgName("level")->DenseRange(1, 10)->Unit(benchmark::kMicrosecond);

void EmptySceneFrame_SameHost(benchmark::State& state) {
    Harness h;
    h.frame();
    for (auto _ : state) h.frame();
}
BENCHMARK(EmptySceneFrame_SameHost)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
