#pragma once
// The 3-2-1 start countdown: its animation calls AnimEnd when it ends, which starts the driving through
// the actions bound to animEndEvent.

#include "platform/core/bindable_event.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class _321 : public Component {
public:
    CustomEvents animEndEvent;

    static void describe(Describer<_321>& d);

    /// Raises animEndEvent. For the countdown animation's last event.
    void AnimEnd();
};

}  // namespace skyramp
