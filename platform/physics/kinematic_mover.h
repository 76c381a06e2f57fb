#pragma once
// Moves its object along its own forward axis at a steady speed (traffic, moving platforms), pushing what is
// in the way when the object has a kinematic Rigidbody. Removes the object after `lifetime` seconds.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class KinematicMover : public Component {
public:
    float speed = 12;    ///< metres per second of game time
    float lifetime = 0;  ///< seconds before the object is destroyed; 0 keeps it

    static void describe(Describer<KinematicMover>& d);
    void fixed_update() override;

private:
    float age_ = 0;
};

}  // namespace skyramp
