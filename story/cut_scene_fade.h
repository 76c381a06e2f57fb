#pragma once
// A cutscene's screen fade: whenever shown, its image darkens for 1 s, then two object lists switch, the
// image jumps to black and clears over 2 s, and the panel hides itself 3 s after it was shown. The image
// never takes pointer input, so a clear panel does not block what is below it.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class CutSceneFade : public Component {
public:
    static constexpr double fade_seconds = 2.0;
    static constexpr double switch_seconds = 1.0;

    // Scene data.
    std::vector<Ref<GameObject>> ObjectToactivate, ObjectToDeactivate;
    bool Win = false;

    static void describe(Describer<CutSceneFade>& d);
    void awake() override;
    void on_enable() override;

private:
    Sequence fade_and_switch();
};

}  // namespace skyramp
