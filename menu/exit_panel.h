#pragma once
// The menus' exit panel (scene data type "exit"): the back key or the main menu's exit button opens it, its
// buttons quit or close, and the back key again closes it. One exists per app run and watches the back key
// in every scene. The medium rectangle of a loading overlay would lie over its buttons, so the banners go
// while the panel is open. The game stands still while it is open (time scale 0); closing restores the time
// scale the panel found, so it neither ends a pause nor the consent wait.

#include <string_view>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class ExitPanel : public Component {
public:
    /// The scenes' name; the class cannot take it, as it would hide the standard library's exit().
    static constexpr std::string_view scene_name = "exit";
    static constexpr const char* back_key = "Escape";

    // Scene data.
    Ref<GameObject> ExitPanel_;  ///< the panel, with a UiOpenClose for its animation
    bool exitcall = false;       ///< opened and not closed since
    bool closepanel = false;     ///< closed and not opened since

    /// The scene object of the one exit panel of this run.
    static Ref<GameObject> instanc;

    static void describe(Describer<ExitPanel>& d);
    void start() override;
    void update() override;

    /// Opens the panel unless it is open, and stops game time while it is.
    void Exit();
    /// Closes the open panel and puts back the time scale found when it opened.
    void exitclose();
    /// Asks the platform to quit.
    void Quit();

private:
    void toggle_tween();
    Sequence exit_ad();

    double found_time_scale_ = 1;
};

}  // namespace skyramp
