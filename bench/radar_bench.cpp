// The radar's refresh of 100 tracked objects per physics step, half of them beyond its range, beside a bare
// loop over the same distances.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/backends/headless/harness.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "world/radar.h"

namespace skyramp {
namespace {

constexpr int tracked = 100;

Vec3 spot(int i) {
    // Rings at 40 and 160 m: inside and beyond a 100 m range, all round the centre.
    const float angle = static_cast<float>(i) * 0.37f;
    const float reach = i % 2 ? 160.0f : 40.0f;
    return {std::cos(angle) * reach, static_cast<float>(i % 7), std::sin(angle) * reach};
}

void BM_RadarRefresh(benchmark::State& state) {
    Harness h;
    Scene& scene = h.engine().scenes().active();
    GameObject& centre = scene.create("Radar Centre");
    auto& radar = centre.add_component<Radar>();
    radar.switchDistance = 100;
    radar.helpPivot = &centre.add_child(std::make_unique<GameObject>("Pivot"));
    GameObject& blip = scene.create("Blip");
    blip.add_child(std::make_unique<GameObject>("radarSprite"));
    blip.set_active(false);
    radar.radarTemplate = &blip;
    for (int i = 0; i < tracked; ++i) {
        GameObject& g = scene.create("Tracked " + std::to_string(i));
        g.transform().local_position = spot(i);
        radar.trackedObjects.emplace_back(&g);
    }
    h.frame();  // the first frame builds the blips
    for (auto _ : state) radar.fixed_update();
    state.SetItemsProcessed(state.iterations() * tracked);
}
BENCHMARK(BM_RadarRefresh);

void BM_BareDistances(benchmark::State& state) {
    std::vector<Vec3> points;
    for (int i = 0; i < tracked; ++i) points.push_back(spot(i));
    for (auto _ : state) {
        int beyond = 0;
        for (const Vec3& p : points) beyond += glm::length(p) > 100 ? 1 : 0;
        benchmark::DoNotOptimize(beyond);
    }
    state.SetItemsProcessed(state.iterations() * tracked);
}
BENCHMARK(BM_BareDistances);

}  // namespace
}  // namespace skyramp

BENCHMARK_MAIN();
