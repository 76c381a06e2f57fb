#pragma once
// On the mode panel: whenever it is shown, opens or locks the Expert button and plays the panel's opening
// animation at the end of the frame.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class TweenGeneric;

class ActivateOnShow : public Component {
public:
    // Scene data.
    Ref<TweenGeneric> tween;           ///< the panel's opening animation
    Ref<GameObject> expertmodeButton;  ///< its first child is its lock icon

    static void describe(Describer<ActivateOnShow>& d);
    void on_enable() override;

private:
    Sequence start_anim();
};

}  // namespace skyramp
