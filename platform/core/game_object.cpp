/*
 * Keeps the object tree: each object owns its children and components, while parent and scene are
 * plain back pointers. Changes to the tree relink those pointers first and call Lifecycle::refresh
 * last, so hooks meet the finished structure. A scene pointer is passed down the whole subtree
 * whenever an object is adopted.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/lifecycle.h"
#include "platform/core/reflection.h"
#include "platform/core/scene.h"

namespace skyramp {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    // Children and components go first, while this object is still whole for their destructors.
    children_.clear();
    components_.clear();
}

// Needs an object that already belongs to a scene, as the pointer is not checked.
Engine& GameObject::engine() const {
    return scene_->engine();
}

void GameObject::set_active(bool active) {
    if (active_ == active) return;
    active_ = active;
    Lifecycle::refresh(*this);
}

void GameObject::set_scene(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->set_scene(scene);
}

GameObject& GameObject::add_child(std::unique_ptr<GameObject> child) {
    GameObject& ref = *child;
    child->parent_ = this;
    child->set_scene(scene_);
    children_.push_back(std::move(child));
    // Outside a scene nothing is refreshed, so a tree can be built up before it joins one.
    if (scene_) Lifecycle::refresh(ref);
    return ref;
}

std::unique_ptr<GameObject> GameObject::detach_child(GameObject& child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return nullptr;
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void GameObject::set_parent(GameObject* new_parent, bool keep_world_pose) {
    if (new_parent == parent_ || new_parent == this) return;
    for (GameObject* p = new_parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // The pose is read while the old parent is still linked; after the detach it could no longer
    // be worked out from that parent.
    const Vec3 position = transform_.position();
    const Quat rotation = transform_.rotation();
    Scene* scene = scene_;
    std::unique_ptr<GameObject> owned = parent_ ? parent_->detach_child(*this) : scene->detach_root(*this);
    if (!owned) return;
    if (new_parent) {
        owned->parent_ = new_parent;
        owned->set_scene(new_parent->scene_);
        // Pushed directly rather than through add_child, which would refresh before the pose is
        // restored.
        new_parent->children_.push_back(std::move(owned));
    } else {
        scene->adopt_root(std::move(owned));
    }
    if (keep_world_pose) {
        transform_.set_position(position);
        transform_.set_rotation(rotation);
    }
    Lifecycle::refresh(*this);
}

// For "a/b" the first pass takes "a" and leaves "b", and the second leaves nothing and ends the
// loop. The first child with a matching name wins, with no return to a later namesake if the rest
// of the path fails. An empty path gives null, not this object.
GameObject* GameObject::find_child(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : at->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at == this ? nullptr : at);
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name : name;
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    component->object_ = this;
    // typeid on the reference gives the dynamic type, so a component passed in as its base is
    // still looked up as what it is.
    if (!component->type_) component->type_ = ComponentRegistry::global().find(typeid(ref));
    components_.push_back(std::move(component));
    if (shown_) Lifecycle::refresh(ref);
    return ref;
}

Component* GameObject::get_component(std::string_view type_name) const {
    for (auto& c : components_)
        if (c->type() && c->type()->name == type_name) return c.get();
    return nullptr;
}

}  // namespace skyramp
