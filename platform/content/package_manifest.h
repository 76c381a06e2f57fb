#pragma once
// The manifest object inside the "AssetBundles" package: package name -> content hash.

#include <map>
#include <optional>
#include <string>

#include "platform/content/content_hash.h"

namespace skyramp {

class PackageManifest {
public:
    static constexpr const char* object_name = "AssetBundleManifest";

    /// A JSON object of name -> 32 hex digits; nullopt with `error` set when it is not one.
    [[nodiscard]] static std::optional<PackageManifest> parse(const std::string& text, std::string& error);
    [[nodiscard]] std::string to_json() const;

    void set(std::string package, const ContentHash& hash) {
        entries_[std::move(package)] = hash.to_string();
    }
    /// The hash of a package; nullopt with `error` set when it is absent, not 32 hex digits, or all zeros.
    [[nodiscard]] std::optional<ContentHash> hash_of(const std::string& package, std::string& error) const;
    /// False once the package it came from was unloaded with its loaded objects.
    [[nodiscard]] bool valid() const { return valid_; }
    void release() {
        valid_ = false;
        entries_.clear();
    }

private:
    std::map<std::string, std::string> entries_;  // as written, checked when asked for
    bool valid_ = true;
};

}  // namespace skyramp
