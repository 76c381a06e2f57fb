// Scene lookups by build-list name go to the package's index; its prefabs are found by entry name.
#include "platform/content/package_scene_source.h"

namespace skyramp {

std::optional<std::string> PackageSceneSource::read(const std::string& name, std::string& label) {
    if (!package_->loaded()) return std::nullopt;
    std::string entry;
    if (const std::string* indexed = package_->index().entry_of(name))
        entry = *indexed;
    else if ((name.starts_with("prefabs/") || name.starts_with("animations/")) &&
             package_->has_entry(name + ".json"))
        entry = name + ".json";
    else
        return std::nullopt;
    auto text = package_->read(entry);
    if (text) label = package_->name() + ":" + entry;
    return text;
}

}  // namespace skyramp
