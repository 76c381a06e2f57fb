#pragma once
// A node of a scene: name, tag, layer, active flag, transform, components and children.
// An object is shown when it and all its parents are active and it belongs to a loaded scene.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace skyramp {

class Scene;
class Engine;

class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }

    [[nodiscard]] bool active_self() const { return active_; }
    /// True when this object and all its parents are active in a loaded scene.
    [[nodiscard]] bool shown() const { return shown_; }
    /// Shows or hides this object; hooks of it and its children run before this returns.
    void set_active(bool active);

    [[nodiscard]] GameObject* parent() const { return parent_; }
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    /// Adopts an object created outside any tree; returns it.
    GameObject& add_child(std::unique_ptr<GameObject> child);
    /// Moves this object under `new_parent` (null: to the root of its scene), keeping its world pose.
    void set_parent(GameObject* new_parent, bool keep_world_pose = true);
    /// The descendant at a '/'-separated path of child names, or null.
    [[nodiscard]] GameObject* find_child(std::string_view path) const;
    /// Names from the scene root down to this object, joined by '/'.
    [[nodiscard]] std::string path() const;

    [[nodiscard]] Scene* scene() const { return scene_; }
    [[nodiscard]] Engine& engine() const;

    /// Creates a component of type T on this object; its awake/on_enable run now when the object is shown.
    template <class T, class... Args>
    T& add_component(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        owned->phases_ = Component::phases_of<T>();
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    Component& attach(std::unique_ptr<Component> component);

    template <class T>
    [[nodiscard]] T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// Components of type T on this object and its descendants, shown or not.
    template <class T>
    [[nodiscard]] std::vector<T*> get_components_in_children() const {
        std::vector<T*> out;
        collect_in_children<T>(out);
        return out;
    }
    /// The first component registered under `type_name`, or null.
    [[nodiscard]] Component* get_component(std::string_view type_name) const;
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    [[nodiscard]] bool destroy_pending() const { return destroy_pending_; }

private:
    friend class Lifecycle;
    friend class Scene;
    friend class Engine;
    template <class T>
    void collect_in_children(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& child : children_) child->collect_in_children(out);
    }
    std::unique_ptr<GameObject> detach_child(GameObject& child);
    void set_scene(Scene* scene);

    Transform transform_{*this};
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool shown_ = false;
    bool destroy_pending_ = false;
};

}  // namespace skyramp
