/*
 * Gives engine tests a clean, repeatable start and a shared journal of what Probe components did.
 * Probe hooks append to the journal through note(), and the fixture clears it around each test, so
 * entries belong to the current test.
 */
#include "tests/support/engine_fixture.h"

#include "platform/core/reflection.h"

#include <algorithm>

namespace skyramp::testing {

// A function-local static is built on first use, so it is ready whatever the initialization order
// of other files.
std::vector<std::string>& journal() {
    static std::vector<std::string> entries;
    return entries;
}

int Probe::static_counter = 0;

void Probe::describe(Describer<Probe>& d) {
    d.field("label", &Probe::label)
        .field("count", &Probe::count)
        .field("number", &Probe::number)
        .field("flag", &Probe::flag)
        .field("text", &Probe::text)
        .field("other", &Probe::other)
        .field("peer", &Probe::peer)
        .field("onFire", &Probe::onFire)
        .field("recordUpdates", &Probe::record_updates)
        .operation("Ping", &Probe::Ping)
        .operation("SetFlag", &Probe::SetFlag)
        .operation("SetCount", &Probe::SetCount)
        .operation("SetNumber", &Probe::SetNumber)
        .operation("SetText", &Probe::SetText)
        .operation("SetOther", &Probe::SetOther)
        .operation("Fire", &Probe::Fire)
        .static_field("staticCounter", &Probe::static_counter);
}

// Frame hooks are dropped here, at writing time, unless `record_updates` is set;
// hooks_without_updates() therefore returns the journal unfiltered.
void Probe::note(const char* hook) {
    const std::string h = hook;
    if (!record_updates && (h == "update" || h == "fixed" || h == "late")) return;
    journal().push_back(label + "." + h);
}

namespace {
ComponentRegistry& with_probe() {
    auto& r = ComponentRegistry::global();
    r.add<Probe>();
    return r;
}
}  // namespace

EngineTest::EngineTest() {
    with_probe();
    journal().clear();
    // The game's random draws (laser cycles, effects) repeat from run to run; a test may seed its own.
    h.engine().random().seed(1);
}

// The harness member is destroyed after this body, so hooks that run then are cleared by the next
// constructor.
EngineTest::~EngineTest() {
    journal().clear();
}

std::vector<std::string> EngineTest::hooks_without_updates() const {
    return journal();
}

}  // namespace skyramp::testing
