#pragma once
// Keeps the object's forward axis pointed at another object (a sign turned to the camera), world up above.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/game_object.h"

namespace skyramp {

class LookAtCamera : public Component {
public:
    Ref<GameObject> CameraObj;

    static void describe(Describer<LookAtCamera>& d);

    /// Turns toward CameraObj; with the target at the own position or straight above or below, the rotation
    /// stays as it is.
    void update() override;
};

}  // namespace skyramp
