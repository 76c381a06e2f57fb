#pragma once
// The star display of the complete panel: rates the drive by the level controller's whole elapsed seconds
// each time it is shown. One star at least; the thresholds are the controller's _threeStars and _twoStars.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

/// Stars (1 to 3) for `seconds`: 3 at or below `three_stars`, 2 at or below `two_stars`, else 1.
[[nodiscard]] int stars_for(int seconds, float three_stars, float two_stars);

class StarsCalculate : public Component {
public:
    int levelTime = 0;                   ///< whole seconds of the last rating
    std::vector<Ref<GameObject>> Stars;  ///< first, second and third star

    static void describe(Describer<StarsCalculate>& d);

    /// Hides every star, then shows the ones earned.
    void on_enable() override;
};

}  // namespace skyramp
