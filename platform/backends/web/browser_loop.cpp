#include "platform/backends/web/browser_loop.h"

#include <emscripten.h>

#include <utility>

namespace skyramp {

namespace {

std::function<bool()>& current_frame() {
    static std::function<bool()> frame;
    return frame;
}

void run_frame() {
    if (current_frame()()) return;
    emscripten_cancel_main_loop();
    EM_ASM({
        if (Module.onGameExit) Module.onGameExit();
    });
}

}  // namespace

void run_browser_loop(std::function<bool()> frame) {
    current_frame() = std::move(frame);
    emscripten_set_main_loop(&run_frame, 0, 1);
    __builtin_unreachable();
}

void flush_browser_storage() {
    EM_ASM({
        if (Module.flushStorage) Module.flushStorage();
    });
}

}  // namespace skyramp
