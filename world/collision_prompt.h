#pragma once
// A solid object that shows a prompt when the player's car touches it.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class CollisionPrompt : public Component {
public:
    Ref<GameObject> Prompt;

    static void describe(Describer<CollisionPrompt>& d);

    /// Shows `Prompt` on contact with an object tagged "Player" while it is not shown; never hides it.
    void on_collision_enter(const Collision& collision) override;
};

}  // namespace skyramp
