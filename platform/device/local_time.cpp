#include "platform/device/local_time.h"

#include <ctime>

namespace skyramp::local_time {

std::string format(WallTime instant, const char* format) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(instant));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return {};
    char text[128];
    const size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

std::optional<WallTime> from_seconds(std::time_t seconds) {
    // Whole seconds either side of the epoch that the clock's finer duration still counts; compared in the
    // clock's own count, which is wider than a 32-bit time_t (the browser's).
    constexpr auto limit =
        std::chrono::duration_cast<std::chrono::seconds>(WallTime::duration::max()).count();
    const decltype(limit) whole = seconds;
    if (whole >= limit || whole <= -limit) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

std::optional<WallTime> parse(std::string_view text, const char* format) {
    const std::string owned(text);
    std::tm local{};
    const char* end = strptime(owned.c_str(), format, &local);
    if (!end || *end != '\0') return std::nullopt;
    local.tm_isdst = -1;  // the zone's rule for that date decides
    const auto instant = from_seconds(std::mktime(&local));
    // mktime moves impossible dates (30 February, a skipped hour) to real ones; those texts were not written
    // by format().
    if (!instant || local_time::format(*instant, format) != owned) return std::nullopt;
    return instant;
}

}  // namespace skyramp::local_time
