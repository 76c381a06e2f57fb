#pragma once
// The build list, the active scene, the scene of objects kept across loads, and scene loading.
// Loads asked for during a frame happen at its end; a scene that fails to read leaves the current one.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/scene.h"
#include "platform/core/scene_reader.h"

namespace skyramp {

class Engine;

/// Where scene data comes from: the scenes folder, or a content package.
class SceneSource {
public:
    /// No scene or prefab file is larger; a source may stop reading one byte past it.
    static constexpr size_t max_bytes = 16u << 20;

    virtual ~SceneSource() = default;
    /// The JSON text of scene or prefab `name` ("Menu", "prefabs/hud") and a label naming it for messages.
    virtual std::optional<std::string> read(const std::string& name, std::string& label) = 0;
};

/// Reads `<folder>/<name>.json`; labels files as "scenes/<name>.json".
class FolderSceneSource final : public SceneSource {
public:
    FolderSceneSource(std::string folder, std::string label_prefix = "scenes/");
    std::optional<std::string> read(const std::string& name, std::string& label) override;

private:
    std::string folder_, label_prefix_;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void set_build_list(std::vector<std::string> names) { build_list_ = std::move(names); }
    [[nodiscard]] const std::vector<std::string>& build_list() const { return build_list_; }
    /// Sources are searched newest first: a content package added after the app's scenes is asked first.
    void add_source(std::shared_ptr<SceneSource> source);
    void remove_source(const std::shared_ptr<SceneSource>& source);

    /// Asks for a load at the end of this frame; the last request of a frame wins.
    void load(std::string_view name);
    void load(int build_index);
    /// Loads at once (boot, tests); false, with an error line, when the scene cannot be read. `label`, when
    /// given, names where the scene came from.
    bool load_now(const std::string& name, std::string* label = nullptr);
    /// Called by the engine at the end of each frame. A scene loaded here logs one line naming where it came
    /// from ("scene \"3\" loaded from gameplay:scenes/3.json").
    void process_pending();

    [[nodiscard]] Scene& active() { return *active_; }
    [[nodiscard]] Scene& persistent() { return *persistent_; }
    [[nodiscard]] const std::string& active_name() const { return active_->name(); }
    [[nodiscard]] int active_index() const { return active_->build_index(); }
    [[nodiscard]] int index_of(std::string_view name) const;

    /// Moves a root object to the persistent scene, which no load clears.
    void keep_across_loads(GameObject& root);

    /// The parsed scene data of a scene or prefab, or null after an error line.
    [[nodiscard]] std::optional<nlohmann::json> read_document(const std::string& name, std::string& label,
                                                              std::string& error) const;
    /// Builds the detached objects of a scene or prefab ("prefabs/hud"); `error` set on failure. `label`,
    /// when given, names where the data came from ("scenes/Menu.json", "gameplay:scenes/3.json").
    [[nodiscard]] SceneReadResult read_objects(const std::string& name, std::string* label = nullptr) const;
    /// The object at a path in the persistent scene, then the active one.
    [[nodiscard]] GameObject* find(std::string_view path) const;

private:
    Engine& engine_;
    std::vector<std::string> build_list_;
    std::vector<std::shared_ptr<SceneSource>> sources_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::optional<std::string> pending_;
};

}  // namespace skyramp
