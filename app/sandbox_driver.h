#pragma once
// Drives the sandbox car from the input axes (pedals, arrows, keys, gamepad, or a WaypointDriver pressing
// them) and shows its speed.

#include "platform/component.h"
#include "platform/reflection.h"

namespace skyramp {

class CarController;
class Text;

class SandboxDriver : public Component {
public:
    Ref<CarController> car;
    Ref<Text> speedText;  ///< shows the speed and the airborne state

    static void describe(Describer<SandboxDriver>& d);
    void fixed_update() override;
    void update() override;
};

}  // namespace skyramp
