/*
 * Runs a fixed timeline in one sequence, begun anew at each show: darken, switch the object lists,
 * clear, hide.
 */
#include "story/cut_scene_fade.h"

#include "level/game_manager.h"
#include "platform/anim/tween.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_elements.h"
#include "story/typing.h"

namespace skyramp {

namespace {

// Sets black at alpha `from` at once, then tweens to `to`; without an image only the visual fade
// is dropped.
void fade(Image* image, float from, float to, double seconds) {
    if (!image) return;
    image->set_color({0, 0, 0, from});
    cross_fade_alpha(*image, to, seconds);
}

}  // namespace

void CutSceneFade::describe(Describer<CutSceneFade>& d) {
    d.field("ObjectToactivate", &CutSceneFade::ObjectToactivate)
        .field("ObjectToDeactivate", &CutSceneFade::ObjectToDeactivate)
        .field("Win", &CutSceneFade::Win);
}

void CutSceneFade::awake() {
    if (Image* image = game_object().get_component<Image>()) image->raycastTarget = false;
}

void CutSceneFade::on_enable() {
    start_sequence(fade_and_switch(), "cutscene fade");
}

Sequence CutSceneFade::fade_and_switch() {
    // This tween is given 2 s but the switch comes after 1 s, so the second fade takes over before
    // it has finished.
    fade(game_object().get_component<Image>(), 0, 1, fade_seconds);
    co_await wait_game(switch_seconds);
    story::set_all_shown(ObjectToactivate, true);
    story::set_all_shown(ObjectToDeactivate, false);
    fade(game_object().get_component<Image>(), 1, 0, fade_seconds);
    if (Win) GameManager::Level_Complete = true;
    co_await wait_game(fade_seconds);
    // Comes 1 + 2 = 3 s after the show; hiding earlier would cut the clearing short.
    game_object().set_active(false);
}

}  // namespace skyramp
