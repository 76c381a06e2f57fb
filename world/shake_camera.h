#pragma once
// The bindable trigger of the CameraShaker on the same object.

#include "platform/component.h"
#include "platform/reflection.h"

namespace skyramp {

class ShakeCamera : public Component {
public:
    static void describe(Describer<ShakeCamera>& d);

    /// Logs "Shake here" and restarts the shake of this object's CameraShaker, if it has one.
    void Shake();
};

}  // namespace skyramp
