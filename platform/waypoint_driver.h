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
    float reach = 10;     ///< metres from a waypoint at which the next one is taken; the longest look ahead
    float topSpeed = 30;  ///< metres per second on straights
    float cornerSpeed = 13;  ///< metres per second into a right-angle turn of the route
    /// Metres per second to hold into each waypoint; empty: topSpeed, slowed for the route's bends.
    std::vector<float> speeds;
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
    [[nodiscard]] float planned_speed(Vec3 position) const;
    static constexpr float planning_distance = 80;  ///< metres of route ahead the speed plan looks at
    static constexpr float planning_braking = 5;    ///< m/s^2 the plan expects of the brakes
    /// Moves past the waypoints the car has reached or drawn level with; false once a route is done.
    bool take_passed_waypoints(Vec3 position, Vec3 heading);
    /// The point on the route `lookahead` metres ahead of the car's place on it, the one it steers for.
    [[nodiscard]] Vec3 aim_point(Vec3 position, float lookahead) const;
    static constexpr float lookahead_seconds = 0.35f;
    static constexpr float min_lookahead = 4;
    static constexpr float yaw_damping = 0.25f;  ///< seconds of the car's turning rate taken off the aim
    size_t next_ = 0;
    Vec3 last_position_{0, 0, 0};
    bool have_last_ = false;
    Vec3 last_heading_{0, 0, 1};
    bool have_heading_ = false;
    float stuck_for_ = 0;    ///< seconds at a crawl with the pedal down
    float reverse_for_ = 0;  ///< seconds left of backing out of a wall
};

}  // namespace skyramp
