#pragma once
// Window tests need a display. A bare run without one skips them; a run that asked for them
// (SKYRAMP_WINDOW_TESTS=1, as scripts/test sets it) fails instead, so they cannot vanish unseen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace skyramp {

/// Skips or fails the calling test when there is no display; check IsSkipped() / HasFatalFailure() after.
inline void require_display() {
    if (std::getenv("DISPLAY")) return;
    const char* wanted = std::getenv("SKYRAMP_WINDOW_TESTS");
    if (wanted && std::string_view(wanted) == "1") FAIL() << "SKYRAMP_WINDOW_TESTS=1 but there is no display";
    GTEST_SKIP() << "no display (SKYRAMP_WINDOW_TESTS=1 turns this into a failure)";
}

}  // namespace skyramp
