#pragma once
// The list of scenes a package provides: build-list name -> entry path, read from its "index.json".

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace skyramp {

class PackageIndex {
public:
    static constexpr const char* entry_name = "index.json";

    /// Parses `{"scenes": {"1": "scenes/1.json", ...}}`; nullopt with `error` set when malformed.
    [[nodiscard]] static std::optional<PackageIndex> parse(const std::string& text, std::string& error);
    [[nodiscard]] std::string to_json() const;

    void add(std::string scene_name, std::string entry) { scenes_[std::move(scene_name)] = std::move(entry); }
    [[nodiscard]] const std::string* entry_of(const std::string& scene_name) const;
    /// Entry paths, in scene-name order.
    [[nodiscard]] std::vector<std::string> scene_paths() const;
    [[nodiscard]] const std::map<std::string, std::string>& scenes() const { return scenes_; }

private:
    std::map<std::string, std::string> scenes_;
};

}  // namespace skyramp
