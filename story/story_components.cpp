/*
 * Gathers the component types of the story folder in one function that adds them to the registry
 * given by the caller.
 */
#include "story/story_components.h"

#include "platform/core/reflection.h"
#include "story/auto_type.h"
#include "story/back_ground_change.h"
#include "story/cut_scene_anim.h"
#include "story/cut_scene_anim_event.h"
#include "story/cut_scene_animator.h"
#include "story/cut_scene_fade.h"
#include "story/cut_scene_random_animation.h"
#include "story/cut_scene_skip.h"
#include "story/cut_scene_stop_anim.h"
#include "story/cut_scene_story.h"
#include "story/dialogues_panel.h"
#include "story/fade_call.h"
#include "story/in_game_instructions.h"
#include "story/instructions.h"
#include "story/start_screen.h"
#include "story/tween_generic.h"

namespace skyramp {

void register_story_components(ComponentRegistry& registry) {
    // TweenGeneric stands for the whole set: if it is present, the others are taken to be present
    // too. Adding it to the same registry elsewhere beforehand would make this call leave out the
    // other fifteen.
    if (registry.has<TweenGeneric>()) return;
    registry.add<TweenGeneric>();
    registry.add<BackGroundChange>();
    registry.add<AutoType>();
    registry.add<CutSceneStory>();
    registry.add<Instructions>();
    registry.add<In_Game_Instructions>();
    registry.add<Start_Screen>();
    registry.add<Dialogues_Panel>();
    registry.add<CutSceneFade>();
    registry.add<Fade_Call>();
    registry.add<CutScene_Skip>();
    registry.add<CutSceneAnim>();
    registry.add<CutSceneAnimator>();
    registry.add<CutSceneAnimEvent>();
    registry.add<CutSceneStopAnim>();
    // A new story component needs its header included above and a line of its own in this list.
    registry.add<CutSceneRandomAnimation>();
}

}  // namespace skyramp
