#pragma once
// Shows a car's speed, and whether it is in the air, in a text label (the sandbox's read-out).

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class CarController;
class Text;

class SpeedLabel : public Component {
public:
    Ref<CarController> car;
    Ref<Text> label;

    static void describe(Describer<SpeedLabel>& d);
    void update() override;
};

}  // namespace skyramp
