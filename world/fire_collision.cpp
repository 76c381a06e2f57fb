/*
 * Counts hits down to a single death, which stops the flames from looping and starts a timeline
 * that calls ItemDone() on the ItemOnDead of the same object.
 */
#include "world/fire_collision.h"

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/collider.h"
#include "platform/view/particle_system.h"
#include "world/item_on_dead.h"

namespace skyramp {

void FireCollision::describe(Describer<FireCollision>& d) {
    d.field("health", &FireCollision::health)
        .field("isDead", &FireCollision::isDead)
        .field("waitTime", &FireCollision::waitTime)
        .operation("Damage", &FireCollision::Damage);
}

void FireCollision::Damage() {
    // Keeps die() from running twice, so hits during the wait cannot restart the report or finish
    // the item again.
    if (isDead) return;
    --health;
    // Tested after the decrement: a health of 100 dies at the 100th hit, a starting health of 0 at
    // the first.
    if (health <= 0) die();
}

void FireCollision::die() {
    isDead = true;
    if (auto* box = game_object().get_component<BoxCollider>()) box->set_enabled(false);
    if (auto* own = game_object().get_component<ParticleSystem>()) own->looping = false;
    pp.clear();
    for (ParticleSystem* flames : game_object().get_components_in_children<ParticleSystem>()) {
        flames->looping = false;
        pp.emplace_back(flames);
    }
    report_.start(*this, {waitTime}, [this](std::size_t) {
        if (auto* item = game_object().get_component<ItemOnDead>()) item->ItemDone();
    });
}

}  // namespace skyramp
