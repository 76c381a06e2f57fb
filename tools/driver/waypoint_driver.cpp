#include "tools/driver/waypoint_driver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace skyramp {

void WaypointDriver::describe(Describer<WaypointDriver>& d) {
    d.field("waypoints", &WaypointDriver::waypoints)
        .field("loop", &WaypointDriver::loop)
        .field("reach", &WaypointDriver::reach)
        .field("topSpeed", &WaypointDriver::topSpeed)
        .field("cornerSpeed", &WaypointDriver::cornerSpeed)
        .field("speeds", &WaypointDriver::speeds)
        .field("holdAt", &WaypointDriver::holdAt)
        .field("holdFor", &WaypointDriver::holdFor)
        .field("freshHolds", &WaypointDriver::freshHolds)
        .field("carTag", &WaypointDriver::carTag)
        .field("accelAxis", &WaypointDriver::accelAxis)
        .field("steerAxis", &WaypointDriver::steerAxis);
}

namespace {
Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}
/// Radians from unit heading `from` to `to` on the ground, positive toward the right (+X of the heading).
float signed_angle(Vec3 from, Vec3 to) {
    return std::atan2(from.z * to.x - from.x * to.z, glm::dot(from, to));
}
}  // namespace

void WaypointDriver::press(float accel, float steer) {
    Input& input = engine().input();
    input.set_axis_source(accelAxis, "waypoint driver", accel);
    input.set_axis_source(steerAxis, "waypoint driver", steer);
}

void WaypointDriver::on_disable() {
    press(0, 0);
}

size_t WaypointDriver::coming_hold() const {
    size_t best = waypoints.size();
    for (size_t k = 0; k < holdAt.size() && k < holdFor.size(); ++k)
        if (holdAt[k] >= 0 && static_cast<size_t>(holdAt[k]) >= next_ && holdFor[k])
            best = std::min(best, static_cast<size_t>(holdAt[k]));
    return best;
}

bool WaypointDriver::holding(size_t index, float speed, float distance, float dt) {
    const auto k = static_cast<size_t>(std::find(holdAt.begin(), holdAt.end(), static_cast<int>(index)) -
                                       holdAt.begin());
    const GameObject* signal = holdFor[k].get();
    const bool fresh = std::find(freshHolds.begin(), freshHolds.end(), holdAt[k]) != freshHolds.end();
    if (hold_ != index) {
        hold_ = index;
        hold_seen_ = !fresh;
        dark_for_ = 0;
    }
    // A fresh hold starts counting only once the car stands at the stop and has seen the signal lit there.
    if (signal->shown()) {
        hold_seen_ = hold_seen_ || (speed < 0.5f && distance < hold_margin + 2);
        dark_for_ = 0;
        return true;
    }
    dark_for_ += dt;
    return !hold_seen_ || (fresh && dark_for_ < hold_clear);
}

float WaypointDriver::route_distance(Vec3 position, size_t index) const {
    // Level with or past the waypoint driven to (a stop overshot): no distance left to it.
    if (next_ == index && next_ > 0 &&
        glm::dot(flat(position - waypoints[next_]), flat(waypoints[next_] - waypoints[next_ - 1])) >= 0)
        return 0;
    float distance = glm::length(flat(waypoints[next_] - position));
    for (size_t i = next_ + 1; i <= index && i < waypoints.size(); ++i)
        distance += glm::length(flat(waypoints[i] - waypoints[i - 1]));
    return distance;
}

float WaypointDriver::wanted_speed(Vec3 position) const {
    if (speeds.size() == waypoints.size()) return planned_speed(position);
    // Slow for the bend at the coming waypoint: the sharper the turn and the nearer, the slower.
    const size_t after = loop ? (next_ + 1) % waypoints.size() : std::min(next_ + 1, waypoints.size() - 1);
    const Vec3 in = flat(waypoints[next_] - position), out = flat(waypoints[after] - waypoints[next_]);
    if (glm::length(in) < 1e-3f || glm::length(out) < 1e-3f) return topSpeed;
    const float bend = std::acos(std::clamp(glm::dot(glm::normalize(in), glm::normalize(out)), -1.0f, 1.0f));
    const float corner = glm::mix(topSpeed, cornerSpeed, std::min(bend / glm::half_pi<float>(), 1.0f));
    const float near = std::clamp(glm::length(in) / 40.0f, 0.0f, 1.0f);
    return glm::mix(corner, topSpeed, near);
}

float WaypointDriver::planned_speed(Vec3 position) const {
    // The speed of the route ahead, each point's speed raised by what braking from here to it can take off:
    // the car slows in time for a slow stretch instead of arriving at it too fast.
    float wanted = std::min(topSpeed, speeds[next_]);
    float distance = glm::length(flat(waypoints[next_] - position));
    for (size_t i = next_; i < waypoints.size() && distance < planning_distance; ++i) {
        if (i > next_) distance += glm::length(flat(waypoints[i] - waypoints[i - 1]));
        wanted = std::min(wanted, std::sqrt(speeds[i] * speeds[i] + 2 * planning_braking * distance));
    }
    return wanted;
}

bool WaypointDriver::take_passed_waypoints(Vec3 position, Vec3 heading, size_t barrier) {
    while (next_ < waypoints.size() && next_ != barrier) {
        const Vec3 ahead = flat(waypoints[next_] - position);
        bool taken = glm::length(ahead) < reach;
        if (next_ > 0) {
            // On the route's segment into the waypoint: taken once the car is level with its end.
            const Vec3 from = flat(waypoints[next_ - 1]);
            const Vec3 along = flat(waypoints[next_]) - from;
            const float length2 = glm::dot(along, along);
            taken = taken || (length2 > 1e-6f && glm::dot(flat(position) - from, along) >= length2);
        } else {
            // Never turn back for the first point once it is behind the car.
            taken = taken || (glm::dot(ahead, heading) < 0 && glm::length(ahead) < 3 * reach);
        }
        if (!taken) return true;
        next_ = loop ? (next_ + 1) % waypoints.size() : next_ + 1;
    }
    return next_ < waypoints.size();
}

Vec3 WaypointDriver::aim_point(Vec3 position, float lookahead) const {
    if (next_ == 0) return waypoints[0];
    // From the car's foot on its segment, `lookahead` metres further along the route: the car follows the
    // line between waypoints instead of cutting toward the next one.
    Vec3 from = flat(waypoints[next_ - 1]);
    Vec3 along = flat(waypoints[next_]) - from;
    const float length = glm::length(along);
    float left = lookahead;
    if (length > 1e-3f) {
        const float foot = std::clamp(glm::dot(flat(position) - from, along / length), 0.0f, length);
        from += along / length * foot;
    }
    for (size_t i = next_; i < waypoints.size(); ++i) {
        const Vec3 to = flat(waypoints[i]);
        const float step = glm::distance(from, to);
        if (step >= left) return from + (to - from) * (left / step);
        left -= step;
        from = to;
    }
    return waypoints.back();
}

void WaypointDriver::rejoin(Vec3 position) {
    const auto distance_to = [&](const Vec3& w) { return glm::length(flat(w - position)); };
    next_ = static_cast<size_t>(
        std::min_element(waypoints.begin(), waypoints.end(),
                         [&](const Vec3& a, const Vec3& b) { return distance_to(a) < distance_to(b); }) -
        waypoints.begin());
    have_last_ = have_heading_ = false;
    hold_ = static_cast<size_t>(-1);
    hold_seen_ = false;
    dark_for_ = stuck_for_ = reverse_for_ = 0;
}

void WaypointDriver::fixed_update() {
    waiting_ = false;
    GameObject* car = engine().find_with_tag(carTag);
    if (!car || waypoints.empty() || next_ >= waypoints.size()) {
        press(0, 0);
        return;
    }
    const Transform& t = car->transform();
    const float dt = static_cast<float>(engine().time().delta());
    // Put back on the track (a respawn, a revive): pick the route up where the car now stands.
    if (have_last_ && glm::length(t.position() - last_position_) > put_back_distance) rejoin(t.position());
    const Vec3 moved = have_last_ && dt > 0 ? (t.position() - last_position_) / dt : Vec3{0, 0, 0};
    const float speed = glm::length(moved);
    // Negative while rolling backwards: the brake pedal would then drive the car on in reverse.
    const float forward_speed = glm::dot(moved, t.forward());
    last_position_ = t.position();
    have_last_ = true;
    // A signal that stops the car: plan to stand still just short of its waypoint and do not pass it.
    size_t barrier = coming_hold();
    float hold_speed = topSpeed;
    const float to_stop = barrier < waypoints.size() ? route_distance(t.position(), barrier) : 0;
    if (barrier < waypoints.size() && holding(barrier, speed, to_stop, dt))
        hold_speed = std::sqrt(2 * hold_braking * std::max(0.0f, to_stop - hold_margin));
    else
        barrier = waypoints.size();
    if (!take_passed_waypoints(t.position(), flat(t.forward()), barrier)) {
        press(0, 0);
        return;
    }
    const float lookahead = std::clamp(speed * lookahead_seconds, min_lookahead, reach);
    const Vec3 to = flat(aim_point(t.position(), lookahead) - t.position());
    const Vec3 forward = flat(t.forward());
    if (glm::length(forward) < 1e-3f || glm::length(to) < 1e-3f) return;
    const Vec3 f = glm::normalize(forward), d = glm::normalize(to);
    // Positive when the waypoint lies to the right (+X side of the heading).
    const float turn = signed_angle(f, d);
    // Gentler hands at speed, where a full lock would throw the car into a slide.
    const float gain = glm::mix(2.0f, 0.8f, std::clamp(speed / topSpeed, 0.0f, 1.0f));
    // Damped by the car's own turning rate, so a nimble car settles on the line instead of weaving.
    const float yaw_rate = have_heading_ && dt > 0 ? signed_angle(last_heading_, f) / dt : 0;
    last_heading_ = f;
    have_heading_ = true;
    const float steer = std::clamp((turn - yaw_damping * yaw_rate) * gain, -1.0f, 1.0f);
    if (hold_speed < 0.5f) {
        waiting_ = true;
        // Waiting at a signal: stand on the brake against the way the car rolls, and do not take the
        // standstill for a wall.
        stuck_for_ = 0;
        press(forward_speed > 0.2f ? -1.0f : (forward_speed < -0.2f ? 1.0f : 0.0f), steer);
        return;
    }
    // Nosed into a wall: back out for a moment with the wheels turned the other way.
    stuck_for_ = speed < 1.0f ? stuck_for_ + dt : 0;
    if (stuck_for_ > 1.5f) {
        reverse_for_ = 1.2f;
        stuck_for_ = 0;
    }
    if (reverse_for_ > 0) {
        reverse_for_ -= dt;
        press(-1, -steer);
        return;
    }
    const float wanted =
        std::min(hold_speed, std::abs(turn) > 0.6f ? std::min(cornerSpeed, wanted_speed(t.position()))
                                                   : wanted_speed(t.position()));
    // Too fast for a stop ahead (landing from a jump just before one): the full brake, not a touch of it.
    const float brake = speed > hold_speed + hold_overspeed ? -1.0f : -0.4f;
    press(speed > wanted + 1 ? brake : 1.0f, steer);
}
}  // namespace skyramp
