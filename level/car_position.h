#pragma once
// The respawn memory of the player's car: the last respawn point it passed, and putting the car back there.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"

namespace skyramp {

/// `degrees` brought into -180..180 the way the respawn memory stores angles (remainder keeps the sign).
[[nodiscard]] float wrap_respawn_angle(float degrees);

// Kept as spelled: scene data names this type, its fields and its operations so.
class Car_Position : public Component {
public:
    Vec3 CarPosition{0, 0, 0};  ///< world position of the respawn point in force, metres
    Vec3 CarRotation{0, 0, 0};  ///< its rotation angles in degrees, each wrapped to -180..180

    static void describe(Describer<Car_Position>& d);

    /// The car's own pose at its first frame is the first respawn point.
    void start() override;

    /// Makes `point`'s world pose the respawn point in force.
    void UpdatePosition(const Transform& point);
    /// Puts the car on the respawn point in force, roll removed, at rest.
    void SetPosition();
};

}  // namespace skyramp
