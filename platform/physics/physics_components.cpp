/*
 * Adds the physics component types to a registry, at most once per registry.
 */
#include "platform/physics/physics_components.h"

#include "platform/physics/car_camera.h"
#include "platform/physics/car_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/kinematic_mover.h"
#include "platform/physics/rigidbody.h"

namespace skyramp {

void register_physics_components(ComponentRegistry& registry) {
    // Rigidbody stands for the whole set, so a second call on the same registry adds nothing.
    if (registry.has<Rigidbody>()) return;
    registry.add<Rigidbody>();
    registry.add<BoxCollider>();
    registry.add<SphereCollider>();
    registry.add<CapsuleCollider>();
    registry.add<MeshCollider>();
    registry.add<CarController>();
    registry.add<CarCamera>();
    registry.add<KinematicMover>();
}

}  // namespace skyramp
