#pragma once
// Shows or hides objects a fixed game time after its own object is shown, and can raise the level-won flag.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class AutoObject : public Component {
public:
    float Time = 0;  ///< seconds of game time before the change
    Ref<GameObject> Object;
    Ref<GameObject> Smoke;
    bool Deactivate_This = false;  ///< hide this object after the change
    bool Active = false;           ///< show Smoke and Object
    bool DeActivate = false;       ///< without Active: the visibility they get
    bool Check_Win = false;
    float Time_ToWin = 0;  ///< seconds of game time before GameManager::Level_Complete is raised

    static void describe(Describer<AutoObject>& d);

    /// Starts the change and, with Check_Win, the win wait beside it.
    void on_enable() override;

private:
    Sequence change();
    Sequence win();
};

}  // namespace skyramp
