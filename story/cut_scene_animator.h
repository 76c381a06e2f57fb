#pragma once
// Chains cutscene clips across objects: its own animation controller plays at AnimSpeed, and when a clip's
// AnimStop event calls it, that controller is switched off and the next ones are switched on.

#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/game_object.h"

namespace skyramp {

class CutSceneAnimator : public Component {
public:
    // Scene data.
    std::vector<Ref<Animator>> AnimToPlay;  ///< switched on when this one stops
    bool InitialAnim = false;               ///< Initial() leaves the controller running
    float AnimSpeed = 1;

    static void describe(Describer<CutSceneAnimator>& d);
    void start() override;

    /// Switches the own controller off at AnimSpeed, unless InitialAnim.
    void Initial();
    /// Switches the own controller off and every controller of AnimToPlay on, in order.
    void AnimStop();

private:
    [[nodiscard]] Animator* own() const { return game_object().get_component<Animator>(); }
};

}  // namespace skyramp
