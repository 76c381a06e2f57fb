#pragma once
// Vector and rotation types of the engine. Angles in degrees at the API, like scene data.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

namespace skyramp {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

/// Rotation from Euler angles in degrees, applied about Z, then X, then Y (the scene-data convention).
[[nodiscard]] Quat quat_from_euler(const Vec3& degrees);
/// Euler angles in degrees (each 0..360) of a rotation; the inverse of quat_from_euler.
[[nodiscard]] Vec3 euler_from_quat(const Quat& q);
/// The rotation whose +Z points along `forward` with +Y as near `up` as it can be; none when `forward` is
/// (nearly) zero or parallel to `up`, where no such rotation is defined.
[[nodiscard]] std::optional<Quat> look_rotation(const Vec3& forward, const Vec3& up = {0, 1, 0});

}  // namespace skyramp
