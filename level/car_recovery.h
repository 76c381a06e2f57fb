#pragma once
// Gets a driving car out of the spots it cannot drive out of by itself. A car on its roof or side, or
// wedged (slower than stuck_speed with the throttle held), for recover_seconds is put back on its last
// respawn point as the respawn button does; the button is offered as soon as the car is upside down. A car
// below floorHeight is under every surface of the level and fails it instead of falling for ever.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/time.h"

namespace skyramp {

class CarController;

class CarRecovery : public Component {
public:
    static constexpr float recover_seconds = 3;
    static constexpr int recover_steps = static_cast<int>(recover_seconds / Time::fixed_step + 0.5);
    static constexpr float stuck_speed = 1;        ///< m/s
    static constexpr float stuck_throttle = 0.5f;  ///< accelerator at or above this counts as held
    /// The car's up axis at most this high counts as lying on its roof or side (60 degrees over or more); a
    /// car on its side rocks between 65 and 80 degrees on the wheels of that side.
    static constexpr float tipped_up_y = 0.5f;
    static constexpr const char* fall_text = "You fell out of the world!";

    float floorHeight = -5;  ///< metres; the level's ground is at 0

    static void describe(Describer<CarRecovery>& d);

    /// Watches GameManager::GM->PlayerCar while the level is driven.
    void fixed_update() override;

private:
    void fall_out(GameObject& car);
    void watch_pose(GameObject& car, const CarController& vehicle);
    void recover(GameObject& car, const char* why);
    void offer_respawn_button() const;

    int tipped_steps_ = 0;  ///< physics steps in a row lying over
    int stuck_steps_ = 0;   ///< physics steps in a row wedged
};

/// True when `vehicle` lies on its roof or side instead of driving on its wheels (a loop does not count).
[[nodiscard]] bool tipped_over(const CarController& vehicle);

}  // namespace skyramp
