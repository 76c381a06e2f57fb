#pragma once
// The minimap camera (and the radar centre beside it): slides above its target at its own height.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/game_object.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class miniCameraScript : public Component {
public:
    /// The object followed; empty follows the level's spawned car (GameManager.GM.PlayerCar), which scene
    /// data cannot point at.
    Ref<GameObject> MiniMapTarget;

    static void describe(Describer<miniCameraScript>& d);

    void late_update() override;

private:
    [[nodiscard]] GameObject* target() const;
};

}  // namespace skyramp
