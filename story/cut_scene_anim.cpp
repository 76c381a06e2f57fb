/*
 * Offers AnimEnd as an operation that shows one list of objects and hides another.
 */
#include "story/cut_scene_anim.h"

#include "platform/core/reflection.h"
#include "story/typing.h"

namespace skyramp {

void CutSceneAnim::describe(Describer<CutSceneAnim>& d) {
    d.field("ObjectToactivate", &CutSceneAnim::ObjectToactivate)
        .field("ObjectToDeactivate", &CutSceneAnim::ObjectToDeactivate)
        .operation("AnimEnd", &CutSceneAnim::AnimEnd);
}

void CutSceneAnim::AnimEnd() {
    story::set_all_shown(ObjectToactivate, true);
    // Hiding runs second, so an object in both lists ends up hidden.
    story::set_all_shown(ObjectToDeactivate, false);
}

}  // namespace skyramp
