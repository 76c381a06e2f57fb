#pragma once
// Freezes its animation controller on the frame it has reached TimeToStop seconds after its first frame.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class CutSceneStopAnim : public Component {
public:
    double TimeToStop = 0;

    static void describe(Describer<CutSceneStopAnim>& d);
    void start() override;

private:
    Sequence stop_later();
};

}  // namespace skyramp
