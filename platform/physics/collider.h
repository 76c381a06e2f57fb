#pragma once
// Collision shapes of scene objects. A collider on an object with a Rigidbody shapes that body; any other
// collider is a body of its own that stays where its object is (moved only when the object moves).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"
#include "platform/core/reflection.h"

namespace skyramp {

class Collider;

/// What a contact hook is told about the other side.
struct Collision {
    GameObject* other = nullptr;
    Collider* collider = nullptr;  ///< the other object's collider
    std::vector<physics::ContactPoint> contacts;
    Vec3 relative_velocity{0, 0, 0};
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0, 0, 0};  ///< offset of the shape in the object's frame
    float friction = 0.5f;
    float bounciness = 0;

    /// The shape at the object's world scale, around the collider's centre.
    [[nodiscard]] virtual physics::Shape shape(Vec3 scale) const = 0;

    void on_enable() override;
    void on_disable() override;

protected:
    static void describe_common(auto& d) {
        d.field("isTrigger", &Collider::isTrigger)
            .field("center", &Collider::center)
            .field("friction", &Collider::friction)
            .field("bounciness", &Collider::bounciness);
    }
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    static void describe(Describer<BoxCollider>& d);
    [[nodiscard]] physics::Shape shape(Vec3 scale) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    static void describe(Describer<SphereCollider>& d);
    [[nodiscard]] physics::Shape shape(Vec3 scale) const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;  ///< tip to tip along the object's Y
    static void describe(Describer<CapsuleCollider>& d);
    [[nodiscard]] physics::Shape shape(Vec3 scale) const override;
};

/// The triangles of the MeshRenderer on the same object (static and kinematic bodies only).
class MeshCollider : public Collider {
public:
    static void describe(Describer<MeshCollider>& d);
    [[nodiscard]] physics::Shape shape(Vec3 scale) const override;
};

}  // namespace skyramp
