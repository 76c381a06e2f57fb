#pragma once
// Store values the menus read, checked against the range the game writes: anything else is clamped with
// an error line, so a damaged entry can neither open what is locked nor index past a list.

#include <string_view>

#include "progress/player_progress.h"

namespace skyramp {

class SaveStore;

namespace stored {

inline constexpr int level_count = progress::level_count;
/// Easy levels open at which Expert opens.
inline constexpr int expert_opens_at = 5;

/// The integer of `entry`, clamped to `low`..`high` within the entry's own range; an error line names a
/// stored value outside.
[[nodiscard]] int read_clamped(const SaveStore& store, progress::IntEntry entry, int low, int high);

/// The progress entry of a mode's open levels.
[[nodiscard]] progress::IntEntry levels_entry(bool expert);
/// Open levels of a mode, 1 to 10.
[[nodiscard]] int levels_unlocked(const SaveStore& store, bool expert);
/// Whether enough Easy levels are open for Expert.
[[nodiscard]] bool expert_open(const SaveStore& store);

}  // namespace stored
}  // namespace skyramp
