#pragma once
// Traffic: spawns copies of its templates in turn, one every 8 s of game time while its object is shown.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class CarSpawner : public Component {
public:
    static constexpr double interval_seconds = 8;

    std::vector<Ref<GameObject>> Cars;  ///< templates, each spawned at its own pose
    int currentIndex = 0;               ///< the next template; kept across hides and shows

    static void describe(Describer<CarSpawner>& d);

    /// Spawns at once, then every 8 s; spawned copies are never removed by the spawner.
    void on_enable() override;

private:
    Sequence spawn_cycle();
    void spawn_next();
};

}  // namespace skyramp
