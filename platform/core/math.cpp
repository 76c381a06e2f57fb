#include "platform/core/math.h"

#include <cmath>

namespace skyramp {

Quat quat_from_euler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

namespace {
float wrap_degrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // Snap values that are 360 only by rounding back to 0.
    return d >= 359.9999f ? 0.0f : d;
}
}  // namespace

Vec3 euler_from_quat(const Quat& q) {
    // Decomposes R = Ry * Rx * Rz; the rotation matrix element m[2][1] (row 1, column 2) is -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = -m[2][1];
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: fold z into y
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap_degrees(glm::degrees(x)), wrap_degrees(glm::degrees(y)), wrap_degrees(glm::degrees(z))};
}

std::optional<Quat> look_rotation(const Vec3& forward, const Vec3& up) {
    constexpr float tiny = 1e-6f;
    if (glm::length(forward) < tiny) return std::nullopt;
    const Vec3 z = glm::normalize(forward);
    const Vec3 side = glm::cross(up, z);
    if (glm::length(side) < tiny) return std::nullopt;
    const Vec3 x = glm::normalize(side);
    return glm::normalize(glm::quat_cast(glm::mat3(x, glm::cross(z, x), z)));
}

}  // namespace skyramp
