#pragma once
// The bindable trigger of the CameraShaker on the same object.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class ShakeCamera : public Component {
public:
    static void describe(Describer<ShakeCamera>& d);

    /// Logs "Shake here" and restarts the shake of this object's CameraShaker, if it has one.
    void Shake();
};

}  // namespace skyramp
