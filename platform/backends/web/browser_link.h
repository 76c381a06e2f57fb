#pragma once
// Links leave the game for a new browser tab; the game's page stays where it is.

#include <string>

namespace skyramp {

/// Opens an http or https address (checked by the game before) in a new tab; false when the browser
/// blocked it.
bool open_in_new_tab(const std::string& url);

}  // namespace skyramp
