#pragma once
// A loaded (or staged) tree of scene objects. Objects of a scene are shown only while it is loaded.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"

namespace skyramp {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name, int build_index);
    ~Scene();

    [[nodiscard]] const std::string& name() const { return name_; }
    /// Index in the build list, or -1 for scenes outside it (the persistent scene, tests).
    [[nodiscard]] int build_index() const { return build_index_; }
    [[nodiscard]] Engine& engine() const { return engine_; }
    [[nodiscard]] bool loaded() const { return loaded_; }
    /// Loading shows the active roots (awake, on_enable); unloading hides them.
    void set_loaded(bool loaded);

    /// A new empty root object; shown at once when the scene is loaded.
    GameObject& create(std::string name);
    GameObject& adopt_root(std::unique_ptr<GameObject> root);
    std::unique_ptr<GameObject> detach_root(GameObject& root);
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    /// The object at a '/'-separated path from a root name, or null.
    [[nodiscard]] GameObject* find(std::string_view path) const;

    /// Hides and tears down every object (on_disable, on_destroy), then frees them.
    void clear();

private:
    Engine& engine_;
    std::string name_;
    int build_index_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace skyramp
