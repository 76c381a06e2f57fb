#pragma once
// A typed story that runs once from its first frame: each page typed at `Speed` seconds per character, left
// 1 s, then cleared; at the end it may raise the level-won flag, then shows its fade object or hides itself.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class AutoType : public Component {
public:
    static constexpr double page_hold_seconds = 1.0;

    // Scene data.
    Ref<GameObject> Fade_Obj;  ///< shown at the end; may be empty
    Ref<Text> txt;
    std::vector<std::string> story;
    bool winTrigger = false;
    double Speed = 0.05;      ///< seconds per character, read before every wait
    bool Check_Fade = false;  ///< hide the own object at the end even when Fade_Obj is set

    static void describe(Describer<AutoType>& d);
    void start() override;

    /// Halves Speed on the first press; later presses do nothing. Never jumps over text.
    void Btn_Skip();
    [[nodiscard]] bool skip_pressed() const { return Skip_Pressed; }

private:
    Sequence type_story();
    void finish();

    bool Skip_Pressed = false;
};

}  // namespace skyramp
