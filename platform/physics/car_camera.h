#pragma once
// The follow camera of the vehicle package: stays behind and above its target, looking a little ahead.
// Scenery between the target and the camera (ground, track decks, walls) pulls the camera in toward the
// target, and the camera keeps a clearance above the surface below it, so it never looks from under the
// ground or from inside a deck.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"

namespace skyramp {

/// How much a view widens at `speed` m/s: 0 standing, rising smoothly and never falling with speed, 1 from
/// `full_speed` on.
[[nodiscard]] float speed_widening(float speed, float full_speed);

class CarCamera : public Component {
public:
    Ref<GameObject> target;
    float distance = 7.5f;   ///< metres behind the target
    float height = 3;        ///< metres above it
    float lookAhead = 4;     ///< metres ahead of the target the camera aims at
    float stiffness = 6;     ///< 1/s: how fast the camera closes the gap to where it should be
    float clearance = 0.6f;  ///< metres kept from the scenery around the camera
    // The sense of speed: the view widens and the camera falls back as the target speeds up.
    float fovAtSpeed = 14;      ///< degrees added to the camera's field of view at wideningSpeed
    float distanceAtSpeed = 2;  ///< metres added to the distance at wideningSpeed
    float wideningSpeed = 40;   ///< m/s from which the view is widest

    static void describe(Describer<CarCamera>& d);

    /// Puts the camera where it belongs behind the target at once.
    void Initialize();
    void late_update() override;

private:
    [[nodiscard]] Vec3 wanted_position(const Transform& t) const;
    /// `wanted` moved toward the target until no scenery stands between them, then lifted clear of the
    /// surface below.
    [[nodiscard]] Vec3 kept_clear(const GameObject& target, Vec3 wanted) const;
    void aim(const Transform& t);
    /// Follows the target's speed and widens the camera's view with it.
    void widen(const GameObject& target, float blend);
    Vec3 heading_{0, 0, 1};
    float widening_ = 0;   // 0..1, eased toward the target's speed_widening
    float base_fov_ = -1;  // the camera's own field of view, taken on the first frame
};

}  // namespace skyramp
