#pragma once
// The cutscene's skip button: shows the fade object once; what the skip leads to is up to the components
// on that object.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class CutScene_Skip : public Component {
public:
    Ref<GameObject> FadeObj;

    static void describe(Describer<CutScene_Skip>& d);
    /// Shows FadeObj on the first press; later presses do nothing.
    void Btn_Skip();

private:
    bool skipped_ = false;
};

}  // namespace skyramp
