#pragma once
// A fresh headless engine per test, and a probe component that journals its hooks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/headless/harness.h"
#include "platform/core/bindable_event.h"
#include "platform/core/reflection.h"

namespace skyramp::testing {

/// Every hook call of every Probe, as "name.hook", in order.
std::vector<std::string>& journal();

/// A component that records its lifecycle and offers one bindable operation of each argument kind.
class Probe : public Component {
public:
    std::string label = "probe";
    int count = 0;
    float number = 0;
    bool flag = false;
    std::string text;
    bool text_missing = false;
    Ref<GameObject> other;
    Ref<Probe> peer;
    CustomEvents onFire;
    static int static_counter;

    static void describe(Describer<Probe>& d);

    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void fixed_update() override { note("fixed"); }
    void late_update() override { note("late"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }

    void Ping() { note("Ping"); }
    void SetFlag(bool v) { flag = v; }
    void SetCount(int v) { count = v; }
    void SetNumber(float v) { number = v; }
    void SetText(std::optional<std::string> v) {
        text_missing = !v;
        text = v.value_or("");
    }
    void SetOther(GameObject* g) { other = g; }
    void Fire() { onFire.invoke(); }

    bool record_updates = false;

private:
    void note(const char* hook);
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;
    /// Journal entries of one hook kind, filtered to keep tests readable.
    [[nodiscard]] std::vector<std::string> hooks_without_updates() const;

    Harness h;
};

}  // namespace skyramp::testing
