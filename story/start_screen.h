#pragma once
// The start panel's story: whenever shown, types its lines one under the other, 0.75 s apart, then shows
// its fade object. The lines are the level controller's Starting_Story, or with Use_End its own Story.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class UIController;

// Kept as spelled: scene data names this type, its fields and its operations so.
class Start_Screen : public Component {
public:
    static constexpr double line_gap_seconds = 0.75;

    // Scene data.
    Ref<UIController> UC;
    std::vector<std::string>
        Story;  ///< typed with Use_End; replaced by Starting_Story at each show otherwise
    Ref<Text> txt;
    Ref<GameObject> FadeObj;
    bool Use_End = false;

    static void describe(Describer<Start_Screen>& d);
    void on_enable() override;

private:
    Sequence type_lines();
};

}  // namespace skyramp
