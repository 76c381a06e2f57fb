// One libFuzzer program per target (SKYRAMP_FUZZ_FUNCTION names its function): a broken promise aborts,
// so libFuzzer keeps the input as a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto outcome = SKYRAMP_FUZZ_FUNCTION(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!outcome.fault.empty()) {
        std::fprintf(stderr, "fuzz: %s\n", outcome.fault.c_str());
        std::abort();
    }
    return 0;
}
