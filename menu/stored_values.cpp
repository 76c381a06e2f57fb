#include "menu/stored_values.h"

#include <algorithm>
#include <string>

#include "platform/log.h"
#include "platform/save_store.h"

namespace skyramp::stored {

int read_clamped(const SaveStore& store, progress::IntEntry entry, int low, int high) {
    const int value = progress::read(store, entry);
    const int clamped = std::clamp(value, low, high);
    if (clamped != value)
        log::error(std::string(entry.key) + ": stored " + std::to_string(value) + " is outside " +
                   std::to_string(low) + " to " + std::to_string(high) + "; using " +
                   std::to_string(clamped));
    return clamped;
}

progress::IntEntry levels_entry(bool expert) {
    return expert ? progress::levels_unlocked_expert : progress::levels_unlocked_easy;
}

int levels_unlocked(const SaveStore& store, bool expert) {
    return read_clamped(store, levels_entry(expert), 1, level_count);
}

bool expert_open(const SaveStore& store) {
    return levels_unlocked(store, false) >= expert_opens_at;
}

}  // namespace skyramp::stored
