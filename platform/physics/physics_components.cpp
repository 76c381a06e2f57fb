#include "platform/physics/physics_components.h"

#include "platform/physics/car_camera.h"
#include "platform/physics/car_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/kinematic_mover.h"
#include "platform/physics/rigidbody.h"

namespace skyramp {

void register_physics_components(ComponentRegistry& registry) {
    if (registry.find("Rigidbody")) return;
    registry.add<Rigidbody>("Rigidbody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<MeshCollider>("MeshCollider");
    registry.add<CarController>("CarController");
    registry.add<CarCamera>("CarCamera");
    registry.add<KinematicMover>("KinematicMover");
}

}  // namespace skyramp
