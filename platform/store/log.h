#pragma once
// The game's one log: plain and error lines, texts exactly as callers give them, except that bytes which
// are not UTF-8 are written as \xNN escapes, so every line is valid UTF-8 for whatever reads it.
// Lines go to every attached sink (standard error, the log file, a test's capture).

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skyramp {

enum class LogLevel { plain, error };

struct LogLine {
    LogLevel level = LogLevel::plain;
    std::string text;
    double game_time = 0;  ///< seconds of game time since the engine started, when the line was written
    double real_time = 0;  ///< seconds of real time since the engine started
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogLine& line) = 0;
};

/// Writes "text" or "error: text" to standard error.
class StderrSink final : public LogSink {
public:
    void write(const LogLine& line) override;
};

/// Appends lines to a file. A file that cannot be opened or written says so in one line on standard error
/// and drops its lines from then on; the other sinks still get every line.
class FileSink final : public LogSink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    void write(const LogLine& line) override;

private:
    void give_up(int error);

    std::string path_;
    std::FILE* file_ = nullptr;
};

/// Keeps every line in memory, for tests and the scenario runner.
class CaptureSink final : public LogSink {
public:
    void write(const LogLine& line) override { lines.push_back(line); }
    [[nodiscard]] bool contains(std::string_view text) const;
    [[nodiscard]] size_t count(std::string_view text) const;
    std::vector<LogLine> lines;
};

namespace log {

void info(std::string_view text);   ///< a plain line
void error(std::string_view text);  ///< an error line

/// Attaches a sink; the returned handle detaches it when destroyed.
[[nodiscard]] std::shared_ptr<void> attach(std::shared_ptr<LogSink> sink);

/// `text` with each byte that is not part of a well-formed UTF-8 character written as \xNN (for log lines
/// and dumps of texts from outside, such as stored values).
[[nodiscard]] std::string escape_non_utf8(std::string_view text);

/// The source of the times stamped on each line; the engine sets it while it runs.
void set_clock(std::function<std::pair<double, double>()> game_and_real_time);

}  // namespace log
}  // namespace skyramp
