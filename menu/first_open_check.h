#pragma once
// Seeds the owned-cars record on the very first run: car 0 is owned from the start.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class FirstOpenCheck : public Component {
public:
    static void describe(Describer<FirstOpenCheck>&) {}
    /// On a first run stores "FIRSTTIMEOPENING" = 0 and "totalCar" = "0"; later runs change nothing.
    void awake() override;
};

}  // namespace skyramp
