#pragma once
// Sparks where the car touches a blade: every contact is logged; the player's car shows the spark effect at
// the first contact point until it leaves.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class bladeCutter : public Component {
public:
    Ref<GameObject> particlesSpark;

    static void describe(Describer<bladeCutter>& d);

    void on_collision_enter(const Collision& collision) override;
    void on_collision_exit(const Collision& collision) override;
};

}  // namespace skyramp
