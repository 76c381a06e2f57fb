#pragma once
// The two analytics services the game reports to: named events with one text parameter, and the engine's
// own named events without parameters. Fire-and-forget: with no sink attached an event goes nowhere.
// The app attaches a FileSink on "<data dir>/analytics.jsonl"; tests attach a CaptureSink.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skyramp::analytics {

/// One event; `parameter` and `value` are empty for the engine's own events.
struct Event {
    std::string name;
    std::optional<std::string> parameter;
    std::optional<std::string> value;
    bool operator==(const Event&) const = default;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(const Event& event) = 0;
};

/// Appends one JSON object per line: {"event":…} or {"event":…,"parameter":…,"value":…}. A file that cannot
/// be opened leaves the sink silent after one error line.
class FileSink final : public Sink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    void write(const Event& event) override;

private:
    std::FILE* file_ = nullptr;
};

/// Keeps every event in memory, for tests.
class CaptureSink final : public Sink {
public:
    void write(const Event& event) override { events.push_back(event); }
    std::vector<Event> events;
};

/// The JSON line a FileSink writes for `event`, without the line break.
[[nodiscard]] std::string to_json_line(const Event& event);

/// Attaches a sink; the returned handle detaches it when released.
[[nodiscard]] std::shared_ptr<void> attach(std::shared_ptr<Sink> sink);

/// The engine's own event analytics: a named event without parameters.
void custom_event(std::string_view name);
/// The analytics service: a named event with one text parameter.
void event(std::string_view name, std::string_view parameter_name, std::string_view parameter_value);

}  // namespace skyramp::analytics
