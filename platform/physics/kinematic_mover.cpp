/*
 * Moves the object along its forward axis by speed times the engine's time delta in each fixed
 * update, and destroys it once its age reaches the lifetime.
 */
#include "platform/physics/kinematic_mover.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void KinematicMover::describe(Describer<KinematicMover>& d) {
    d.field("speed", &KinematicMover::speed).field("lifetime", &KinematicMover::lifetime);
}

void KinematicMover::fixed_update() {
    const float dt = static_cast<float>(engine().time().delta());
    transform().translate(transform().forward() * (speed * dt));
    age_ += dt;
    // A lifetime of 0 or less never runs out.
    if (lifetime > 0 && age_ >= lifetime) engine().destroy(game_object());
}

}  // namespace skyramp
