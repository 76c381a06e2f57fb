// The manifest says which hash each published package has; the content flow compares it with its own.
#include "platform/content/package_manifest.h"

#include <nlohmann/json.hpp>

namespace skyramp {

std::optional<PackageManifest> PackageManifest::parse(const std::string& text, std::string& error) {
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = std::string(object_name) + " is not a JSON object";
        return std::nullopt;
    }
    PackageManifest manifest;
    for (const auto& [name, hash] : doc.items())
        // Any other value is kept as its type only, which no hash matches: writing it out whole would
        // recurse as deep as the text nests.
        manifest.entries_[name] =
            hash.is_string() ? hash.get<std::string>() : std::string("(") + hash.type_name() + ")";
    return manifest;
}

std::string PackageManifest::to_json() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [name, hash] : entries_) doc[name] = hash;
    return doc.dump(2) + "\n";
}

std::optional<ContentHash> PackageManifest::hash_of(const std::string& package, std::string& error) const {
    if (!valid_) {
        error = std::string(object_name) + " was unloaded";
        return std::nullopt;
    }
    auto it = entries_.find(package);
    if (it == entries_.end()) {
        error = std::string(object_name) + " has no hash for \"" + package + "\"";
        return std::nullopt;
    }
    ContentHash hash;
    if (it->second.size() != 32 || !ContentHash::try_parse(it->second, hash)) {
        error = std::string(object_name) + ": hash of \"" + package + "\" is not 32 hex digits";
        return std::nullopt;
    }
    if (hash.is_zero()) {
        error = std::string(object_name) + ": hash of \"" + package + "\" is all zeros";
        return std::nullopt;
    }
    return hash;
}

}  // namespace skyramp
