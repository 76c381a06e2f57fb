#pragma once
// Opens web addresses with the desktop's own opener.

#include <string>

namespace skyramp {

/// Starts `xdg-open url` with a fixed argument list (no shell, so nothing in the address is interpreted)
/// and lets it run on its own. Logs an error line and returns false when it cannot be started. Callers
/// check the address first (links::is_web_address).
bool open_with_desktop(const std::string& url);

}  // namespace skyramp
