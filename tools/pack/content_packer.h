#pragma once
// Builds the published content folder from scenes/: the manifest package "AssetBundles", the gameplay
// package (the level scenes, the prefabs they use, its index) and "Version.txt".

#include <string>

#include "platform/content/content_hash.h"

namespace skyramp {

struct PackOptions {
    std::string scenes_dir;  ///< the scenes folder of the source tree
    std::string out_dir;     ///< created if needed; its three files are replaced
    std::string version;     ///< the game version written into Version.txt
};

struct PackResult {
    bool ok = false;
    std::string error;          ///< the loader's message for a refused scene, "file: /json/path: ..."
    ContentHash gameplay_hash;  ///< hash of the gameplay package written
};

/// Loads every level scene with the game's own loader first; a refused scene fails the whole build.
/// Registers the game's components in the global registry if they are not there yet.
[[nodiscard]] PackResult pack_content(const PackOptions& options);

}  // namespace skyramp
