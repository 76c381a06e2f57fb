// Per-frame cost of the engine's update walk and of waiting sequences, each beside the bare loop that does
// the same useful work with no engine around it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/backends/headless/harness.h"

namespace {

using namespace skyramp;

constexpr int component_count = 10'000;
constexpr int sequence_count = 1'000;

class Spinner : public Component {
public:
    float angle = 0;
    void update() override { angle += 1.0f; }
};

struct BareSpinner {
    virtual ~BareSpinner() = default;
    virtual void update() { angle += 1.0f; }
    float angle = 0;
};

void EngineFrame_10kUpdatingComponents(benchmark::State& state) {
    Harness h;
    Scene& scene = h.engine().scenes().active();
    for (int i = 0; i < component_count / 10; ++i) {
        GameObject& g = scene.create("Spinners");
        for (int j = 0; j < 10; ++j) g.add_component<Spinner>();
    }
    h.frame();
    for (auto _ : state) h.frame();
    state.counters["components"] = static_cast<double>(h.engine().updating_count());
}
BENCHMARK(EngineFrame_10kUpdatingComponents)->Unit(benchmark::kMicrosecond);

void Bare_10kVirtualUpdates(benchmark::State& state) {
    std::vector<std::unique_ptr<BareSpinner>> spinners;
    for (int i = 0; i < component_count; ++i) spinners.push_back(std::make_unique<BareSpinner>());
    for (auto _ : state) {
        for (auto& s : spinners) s->update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Bare_10kVirtualUpdates)->Unit(benchmark::kMicrosecond);

/// The same loop over objects as large as an engine component, with a shared handle token beside each: what
/// the walk costs once memory traffic is alike.
void Bare_10kVirtualUpdatesOfComponentSize(benchmark::State& state) {
    struct Padded : BareSpinner {
        std::shared_ptr<int> token = std::make_shared<int>(0);
        char rest[sizeof(Spinner) - sizeof(BareSpinner) - sizeof(std::shared_ptr<int>)] = {};
    };
    std::vector<std::unique_ptr<BareSpinner>> spinners;
    for (int i = 0; i < component_count; ++i) spinners.push_back(std::make_unique<Padded>());
    for (auto _ : state) {
        for (auto& s : spinners) s->update();
        benchmark::ClobberMemory();
    }
    state.counters["object_bytes"] = sizeof(Padded);
}
BENCHMARK(Bare_10kVirtualUpdatesOfComponentSize)->Unit(benchmark::kMicrosecond);

class Waiter : public Component {
public:
    int wakes = 0;
    Sequence loop() {
        for (;;) {
            co_await wait_game(1000.0);
            ++wakes;
        }
    }
    void start() override { start_sequence(loop()); }
};

void EngineFrame_1kWaitingSequences(benchmark::State& state) {
    Harness h;
    Scene& scene = h.engine().scenes().active();
    for (int i = 0; i < sequence_count; ++i) scene.create("Waiter").add_component<Waiter>();
    h.frame();
    // The frame without sequences is measured by the empty-scene baseline below; this is the whole frame.
    for (auto _ : state) h.frame();
    state.counters["sequences"] = static_cast<double>(h.engine().sequences().count());
}
BENCHMARK(EngineFrame_1kWaitingSequences)->Unit(benchmark::kMicrosecond);

void Bare_1kTimerChecks(benchmark::State& state) {
    struct Timer {
        double until;
        int wakes;
    };
    std::vector<std::unique_ptr<Timer>> timers;
    for (int i = 0; i < sequence_count; ++i) timers.push_back(std::make_unique<Timer>(Timer{1000.0, 0}));
    double now = 0;
    for (auto _ : state) {
        now += 1.0 / 60.0;
        for (auto& t : timers)
            if (now >= t->until) ++t->wakes;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Bare_1kTimerChecks)->Unit(benchmark::kMicrosecond);

void EngineFrame_EmptyScene(benchmark::State& state) {
    Harness h;
    h.frame();
    for (auto _ : state) h.frame();
}
BENCHMARK(EngineFrame_EmptyScene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
