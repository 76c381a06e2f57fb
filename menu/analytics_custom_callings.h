#pragma once
// Fires the level-start analytics event from scene data.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class AnalyticsCustomCallings : public Component {
public:
    static void describe(Describer<AnalyticsCustomCallings>& d);
    /// Sends "LevelProgression" with "Started" = "Level1", after a log line naming the call.
    void LevelStartCall();
};

}  // namespace skyramp
