/*
 * Switches one spark object on and off from the collision callbacks, moving it to the contact
 * before it is shown.
 */
#include "world/blade_cutter.h"

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/collider.h"
#include "platform/store/log.h"

namespace skyramp {

namespace {
// A collision without an other object counts as not the player, so the exit callback needs no null
// check of its own.
bool is_player(const Collision& collision) {
    return collision.other && collision.other->tag == "Player";
}
}  // namespace

void bladeCutter::describe(Describer<bladeCutter>& d) {
    d.field("particlesSpark", &bladeCutter::particlesSpark, Need::required);
}

void bladeCutter::on_collision_enter(const Collision& collision) {
    if (!collision.other) return;
    log::info("Collided with " + collision.other->name);
    if (!is_player(collision)) return;
    log::info("Collided");
    if (!particlesSpark) return;
    // With no contact points reported, the sparks show at the place they already have.
    if (!collision.contacts.empty())
        particlesSpark->transform().set_position(collision.contacts.front().position);
    particlesSpark->set_active(true);
}

void bladeCutter::on_collision_exit(const Collision& collision) {
    if (is_player(collision) && particlesSpark) particlesSpark->set_active(false);
}

}  // namespace skyramp
