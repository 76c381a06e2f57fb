#pragma once
// What a long run counts to find leaks: the engine's live objects, bodies and sequences, and the process's
// threads, open files and heap.

#include <cstddef>

#include <nlohmann/json.hpp>

namespace skyramp {

class Harness;

struct ProcessCensus {
    std::size_t objects = 0;     ///< game objects and components alive
    std::size_t bodies = 0;      ///< physics bodies and triggers
    std::size_t sequences = 0;   ///< running sequences
    std::size_t threads = 0;     ///< of the process
    std::size_t open_files = 0;  ///< file descriptors of the process
    std::size_t heap_bytes = 0;  ///< heap in use

    /// Whether nothing is left over compared with `before`: the same objects, bodies, threads and files,
    /// and no more sequences (the ad retries and the menu's picture cycle come and go).
    [[nodiscard]] bool nothing_more_than(const ProcessCensus& before) const;
};

[[nodiscard]] ProcessCensus take_census(Harness& host);
/// The most resident memory the process has had, in bytes.
[[nodiscard]] std::size_t peak_resident_bytes();

void to_json(nlohmann::json& out, const ProcessCensus& census);

}  // namespace skyramp
