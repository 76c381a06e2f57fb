#pragma once
// A scripted driver: presses the pedals and steering axes, as a player would, to follow a loop of waypoints
// with the car tagged "Player". Profile runs and the level tests drive with it.

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/reflection.h"

namespace skyramp {

class WaypointDriver : public Component {
public:
    std::vector<Vec3> waypoints;
    bool loop = true;
    float reach = 10;        ///< metres from a waypoint at which the next one is taken
    float topSpeed = 30;     ///< metres per second on straights
    float cornerSpeed = 13;  ///< metres per second into a right-angle turn of the route
    std::string carTag = "Player";
    std::string accelAxis = "Vertical";
    std::string steerAxis = "Horizontal";

    static void describe(Describer<WaypointDriver>& d);

    /// Index of the waypoint driven to; waypoints.size() once a route without loop is done.
    [[nodiscard]] size_t next() const { return next_; }
    void fixed_update() override;
    void on_disable() override;

private:
    void press(float accel, float steer);
    [[nodiscard]] float wanted_speed(Vec3 position) const;
    size_t next_ = 0;
    Vec3 last_position_{0, 0, 0};
    bool have_last_ = false;
    float stuck_for_ = 0;    ///< seconds at a crawl with the pedal down
    float reverse_for_ = 0;  ///< seconds left of backing out of a wall
};

}  // namespace skyramp
