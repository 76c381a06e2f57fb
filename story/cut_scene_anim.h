#pragma once
// Switches two object lists when a clip's AnimEnd event calls it.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class CutSceneAnim : public Component {
public:
    std::vector<Ref<GameObject>> ObjectToactivate, ObjectToDeactivate;

    static void describe(Describer<CutSceneAnim>& d);
    /// Shows ObjectToactivate, then hides ObjectToDeactivate, in order.
    void AnimEnd();
};

}  // namespace skyramp
