#pragma once
// A scripted driver: presses the pedals and steering axes, as a player would, to follow a loop of waypoints
// with the car tagged "Player". Profile runs and the level tests drive with it.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"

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
    /// Signals to stop for: before waypoint holdAt[k] the driver stops while holdFor[k] is shown. At the
    /// waypoints also listed in freshHolds it waits, once stopped, for the signal to go out anew, so it
    /// drives on at the start of a dark phase (a blinking laser), not at its end.
    std::vector<int> holdAt;
    std::vector<Ref<GameObject>> holdFor;
    std::vector<int> freshHolds;
    std::string carTag = "Player";
    std::string accelAxis = "Vertical";
    std::string steerAxis = "Horizontal";

    static void describe(Describer<WaypointDriver>& d);

    /// Index of the waypoint driven to; waypoints.size() once a route without loop is done.
    [[nodiscard]] size_t next() const { return next_; }
    /// Whether the car stands on the brake for a signal ahead; a laser can keep it there for 18 s.
    [[nodiscard]] bool waiting_at_signal() const { return waiting_; }
    void fixed_update() override;
    void on_disable() override;

private:
    void press(float accel, float steer);
    /// The first hold waypoint from the one driven to, or waypoints.size().
    [[nodiscard]] size_t coming_hold() const;
    /// Whether the car, `distance` metres along the route from hold waypoint `index`, must stop before it;
    /// counts the signal's dark time while it waits.
    [[nodiscard]] bool holding(size_t index, float speed, float distance, float dt);
    /// Metres along the route from `position` to waypoint `index` (not before the one driven to).
    [[nodiscard]] float route_distance(Vec3 position, size_t index) const;
    static constexpr float hold_clear = 0.2f;   ///< seconds a fresh signal must stay out before the car goes
    static constexpr float hold_margin = 1.0f;  ///< metres short of a hold waypoint the car stops
    static constexpr float hold_braking =
        3.0f;  ///< m/s^2 the plan for a stop expects, well within the brakes
    static constexpr float hold_overspeed = 3.0f;  ///< m/s over the stop's plan at which the car brakes hard
    [[nodiscard]] float wanted_speed(Vec3 position) const;
    [[nodiscard]] float planned_speed(Vec3 position) const;
    static constexpr float planning_distance = 80;  ///< metres of route ahead the speed plan looks at
    static constexpr float planning_braking = 5;    ///< m/s^2 the plan expects of the brakes
    /// Drives on from the waypoint nearest to `position`, as after the car was put back on the track.
    void rejoin(Vec3 position);
    static constexpr float put_back_distance = 15;  ///< metres in one step that no car drives
    /// Moves past the waypoints the car has reached or drawn level with; false once a route is done.
    bool take_passed_waypoints(Vec3 position, Vec3 heading, size_t barrier);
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
    size_t hold_ = static_cast<size_t>(-1);  ///< the waypoint being held for
    bool hold_seen_ = false;                 ///< a fresh hold has seen its signal shown
    float dark_for_ = 0;                     ///< seconds the held signal has been out
    float stuck_for_ = 0;                    ///< seconds at a crawl with the pedal down
    float reverse_for_ = 0;                  ///< seconds left of backing out of a wall
    bool waiting_ = false;                   ///< standing for a signal
};

}  // namespace skyramp
