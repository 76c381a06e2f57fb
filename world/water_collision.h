#pragma once
// The water spray: each physics step in which its particles touch a fire costs that fire one point.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class WaterCollision : public Component {
public:
    static void describe(Describer<WaterCollision>&) {}

    /// Damages the hit object's FireCollision; other objects are ignored.
    void on_particle_collision(GameObject& other) override;
};

}  // namespace skyramp
