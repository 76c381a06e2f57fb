#pragma once
// The scene list of the game (scenes/build.json): the build order and the scene the app starts in.

#include <optional>
#include <string>
#include <vector>

namespace skyramp {

struct BuildList {
    std::string start;
    std::vector<std::string> scenes;
};

/// Reads the list; null after an error line when the file is missing or malformed.
[[nodiscard]] std::optional<BuildList> read_build_list(const std::string& scenes_dir);

}  // namespace skyramp
