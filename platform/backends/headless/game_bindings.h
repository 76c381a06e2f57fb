#pragma once
// The keys that drive the game's named axes, the same in the window and in scenario scripts.

namespace skyramp {

class Input;

/// Keyboard keys feed the same axes as the on-screen controls.
void bind_game_axes(Input& input);

}  // namespace skyramp
