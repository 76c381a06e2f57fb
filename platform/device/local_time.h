#pragma once
// Wall-clock instants as local date-time text of the device's time zone, and back. Each conversion uses the
// zone's rules for that date, so texts written before and read after a daylight-saving switch still name
// the instant they were written at.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/device.h"

namespace skyramp::local_time {

/// The local date and time of `instant` in the device's time zone, written with the strftime `format`;
/// whole seconds (the fraction is dropped).
[[nodiscard]] std::string format(WallTime instant, const char* format);

/// The instant a whole local date-time text names in the device's time zone, read with the strptime
/// `format`; nullopt when the text does not match, names a local time that does not exist (it must
/// read back unchanged), or lies beyond what a WallTime holds (about the years 1678 to 2262).
[[nodiscard]] std::optional<WallTime> parse(std::string_view text, const char* format);

/// The instant `seconds` after the epoch; nullopt beyond what a WallTime holds.
[[nodiscard]] std::optional<WallTime> from_seconds(std::time_t seconds);

}  // namespace skyramp::local_time
