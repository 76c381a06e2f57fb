#pragma once
// Spawns one copy of a firework effect where it stands, on its first frame.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class FireWorks : public Component {
public:
    Ref<GameObject> objToInstantiate;  ///< the effect's template

    static void describe(Describer<FireWorks>& d);

    /// Spawns the copy at this object's world position and rotation; once per component.
    void start() override;
};

}  // namespace skyramp
