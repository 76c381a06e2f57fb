/*
 * Ties the cutscene rig to the level's start: enabling the component moves the rig to the spawn
 * point, and disabling it brings up the countdown.
 */
#include "level/starting_anim.h"

#include "level/level_scene.h"
#include "level/ui_controller.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace skyramp {

namespace {
constexpr int tutorial_index = 1;
}

void Starting_Anim::describe(Describer<Starting_Anim>& d) {
    d.field("CutScene", &Starting_Anim::CutScene).field("spawnPoint", &Starting_Anim::spawnPoint);
}

void Starting_Anim::on_enable() {
    if (!CutScene || !spawnPoint) return;
    CutScene->transform().set_position(spawnPoint->transform().position());
    CutScene->transform().set_rotation(spawnPoint->transform().rotation());
}

void Starting_Anim::on_disable() {
    // Leaving the scene hides every object; that is no end of the cutscene.
    if (level::being_destroyed(game_object())) return;
    // Scene indices 0 and 1 stop here, so the countdown is called up from index 2 on.
    if (engine().scenes().active_index() <= tutorial_index) return;
    // The countdown belongs to the screens' controller, which may be absent; then nothing is
    // shown.
    if (UIController* screens = UIController::UC.get()) level::set_shown(screens->_321, true);
}

}  // namespace skyramp
