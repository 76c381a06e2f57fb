/*
 * Composes world-space values from local ones by recursing up through the parents, and stores a
 * world value by first undoing the parent's share of it.
 */
#include "platform/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"

namespace skyramp {

const Transform* Transform::parent() const {
    const GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

// Scale applies first, then rotation, then translation: at scale 2, unrotated and at (5,0,0), the
// local point (1,0,0) lands on (7,0,0).
Mat4 Transform::local_matrix() const {
    return glm::translate(Mat4(1), local_position) * glm::mat4_cast(local_rotation) *
           glm::scale(Mat4(1), local_scale);
}

Mat4 Transform::world_matrix() const {
    const Transform* p = parent();
    return p ? p->world_matrix() * local_matrix() : local_matrix();
}

Vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? Vec3(p->world_matrix() * Vec4(local_position, 1)) : local_position;
}

Quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * local_rotation : local_rotation;
}

// Multiplies per axis and ignores rotations, so it is exact only while no rotated child sits under
// an uneven scale.
Vec3 Transform::lossy_scale() const {
    const Transform* p = parent();
    return p ? p->lossy_scale() * local_scale : local_scale;
}

// Needs an invertible parent matrix, so no ancestor may have a zero scale on an axis.
void Transform::set_position(const Vec3& world) {
    const Transform* p = parent();
    local_position = p ? Vec3(glm::inverse(p->world_matrix()) * Vec4(world, 1)) : world;
}

void Transform::set_rotation(const Quat& world) {
    const Transform* p = parent();
    local_rotation = p ? glm::inverse(p->rotation()) * world : world;
}

bool Transform::look_at(const Vec3& target, const Vec3& up) {
    const auto turned = look_rotation(target - position(), up);
    if (turned) set_rotation(*turned);
    return turned.has_value();
}

}  // namespace skyramp
