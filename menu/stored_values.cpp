/*
 * Reads stored integers through progress entries, whose ranges bound the result, and derives from
 * the Easy count whether Expert is open.
 */
#include "menu/stored_values.h"

#include <algorithm>

#include "platform/store/save_store.h"

namespace skyramp::stored {

int read_clamped(const SaveStore& store, progress::IntEntry entry, int low, int high) {
    // An entry of 1 to 10 asked for 0 to 5 is read as 1 to 5. The entry is a copy, so the caller's
    // keeps its range.
    entry.low = std::max(entry.low, low);
    entry.high = std::min(entry.high, high);
    return progress::read(store, entry);
}

progress::IntEntry levels_entry(bool expert) {
    return expert ? progress::levels_unlocked_expert : progress::levels_unlocked_easy;
}

int levels_unlocked(const SaveStore& store, bool expert) {
    return progress::read(store, levels_entry(expert));
}

bool expert_open(const SaveStore& store) {
    return levels_unlocked(store, false) >= expert_opens_at;
}

}  // namespace skyramp::stored
