#include "platform/waypoint_driver.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace skyramp {

void WaypointDriver::describe(Describer<WaypointDriver>& d) {
    d.field("waypoints", &WaypointDriver::waypoints)
        .field("loop", &WaypointDriver::loop)
        .field("reach", &WaypointDriver::reach)
        .field("topSpeed", &WaypointDriver::topSpeed)
        .field("cornerSpeed", &WaypointDriver::cornerSpeed)
        .field("carTag", &WaypointDriver::carTag)
        .field("accelAxis", &WaypointDriver::accelAxis)
        .field("steerAxis", &WaypointDriver::steerAxis);
}

namespace {
Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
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

float WaypointDriver::wanted_speed(Vec3 position) const {
    // Slow for the bend at the coming waypoint: the sharper the turn and the nearer, the slower.
    const size_t after = loop ? (next_ + 1) % waypoints.size() : std::min(next_ + 1, waypoints.size() - 1);
    const Vec3 in = flat(waypoints[next_] - position), out = flat(waypoints[after] - waypoints[next_]);
    if (glm::length(in) < 1e-3f || glm::length(out) < 1e-3f) return topSpeed;
    const float bend = std::acos(std::clamp(glm::dot(glm::normalize(in), glm::normalize(out)), -1.0f, 1.0f));
    const float corner = glm::mix(topSpeed, cornerSpeed, std::min(bend / glm::half_pi<float>(), 1.0f));
    const float near = std::clamp(glm::length(in) / 40.0f, 0.0f, 1.0f);
    return glm::mix(corner, topSpeed, near);
}

void WaypointDriver::fixed_update() {
    GameObject* car = engine().find_with_tag(carTag);
    if (!car || waypoints.empty() || next_ >= waypoints.size()) {
        press(0, 0);
        return;
    }
    const Transform& t = car->transform();
    const float dt = static_cast<float>(engine().time().delta());
    const float speed = have_last_ && dt > 0 ? glm::length(t.position() - last_position_) / dt : 0;
    last_position_ = t.position();
    have_last_ = true;
    // Taken when near, or when already passed (behind the car and not far): never turn back for a point.
    const Vec3 ahead = flat(waypoints[next_] - t.position());
    const bool passed = glm::dot(ahead, flat(t.forward())) < 0 && glm::length(ahead) < 3 * reach;
    if (glm::length(ahead) < reach || passed) {
        next_ = loop ? (next_ + 1) % waypoints.size() : next_ + 1;
        if (next_ >= waypoints.size()) {
            press(0, 0);
            return;
        }
    }
    const Vec3 to = flat(waypoints[next_] - t.position());
    const Vec3 forward = flat(t.forward());
    if (glm::length(forward) < 1e-3f || glm::length(to) < 1e-3f) return;
    const Vec3 f = glm::normalize(forward), d = glm::normalize(to);
    // Positive when the waypoint lies to the right (+X side of the heading).
    const float turn = std::atan2(f.z * d.x - f.x * d.z, glm::dot(f, d));
    // Gentler hands at speed, where a full lock would throw the car into a slide.
    const float gain = glm::mix(2.0f, 0.8f, std::clamp(speed / topSpeed, 0.0f, 1.0f));
    const float steer = std::clamp(turn * gain, -1.0f, 1.0f);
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
    const float wanted = std::abs(turn) > 0.6f ? cornerSpeed : wanted_speed(t.position());
    press(speed > wanted + 1 ? -0.4f : 1.0f, steer);
}
}  // namespace skyramp
