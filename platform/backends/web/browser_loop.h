#pragma once
// The browser owns the loop: the game hands it one frame and returns to the page's event loop.

#include <functional>

namespace skyramp {

/// Runs `frame` once per animation frame until it returns false; with a budget, as many times as fit in
/// `budget_ms` of each animation frame (a run with no picture to show). Never returns: the stack of the
/// caller stays as it is, so what `frame` refers to there lives on.
[[noreturn]] void run_browser_loop(std::function<bool()> frame, double budget_ms = 0);

/// Writes the data folder's changes to the browser's persistent storage (IndexedDB) in the background.
void flush_browser_storage();

}  // namespace skyramp
