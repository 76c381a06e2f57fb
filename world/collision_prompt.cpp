/*
 * Reacts to a collision by showing Prompt, once the other object is known to exist and to carry
 * the player's tag.
 */
#include "world/collision_prompt.h"

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/collider.h"

namespace skyramp {

void CollisionPrompt::describe(Describer<CollisionPrompt>& d) {
    d.field("Prompt", &CollisionPrompt::Prompt);
}

void CollisionPrompt::on_collision_enter(const Collision& collision) {
    if (!collision.other || collision.other->tag != "Player") return;
    // A prompt that was hidden in the meantime can come back at the next contact.
    if (Prompt && !Prompt->shown()) Prompt->set_active(true);
}

}  // namespace skyramp
