#pragma once
// A trigger zone that raises scene-bound events when a collider with a listed tag enters or leaves.

#include "level/trigger_system.h"

namespace skyramp {

class CarTrigger : public TaggedZone {
public:
    static void describe(Describer<CarTrigger>& d);

    /// Each collider counts by the tag of its own object, not of the car's root.
    void on_trigger_enter(Collider& other) override;
    void on_trigger_exit(Collider& other) override;
};

}  // namespace skyramp
