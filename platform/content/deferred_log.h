#pragma once
// Log lines of content workers wait for the main loop: the log stamps each line with the engine's clock,
// which only the main loop may read. Without a deferral on the calling thread, lines go out at once.

#include <string>
#include <string_view>
#include <vector>

#include "platform/store/log.h"

namespace skyramp::content_log {

void info(std::string_view text);
void error(std::string_view text);

/// While alive, collects the lines written on its thread.
class Deferral {
public:
    Deferral();
    ~Deferral();
    Deferral(const Deferral&) = delete;
    Deferral& operator=(const Deferral&) = delete;

    /// The lines so far, to be written with replay() on the main loop.
    [[nodiscard]] std::vector<LogLine> take();
    static void replay(const std::vector<LogLine>& lines);

private:
    std::vector<LogLine> lines_;
    Deferral* outer_;
};

}  // namespace skyramp::content_log
