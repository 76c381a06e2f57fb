#pragma once
// The follow camera of the vehicle package: stays behind and above its target, looking a little ahead.

#include "platform/component.h"
#include "platform/math.h"
#include "platform/reflection.h"

namespace skyramp {

class CarCamera : public Component {
public:
    Ref<GameObject> target;
    float distance = 7.5f;  ///< metres behind the target
    float height = 3;       ///< metres above it
    float lookAhead = 4;    ///< metres ahead of the target the camera aims at
    float stiffness = 6;    ///< 1/s: how fast the camera closes the gap to where it should be

    static void describe(Describer<CarCamera>& d);

    /// Puts the camera where it belongs behind the target at once.
    void Initialize();
    void late_update() override;

private:
    [[nodiscard]] Vec3 wanted_position(const Transform& t) const;
    void aim(const Transform& t);
    Vec3 heading_{0, 0, 1};
};

}  // namespace skyramp
