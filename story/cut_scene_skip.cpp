#include "story/cut_scene_skip.h"

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void CutScene_Skip::describe(Describer<CutScene_Skip>& d) {
    d.field("FadeObj", &CutScene_Skip::FadeObj).operation("Btn_Skip", &CutScene_Skip::Btn_Skip);
}

void CutScene_Skip::Btn_Skip() {
    // A second press must not run the fade's switch again after it has hidden itself.
    if (skipped_ || !FadeObj) return;
    skipped_ = true;
    FadeObj->set_active(true);
}

}  // namespace skyramp
