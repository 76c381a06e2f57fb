#pragma once
// A simple mover on the input axes: "Horizontal" turns it about its own up axis, "Vertical" moves it along
// its own forward axis. Meant for the sandbox's free camera dolly, not for levels (the axes steer the car).

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class Player : public Component {
public:
    float movementSpeed = 10;  ///< units per second
    float turningSpeed = 60;   ///< degrees per second

    static void describe(Describer<Player>& d);

    void update() override;
};

}  // namespace skyramp
