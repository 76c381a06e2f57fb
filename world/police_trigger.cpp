#include "world/police_trigger.h"

#include "level/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void PoliceTrigger::describe(Describer<PoliceTrigger>& d) {
    d.field("Causes", &PoliceTrigger::Causes).operation("Trigger", &PoliceTrigger::Trigger);
}

void PoliceTrigger::Trigger() {
    if (isCaught) return;
    GameManager::Level_Failed = true;
    choose_cause();
    // The catch owns the failure: callLevelFail now refuses, so the level controller shows the chosen cause.
    if (GameManager* level = GameManager::GM.get()) level->FailCaught();
    if (auto* animator = game_object().get_component<Animator>()) animator->set_trigger("Hit");
    isCaught = true;
}

void PoliceTrigger::choose_cause() const {
    if (Causes.empty()) return;
    GameManager::LevelFailed_Cause = Causes[engine().random().index(Causes.size())];
}

}  // namespace skyramp
