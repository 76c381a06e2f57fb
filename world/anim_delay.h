#pragma once
// Opens or closes a UI element after a delay: StartAnim waits `delay` seconds of game time, then plays the
// element's open-or-close animation. Bound in scene data; a call while hidden plays at the next show. At a
// level's end the element closes and what was still to play is dropped, so it never lies over the end panels.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "world/timeline.h"

namespace skyramp {

class AnimDelay : public Component {
public:
    float delay = 0;  ///< seconds

    static void describe(Describer<AnimDelay>& d);

    void StartAnim();

    void update() override;
    void on_enable() override { waits_.resume(*this); }
    void on_disable() override { waits_.pause(*this); }

private:
    Timeline waits_;
};

}  // namespace skyramp
