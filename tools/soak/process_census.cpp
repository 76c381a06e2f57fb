/*
 * Counts what the process and the engine hold at one moment, so that two moments of a long run can
 * be compared. The engine's figures come from the harness and the live object count, those of the
 * process from /proc and the allocator.
 */
#include "tools/soak/process_census.h"

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/backends/headless/harness.h"
#include "platform/core/object.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; its header does not come with every compiler.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace skyramp {

namespace {

std::size_t entries(const char* folder) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // A folder that cannot be opened counts as empty.
    if (error) return 0;
    return static_cast<std::size_t>(std::distance(it, std::filesystem::directory_iterator{}));
}

std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // uordblks leaves out blocks that malloc mapped on their own, so hblkhd adds them.
    return info.uordblks + info.hblkhd;
#endif
}

}  // namespace

bool ProcessCensus::nothing_more_than(const ProcessCensus& before) const {
    // Fewer objects, bodies, threads or files also fail the test. The heap is not compared here;
    // check_census gives it an allowance of its own.
    return objects == before.objects && bodies == before.bodies && sequences <= before.sequences &&
           threads == before.threads && open_files == before.open_files;
}

ProcessCensus take_census(Harness& host) {
    ProcessCensus census;
    census.objects = Object::live_count();
    census.bodies = host.physics().world().body_count();
    census.sequences = host.engine().sequences().count();
    census.threads = entries("/proc/self/task");
    // The listing holds the folder it reads open while it counts.
    census.open_files = entries("/proc/self/fd") - 1;
    census.heap_bytes = heap_in_use();
    return census;
}

std::size_t peak_resident_bytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The kernel writes this figure in kB, so "VmHWM: 2048 kB" gives 2097152 bytes; stoull
        // skips the blanks and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

void to_json(nlohmann::json& out, const ProcessCensus& census) {
    out = {{"objects", census.objects}, {"bodies", census.bodies},         {"sequences", census.sequences},
           {"threads", census.threads}, {"open_files", census.open_files}, {"heap_bytes", census.heap_bytes}};
}

}  // namespace skyramp
