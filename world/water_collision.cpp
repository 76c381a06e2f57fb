/*
 * Turns each particle-collision callback into at most one Damage call on the struck object's
 * FireCollision.
 */
#include "world/water_collision.h"

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "world/fire_collision.h"

namespace skyramp {

void WaterCollision::on_particle_collision(GameObject& other) {
    if (auto* fire = other.get_component<FireCollision>()) fire->Damage();
}

}  // namespace skyramp
