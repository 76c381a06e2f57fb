/*
 * Owns the root objects of a scene and keeps them in step with its loaded flag. A root enters
 * through adopt_root, which gives it its scene before the lifecycle refresh, and leaves alive
 * through detach_root. Clearing tears down the whole list before it frees a single root.
 */
#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/lifecycle.h"

namespace skyramp {

Scene::Scene(Engine& engine, std::string name, int build_index)
    : engine_(engine), name_(std::move(name)), build_index_(build_index) {}

Scene::~Scene() {
    clear();
}

void Scene::set_loaded(bool loaded) {
    if (loaded_ == loaded) return;
    loaded_ = loaded;
    // Showing objects runs their own code, which may add, move or destroy roots, so the walk goes
    // over handles instead of roots_; a root gone or moved by then is skipped.
    std::vector<Ref<GameObject>> roots;
    for (auto& r : roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (r && r->scene() == this) Lifecycle::refresh(*r);
}

GameObject& Scene::create(std::string name) {
    return adopt_root(std::make_unique<GameObject>(std::move(name)));
}

GameObject& Scene::adopt_root(std::unique_ptr<GameObject> root) {
    GameObject& ref = *root;
    root->parent_ = nullptr;
    root->set_scene(this);
    roots_.push_back(std::move(root));
    Lifecycle::refresh(ref);
    return ref;
}

std::unique_ptr<GameObject> Scene::detach_root(GameObject& root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == &root; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

GameObject* Scene::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view root_name = path.substr(0, slash);
    for (auto& r : roots_) {
        // Names may repeat, so a root lacking the rest of the path does not end the search.
        if (r->name != root_name) continue;
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* hit = r->find_child(path.substr(slash + 1))) return hit;
    }
    return nullptr;
}

void Scene::clear() {
    for (size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i]) Lifecycle::tear_down(*roots_[i]);
    // Freed in reverse so that later objects, which may refer to earlier ones, go first.
    while (!roots_.empty()) roots_.pop_back();
}

}  // namespace skyramp
