#pragma once
// The second exit panel, with yes and no buttons: opening it pauses the game, "no" closes it and after 1 s
// of real time puts back the time scale it found. One exists per app run, kept across scene loads.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class SC_Manager : public Component {
public:
    // Scene data.
    Ref<GameObject> EP_Root;   ///< the whole overlay
    Ref<GameObject> EP_Panel;  ///< the panel inside it, with a UiOpenClose
    Ref<GameObject> EP_YesButton;
    Ref<GameObject> EP_NoButton;
    bool isExitCall = false;  ///< the panel is open

    static Ref<SC_Manager> SC_Instance;

    static void describe(Describer<SC_Manager>& d);
    void start() override;

    /// Opens the panel and pauses the game, unless it is open.
    void ExitPanelEvent();
    /// Asks the platform to quit.
    void EP_YesEvent();
    /// Closes the panel; the game resumes 1 s of real time later.
    void EP_NoEvent();

private:
    void toggle_tween();
    void set_buttons_clickable(bool clickable);
    Sequence close_later();

    double found_time_scale_ = 1;
};

}  // namespace skyramp
