#include "platform/store/log.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace skyramp {

void StderrSink::write(const LogLine& line) {
    std::fprintf(stderr, "%s%s\n", line.level == LogLevel::error ? "error: " : "", line.text.c_str());
}

FileSink::FileSink(const std::string& path) : path_(path) {
    // A file-size limit must fail the write, not kill the game.
    std::signal(SIGXFSZ, SIG_IGN);
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) give_up(errno);
}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::write(const LogLine& line) {
    if (!file_) return;
    const bool written = std::fprintf(file_, "[%10.3f] %s%s\n", line.real_time,
                                      line.level == LogLevel::error ? "error: " : "", line.text.c_str()) >= 0;
    if (!written || std::fflush(file_) != 0) give_up(errno);
}

// Straight to standard error: a line through the log would come back to this sink.
void FileSink::give_up(int error) {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::fprintf(stderr, "error: log file %s cannot be written (%s); its lines are dropped for this run\n",
                 log::escape_non_utf8(path_).c_str(), std::strerror(error));
}

bool CaptureSink::contains(std::string_view text) const {
    return count(text) > 0;
}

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
    static LogState s;
    return s;
}

// Length of the well-formed UTF-8 character at the start of `text`, or 0 when its first byte starts none.
size_t utf8_length(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xc0) == 0x80; };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;   // no overlong forms
        if (lead == 0xed) high = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < 2 || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!continuation(i)) return 0;
    return length;
}

void write(LogLevel level, std::string_view text) {
    std::lock_guard lock(state().mutex);
    LogLine line{level, log::escape_non_utf8(text), 0, 0};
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

std::string escape_non_utf8(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        const size_t length = utf8_length(text);
        if (length > 0) {
            escaped.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(text[0]));
        escaped += code;
        text.remove_prefix(1);
    }
    return escaped;
}

void set_clock(std::function<std::pair<double, double>()> game_and_real_time) {
    std::lock_guard lock(state().mutex);
    state().clock = std::move(game_and_real_time);
}

}  // namespace log
}  // namespace skyramp
