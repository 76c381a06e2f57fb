#pragma once
// Raises a scene-bound event a fixed game time after its object is shown.

#include "platform/core/bindable_event.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class TimedEvent : public Component {
public:
    float waitTime = 0;  ///< seconds of game time
    CustomEvents triggerEvent;

    static void describe(Describer<TimedEvent>& d);

    /// Each show starts a fresh wait; hiding the object first means the event never fires for it.
    void on_enable() override;

private:
    Sequence fire_after_wait();
};

}  // namespace skyramp
