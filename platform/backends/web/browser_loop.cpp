/*
 * Keeps the frame function in a static, because the browser's callback takes no arguments, and
 * calls it from each animation frame until it returns false, which cancels the loop and tells the
 * page.
 */
#include "platform/backends/web/browser_loop.h"

#include <emscripten.h>

#include <utility>

namespace skyramp {

namespace {

struct Loop {
    std::function<bool()> frame;
    double budget_ms = 0;
};

Loop& loop() {
    static Loop l;
    return l;
}

void run_frames() {
    // Between animation frames the page's events and transfers get their turn.
    const double until = emscripten_get_now() + loop().budget_ms;
    // The time is tested afterwards, so a budget of 0 still runs one frame.
    do {
        if (!loop().frame()) {
            emscripten_cancel_main_loop();
            EM_ASM({
                if (Module.onGameExit) Module.onGameExit();
            });
            return;
        }
    } while (emscripten_get_now() < until);
}

}  // namespace

void run_browser_loop(std::function<bool()> frame, double budget_ms) {
    loop() = {std::move(frame), budget_ms};
    // A rate of 0 follows the browser's animation frames; the final 1 makes Emscripten leave by
    // throwing, so control never reaches the next line.
    emscripten_set_main_loop(&run_frames, 0, 1);
    __builtin_unreachable();
}

void flush_browser_storage() {
    EM_ASM({
        if (Module.flushStorage) Module.flushStorage();
    });
}

}  // namespace skyramp
