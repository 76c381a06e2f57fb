#pragma once
// Sets a float parameter of its animation controller WaitTime seconds after its first frame.

#include <string>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class CutSceneAnimEvent : public Component {
public:
    std::string EventName;  ///< the float parameter
    float Value = 0;
    double WaitTime = 0;

    static void describe(Describer<CutSceneAnimEvent>& d);
    void start() override;

private:
    Sequence set_later();
};

}  // namespace skyramp
