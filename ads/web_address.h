#pragma once
// The one check every address passes before it leaves the game for the desktop's or phone's opener.

#include <string_view>

namespace skyramp {

/// Whether `url` is an http or https address with a host, without user information (a "name@" before the
/// host), blanks, control characters or bytes outside ASCII (which could hide a separator).
[[nodiscard]] bool is_web_address(std::string_view url);

}  // namespace skyramp
