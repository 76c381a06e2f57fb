#pragma once
// A respawn point on the track: the car that drives through it respawns here from then on. Taken once.

#include <string>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class RespawnTrigger : public Component {
public:
    std::string CarTag = "Player";

    static void describe(Describer<RespawnTrigger>& d);

    /// A collider whose own object carries `CarTag` makes this zone's pose the level car's respawn point and
    /// removes the zone.
    void on_trigger_enter(Collider& other) override;
};

}  // namespace skyramp
