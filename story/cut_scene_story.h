#pragma once
// Cutscene captions: whenever shown, types its pages one after another, 1 s apart, then switches two object
// lists; the last page stays. A page cut off by a hide is typed again on the next show over the text the
// field held when that page began.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class CutSceneStory : public Component {
public:
    static constexpr double page_gap_seconds = 1.0;

    // Scene data.
    std::vector<std::string> Story;
    Ref<Text> txt;
    std::vector<Ref<GameObject>> ObjectsToActivate, ObjectsToDeActivate;

    static void describe(Describer<CutSceneStory>& d);
    void on_enable() override;

    /// The page being typed or next to type; never goes back.
    [[nodiscard]] int current_index() const { return CurrentIndex; }

private:
    Sequence tell();

    int CurrentIndex = 0;
    std::optional<std::string> page_base_;  ///< the field's text when the unfinished page began
};

}  // namespace skyramp
