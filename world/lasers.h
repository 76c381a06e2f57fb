#pragma once
// A laser beam that blinks: each cycle flickers 5 to 7 times (0.15 s phases), goes dark for 4 to 7 s and
// stays lit for 8 to 9 s. The cycle starts afresh whenever the object is shown; draws come from the engine's
// random source.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class Lasers : public Component {
public:
    Ref<GameObject> _Laser;  ///< the beam; never this object or one of its parents

    static constexpr double phase = 0.15;  ///< seconds of each half of a blink

    static void describe(Describer<Lasers>& d);

    void on_enable() override;

private:
    Sequence cycle();
    void light(bool lit);
    int blinks_ = 0;
    int counter_ = 0;
};

}  // namespace skyramp
