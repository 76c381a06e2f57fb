/*
 * Ties five named axes to keyboard keys through two key lists each; Handbrake leaves its first
 * list empty, so only the second moves it.
 */
#include "platform/backends/headless/game_bindings.h"

#include "platform/core/input.h"

namespace skyramp {

void bind_game_axes(Input& input) {
    input.bind_axis("Vertical", {"S", "Down"}, {"W", "Up"});
    input.bind_axis("Horizontal", {"A", "Left"}, {"D", "Right"});
    input.bind_axis("Pitch", {"K"}, {"I"});
    input.bind_axis("Roll", {"J"}, {"L"});
    input.bind_axis("Handbrake", {}, {"Space", "Left Shift"});
}

}  // namespace skyramp
