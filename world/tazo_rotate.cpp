/*
 * Turns the object a little on each update, in proportion to the game time passed.
 */
#include "world/tazo_rotate.h"

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/core/transform.h"

namespace skyramp {

void tazo_rotate::describe(Describer<tazo_rotate>& d) {
    d.field("rotate_x", &tazo_rotate::rotate_x)
        .field("rotate_y", &tazo_rotate::rotate_y)
        .field("rotate_z", &tazo_rotate::rotate_z);
}

void tazo_rotate::update() {
    const float dt = static_cast<float>(engine().time().delta());
    // A paused frame has no elapsed time and is skipped; rotate_y of 90 over 0.02 s turns 1.8
    // degrees.
    if (dt > 0) transform().rotate(Vec3(rotate_x, rotate_y, rotate_z) * dt);
}

}  // namespace skyramp
