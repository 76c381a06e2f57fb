#pragma once
// The opening cutscene's rig: placed on the car's start when shown; calls up the 3-2-1 countdown when its
// cutscene ends and hides it (in every level but the tutorial).

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class Starting_Anim : public Component {
public:
    Ref<GameObject> CutScene;    ///< the cutscene rig to place
    Ref<GameObject> spawnPoint;  ///< the car's start point

    static void describe(Describer<Starting_Anim>& d);

    /// Moves CutScene to spawnPoint's position and rotation.
    void on_enable() override;
    /// Shows the screens' 3-2-1 countdown above the tutorial; nothing while the scene is torn down.
    void on_disable() override;
};

}  // namespace skyramp
