#pragma once
// Feeds the car's vehicle its inputs every physics step from the on-screen controls (pedals and arrows, the
// steering wheel or tilt), holding the driving inputs while the car is in the air and all of them once the
// level has ended. Also reports whether the car is airborne to the rest of the level.

#include <string>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class CarController;
class SteeringWheel;

class CarControlInput : public Component {
public:
    // Input names; an empty name switches that input off.
    std::string accelAxis, brakeAxis, steerAxis;
    std::string ebrakeAxis, boostButton, upshiftButton, downshiftButton, pitchAxis, yawAxis, rollAxis;
    Ref<SteeringWheel> SW;  ///< taken from the screens' steering wheel on the first frame
    Ref<GameObject> steeringObj;
    float steerFactor = 1;  ///< tilt sensitivity: steering per g of sideways device acceleration

    static void describe(Describer<CarControlInput>& d);

    void start() override;
    /// Airborne report, then the inputs (none while GameManager::GameOver).
    void fixed_update() override;
    /// Gear presses.
    void update() override;

private:
    void pass_driving_inputs(CarController& car) const;
    void pass_other_inputs(CarController& car) const;
    [[nodiscard]] float steering() const;
    [[nodiscard]] float axis(const std::string& name) const;
};

}  // namespace skyramp
