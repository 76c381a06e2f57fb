#pragma once
// A continuous spin about the object's own axes, in degrees per second of game time (still while paused).

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class tazo_rotate : public Component {
public:
    float rotate_x = 0;
    float rotate_y = 0;
    float rotate_z = 0;

    static void describe(Describer<tazo_rotate>& d);

    void update() override;
};

}  // namespace skyramp
