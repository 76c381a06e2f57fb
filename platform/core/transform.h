#pragma once
// Position, rotation and scale of a scene object, local to its parent, with world-space views.

#include "platform/core/math.h"

namespace skyramp {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    [[nodiscard]] GameObject& game_object() const { return owner_; }

    Vec3 local_position{0, 0, 0};
    Quat local_rotation{1, 0, 0, 0};
    Vec3 local_scale{1, 1, 1};

    /// Local rotation as Euler angles in degrees.
    [[nodiscard]] Vec3 local_euler() const { return euler_from_quat(local_rotation); }
    void set_local_euler(const Vec3& degrees) { local_rotation = quat_from_euler(degrees); }

    /// World-space values, composed through the parents each call (no cache to go stale).
    [[nodiscard]] Mat4 world_matrix() const;
    [[nodiscard]] Vec3 position() const;
    [[nodiscard]] Quat rotation() const;
    [[nodiscard]] Vec3 euler() const { return euler_from_quat(rotation()); }
    [[nodiscard]] Vec3 lossy_scale() const;
    void set_position(const Vec3& world);
    void set_rotation(const Quat& world);
    void set_euler(const Vec3& degrees) { set_rotation(quat_from_euler(degrees)); }

    /// Direction vectors of the world rotation: forward is +Z, up +Y, right +X.
    [[nodiscard]] Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    [[nodiscard]] Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    [[nodiscard]] Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

    /// Turns +Z toward the world point `target` with `up` above; false, leaving the rotation as it is, when
    /// the target is at the own position or straight above or below it.
    bool look_at(const Vec3& target, const Vec3& up = {0, 1, 0});

    void translate(const Vec3& world_delta) { set_position(position() + world_delta); }
    /// Rotates by Euler degrees about the object's own axes.
    void rotate(const Vec3& degrees) { local_rotation = local_rotation * quat_from_euler(degrees); }

    [[nodiscard]] Mat4 local_matrix() const;

private:
    [[nodiscard]] const Transform* parent() const;
    GameObject& owner_;
};

}  // namespace skyramp
