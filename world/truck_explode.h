#pragma once
// A vehicle that explodes on a timer: its body is handed to physics and thrown up and spun, the fire shows
// 2 s later and the object lists are applied 3 s after that. All waits are shown game time: a pause holds
// them, and a truck hidden during its countdown goes on with it at its next show.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "world/timeline.h"

namespace skyramp {

class Rigidbody;

class TruckExplode : public Component {
public:
    float TimeToWait = 0;  ///< seconds from the first frame (or StartBeep) to the explosion
    Ref<GameObject> ExplosionObj;
    Ref<GameObject> Fire;
    std::vector<Ref<GameObject>> ObjectsToActivate;
    std::vector<Ref<GameObject>> ObjectsToDeactivate;

    static constexpr float launch_speed = 7;  ///< m/s along the own up axis
    static constexpr float fire_after = 2;    ///< seconds after the explosion
    static constexpr float lists_after = 5;   ///< seconds after the explosion

    static void describe(Describer<TruckExplode>& d);

    /// Starts a countdown to an explosion; a call during a countdown starts a second, independent one.
    void StartBeep();
    /// Countdowns still to finish (the lists not yet applied).
    [[nodiscard]] std::size_t countdowns() const { return countdowns_.pending(); }

    void start() override;
    void on_enable() override { countdowns_.resume(*this); }
    void on_disable() override { countdowns_.pause(*this); }

private:
    void step(std::size_t index);
    void explode();
    void apply_lists();
    Ref<Rigidbody> R_body;
    Timeline countdowns_;
};

}  // namespace skyramp
