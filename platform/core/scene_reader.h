#pragma once
// Builds scene objects from scene data (JSON) and writes them back, through the components' descriptions.
//
// A file is {"objects": [object...]}. An object:
//   {"id": 3, "name": "Finish", "tag": "Finish", "layer": "Default", "active": true,
//    "transform": {"position": [0,0,0], "rotation": [0,90,0], "scale": [1,1,1]},
//    "components": [{"type": "TriggerSystem", "enabled": true, "fields": {"tagName": "Player"}}],
//    "children": [object...]}
// or a prefab instance: {"id": 10, "prefab": "hud", ...same members to override..., "overrides": [
//    {"path": "InGame/RaceBtn", "active": false, "components": [{"type": "Button", "fields": {...}}]}]}.
// References are an object id, or {"id": 10, "path": "child/path"} for an object inside an instance.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace skyramp {

class GameObject;

/// Finds a prefab's scene data by name; returns null after setting `error` when it cannot.
using PrefabLookup = std::function<std::optional<nlohmann::json>(const std::string& name, std::string& label,
                                                                 std::string& error)>;

struct SceneReadResult {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;  ///< "file: /json/path: what was expected"; empty on success
};

/// Builds detached objects (no hooks run); on any error nothing is returned but the message.
/// `known` pre-binds ids to existing objects (copies use it for references that leave the copied tree).
[[nodiscard]] SceneReadResult read_scene(const nlohmann::json& doc, const std::string& label,
                                         const PrefabLookup& prefabs,
                                         const std::map<int, GameObject*>& known = {});

/// Writes one object tree as a scene-data document. References into the tree become its ids; references
/// out of it become negative ids listed in `outside` (so read_scene can bind them back).
[[nodiscard]] nlohmann::json write_tree(const GameObject& root, std::map<int, GameObject*>& outside);

/// The fields of every component of an object as JSON, references as paths (for dumps).
[[nodiscard]] nlohmann::json dump_fields(const GameObject& object);

}  // namespace skyramp
