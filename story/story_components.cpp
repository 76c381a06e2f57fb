#include "story/story_components.h"

#include "platform/reflection.h"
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
    if (registry.find("TweenGeneric")) return;
    registry.add<TweenGeneric>("TweenGeneric");
    registry.add<BackGroundChange>("BackGroundChange");
    registry.add<AutoType>("AutoType");
    registry.add<CutSceneStory>("CutSceneStory");
    registry.add<Instructions>("Instructions");
    registry.add<In_Game_Instructions>("In_Game_Instructions");
    registry.add<Start_Screen>("Start_Screen");
    registry.add<Dialogues_Panel>("Dialogues_Panel");
    registry.add<CutSceneFade>("CutSceneFade");
    registry.add<Fade_Call>("Fade_Call");
    registry.add<CutScene_Skip>("CutScene_Skip");
    registry.add<CutSceneAnim>("CutSceneAnim");
    registry.add<CutSceneAnimator>("CutSceneAnimator");
    registry.add<CutSceneAnimEvent>("CutSceneAnimEvent");
    registry.add<CutSceneStopAnim>("CutSceneStopAnim");
    registry.add<CutSceneRandomAnimation>("CutSceneRandomAnimation");
}

}  // namespace skyramp
