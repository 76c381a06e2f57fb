// A thread-local hook in front of the log, for the workers of the content service.
#include "platform/content/deferred_log.h"

#include <utility>

namespace skyramp::content_log {
namespace {

// Sends each line straight to the log or, while a Deferral lives on the calling thread, into the
// buffer of the innermost one. Both pointers are per thread, so deferrals on different threads
// never mix lines.
thread_local std::vector<LogLine>* collecting = nullptr;
thread_local Deferral* current = nullptr;

void write(LogLevel level, std::string_view text) {
    if (collecting) {
        collecting->push_back({level, std::string(text)});
        return;
    }
    if (level == LogLevel::error)
        log::error(text);
    else
        log::info(text);
}

}  // namespace

void info(std::string_view text) {
    write(LogLevel::plain, text);
}

void error(std::string_view text) {
    write(LogLevel::error, text);
}

Deferral::Deferral() : outer_(current) {
    current = this;
    collecting = &lines_;
}

Deferral::~Deferral() {
    current = outer_;
    // Deferrals nest, so they must end in reverse order of creation; lines nobody took are dropped
    // here.
    collecting = outer_ ? &outer_->lines_ : nullptr;
}

std::vector<LogLine> Deferral::take() {
    return std::exchange(lines_, {});
}

void Deferral::replay(const std::vector<LogLine>& lines) {
    for (const LogLine& line : lines) write(line.level, line.text);
}

}  // namespace skyramp::content_log
