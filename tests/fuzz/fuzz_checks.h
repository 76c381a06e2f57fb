#pragma once
// What every fuzz target checks of an outcome: the error lines an input caused, and their form.

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/log.h"

namespace skyramp::fuzz {

/// The error lines written while it lives.
class ErrorLines {
public:
    ErrorLines() : sink_(std::make_shared<CaptureSink>()), handle_(log::attach(sink_)) {}

    [[nodiscard]] std::vector<std::string> take() {
        std::vector<std::string> out;
        for (const LogLine& line : sink_->lines)
            if (line.level == LogLevel::error) out.push_back(line.text);
        sink_->lines.clear();
        return out;
    }

private:
    std::shared_ptr<CaptureSink> sink_;
    std::shared_ptr<void> handle_;
};

inline bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

/// Empty when `errors` is one line that starts with `prefix`, else what is wrong with them.
inline std::string one_line_fault(const std::vector<std::string>& errors, std::string_view prefix) {
    if (errors.size() != 1) return std::to_string(errors.size()) + " error lines for one refusal";
    const std::string& line = errors.front();
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
        return "error line breaks into several: " + line;
    if (!starts_with(line, prefix))
        return "error line does not start with \"" + std::string(prefix) + "\": " + line;
    return "";
}

/// Where a scene refusal points, after the file (and the prefab files it went through): a JSON path, or
/// one of the faults of the file as a whole.
inline bool names_a_place(std::string_view rest) {
    while (starts_with(rest, "prefabs/")) {
        const size_t colon = rest.find(".json: ");
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 7);
    }
    static const std::string_view whole_file[] = {"not valid JSON at byte ", "expected {\"objects\": [...]}",
                                                  "larger than 16 MiB"};
    if (starts_with(rest, "/")) return true;
    return std::any_of(std::begin(whole_file), std::end(whole_file),
                       [&](std::string_view w) { return starts_with(rest, w); });
}

inline std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace skyramp::fuzz
