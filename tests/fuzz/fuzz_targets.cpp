/*
 * Keeps the one table that ties a target name to its function; find_target scans it and returns
 * null for unknown names.
 */
#include "tests/fuzz/fuzz_targets.h"

namespace skyramp::fuzz {

std::span<const Target> targets() {
    static const Target all[] = {
        {"scene", load_scene}, {"package", read_package}, {"manifest", read_manifest}, {"hash", parse_hash}};
    return all;
}

const Target* find_target(std::string_view name) {
    for (const Target& t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

}  // namespace skyramp::fuzz
