// The package's own list of its scenes, so the scene manager can ask it by build-list name.
#include "platform/content/package_index.h"

#include <nlohmann/json.hpp>

namespace skyramp {

// Converts between the JSON text of an index and a map from scene name to entry path. Parsing
// reports bad text through the error string instead of throwing. One entry that is not a string
// refuses the whole index.
std::optional<PackageIndex> PackageIndex::parse(const std::string& text, std::string& error) {
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_object()) {
        error = "index is not an object with a \"scenes\" object";
        return std::nullopt;
    }
    PackageIndex index;
    for (const auto& [name, entry] : doc["scenes"].items()) {
        if (!entry.is_string()) {
            error = "index entry of scene \"" + name + "\" is not a text";
            return std::nullopt;
        }
        index.add(name, entry.get<std::string>());
    }
    return index;
}

std::string PackageIndex::to_json() const {
    nlohmann::json doc;
    // An empty index still writes this object, because parse() refuses text without it.
    doc["scenes"] = nlohmann::json::object();
    for (const auto& [name, entry] : scenes_) doc["scenes"][name] = entry;
    return doc.dump(2) + "\n";
}

const std::string* PackageIndex::entry_of(const std::string& scene_name) const {
    // The pointer leads into the map, so it must not outlive the index.
    auto it = scenes_.find(scene_name);
    return it == scenes_.end() ? nullptr : &it->second;
}

std::vector<std::string> PackageIndex::scene_paths() const {
    std::vector<std::string> paths;
    // Names sort as text, so scene "10" comes before "2".
    for (const auto& [name, entry] : scenes_) paths.push_back(entry);
    return paths;
}

}  // namespace skyramp
