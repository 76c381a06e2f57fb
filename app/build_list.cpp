/*
 * Reads the scene list in two passes, the document's shape and then each name, and returns nothing
 * at the first mismatch, so no partly filled list gets out.
 */
#include "app/build_list.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/store/log.h"

namespace skyramp {

std::optional<BuildList> read_build_list(const std::string& scenes_dir) {
    const std::string path = scenes_dir + "/build.json";
    std::ifstream in(path);
    // Parsing without exceptions turns broken text into a discarded value, which fails is_object
    // below just as the null for an unreadable file does.
    auto doc = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    const bool ok = doc.is_object() && doc.contains("scenes") && doc["scenes"].is_array() &&
                    !doc["scenes"].empty() && (!doc.contains("start") || doc["start"].is_string());
    if (!ok) {
        log::error(path + ": expected {\"start\": NAME, \"scenes\": [NAME, ...]}");
        return std::nullopt;
    }
    BuildList list;
    for (auto& s : doc["scenes"]) {
        if (!s.is_string()) {
            log::error(path + ": /scenes: expected scene names");
            return std::nullopt;
        }
        list.scenes.push_back(s.get<std::string>());
    }
    list.start = doc.value("start", list.scenes.front());
    return list;
}

}  // namespace skyramp
