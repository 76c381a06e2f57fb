#pragma once
// Runs the game in a window: the engine host, the SDL/GL view, input from the window, frames timed by the
// wall clock. Also the screenshot and profile runs.

#include "app/launch_options.h"

namespace skyramp {

struct BuildList;

/// Returns the process exit status.
int run_windowed(const LaunchOptions& options, const BuildList& list);
/// The profile without a window: logic and physics only.
int run_headless(const LaunchOptions& options, const BuildList& list);
/// A scenario script, headless or in a window (where its {"screenshot": FILE} steps write pictures).
int run_script(const LaunchOptions& options, const BuildList& list);

}  // namespace skyramp
