#pragma once
// The black fade overlay of the menu scene: darken over 1 s, hold, and clear again from 2 s on. All in game
// time, so a paused game holds the overlay where it stands.

#include "platform/core/object.h"

namespace skyramp {

class Component;
class Image;

namespace fade {

inline constexpr double fade_seconds = 1.0;
/// Seconds from the start of a fade to black to the start of the fade back.
inline constexpr double clear_after_seconds = 2.0;

/// Black at alpha 0, fading to 1 over 1 s of game time. A missing screen does nothing.
void to_black(Component& owner, const Ref<Image>& screen);
/// Black at alpha 1, fading to 0 over 1 s of game time. A missing screen does nothing.
void from_black(Component& owner, const Ref<Image>& screen);
/// to_black now and from_black 2 s of game time later, as a delayed call owned by `owner`.
void to_black_and_back(Component& owner, const Ref<Image>& screen);

}  // namespace fade
}  // namespace skyramp
