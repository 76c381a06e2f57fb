/*
 * Reads the two input axes each update and applies them as a turn and a move, both scaled by the
 * frame's time so that speed does not depend on the frame rate.
 */
#include "world/player.h"

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/reflection.h"
#include "platform/core/transform.h"

namespace skyramp {

void Player::describe(Describer<Player>& d) {
    d.field("movementSpeed", &Player::movementSpeed).field("turningSpeed", &Player::turningSpeed);
}

void Player::update() {
    const float dt = static_cast<float>(engine().time().delta());
    const Input& input = engine().input();
    Transform& t = transform();
    // Turning comes first, so the move below follows the new heading. A full axis at 60 degrees
    // per second over 0.02 s turns 1.2 degrees.
    t.rotate(Vec3(0, input.axis("Horizontal") * turningSpeed * dt, 0));
    t.translate(t.forward() * (input.axis("Vertical") * movementSpeed * dt));
}

}  // namespace skyramp
