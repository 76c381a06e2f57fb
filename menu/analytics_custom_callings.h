#pragma once
// Fires the level-start analytics event from scene data.

#include "platform/component.h"
#include "platform/reflection.h"

namespace skyramp {

class AnalyticsCustomCallings : public Component {
public:
    static void describe(Describer<AnalyticsCustomCallings>& d);
    /// Sends "LevelProgression" with "Started" = "Level1", after a log line naming the call.
    void LevelStartCall();
};

}  // namespace skyramp
