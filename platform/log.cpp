/*
 * Hands each log line to the attached sinks. The info and error calls build one LogLine, stamp it
 * with the clock's two times and pass it to the sinks in the order they were attached. Sinks,
 * clock and mutex live in one shared state, and a sink stays listed until the handle from attach
 * is released.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace skyramp {

void StderrSink::write(const LogLine& line) {
    std::fprintf(stderr, "%s%s\n", line.level == LogLevel::error ? "error: " : "", line.text.c_str());
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::write(const LogLine& line) {
    // The file is null when fopen failed; lines are then dropped without a word.
    if (!file_) return;
    std::fprintf(file_, "[%10.3f] %s%s\n", line.real_time, line.level == LogLevel::error ? "error: " : "",
                 line.text.c_str());
    // Flushed per line, so the lines already written survive a crash of the process.
    std::fflush(file_);
}

bool CaptureSink::contains(std::string_view text) const {
    return count(text) > 0;
}

// Compares whole texts: "disk" does not count a line "disk full".
size_t CaptureSink::count(std::string_view text) const {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; }));
}

namespace {

struct LogState {
    // Lines may come from other threads (the ad SDK's); lines are written whole, one at a time.
    std::recursive_mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::function<std::pair<double, double>()> clock;
};

LogState& state() {
    // Built on first use, so code running before main can log too.
    static LogState s;
    return s;
}

void write(LogLevel level, std::string_view text) {
    // Recursive because a sink that detaches itself inside write locks again on the same thread.
    std::lock_guard lock(state().mutex);
    LogLine line{level, std::string(text), 0, 0};
    // Without a clock both times stay 0.
    if (state().clock) std::tie(line.game_time, line.real_time) = state().clock();
    // A sink may detach itself while written to; walk a copy.
    auto sinks = state().sinks;
    for (auto& sink : sinks) sink->write(line);
}

}  // namespace

namespace log {

void info(std::string_view text) {
    write(LogLevel::plain, text);
}
void error(std::string_view text) {
    write(LogLevel::error, text);
}

std::shared_ptr<void> attach(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(state().mutex);
    state().sinks.push_back(sink);
    LogSink* raw = sink.get();
    return std::shared_ptr<void>(raw, [](LogSink* s) {
        std::lock_guard lock(state().mutex);
        auto& sinks = state().sinks;
        std::erase_if(sinks, [s](const auto& p) { return p.get() == s; });
    });
}

void set_clock(std::function<std::pair<double, double>()> game_and_real_time) {
    std::lock_guard lock(state().mutex);
    state().clock = std::move(game_and_real_time);
}

}  // namespace log
}  // namespace skyramp
