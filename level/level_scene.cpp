/*
 * Walks the active scene's object tree and answers the questions level components ask of it: which
 * object has a name, which level number this is, whether an object is on its way out. The searches
 * run on one depth-first walk that a visitor can stop.
 */
#include "level/level_scene.h"

#include <charconv>
#include <string>

#include "platform/store/log.h"

namespace skyramp::level {

namespace {

// A false from any depth is passed up through the recursion, so the rest of the tree is skipped
// too.
bool visit_tree(GameObject& g, const std::function<bool(GameObject&)>& visit) {
    if (!visit(g)) return false;
    for (auto& child : g.children())
        if (!visit_tree(*child, visit)) return false;
    return true;
}

}  // namespace

void set_shown(const Ref<GameObject>& object, bool shown) {
    if (object) object->set_active(shown);
}

void visit_active_scene(Engine& engine, const std::function<bool(GameObject&)>& visit) {
    for (auto& root : engine.scenes().active().roots())
        if (!visit_tree(*root, visit)) return;
}

GameObject* find_named(Engine& engine, std::string_view name) {
    GameObject* found = nullptr;
    visit_active_scene(engine, [&](GameObject& g) {
        if (g.name == name) found = &g;
        return found == nullptr;
    });
    return found;
}

std::optional<int> level_number(Engine& engine) {
    const std::string& name = engine.scenes().active_name();
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // The whole name must be digits with an optional minus: "12" gives 12, while "12b" stops at
    // the b and "Menu" fails at once.
    if (error != std::errc() || end != name.data() + name.size()) {
        log::error("level scene \"" + name + "\" is not named by a level number");
        return std::nullopt;
    }
    return number;
}

bool being_destroyed(const GameObject& object) {
    for (const GameObject* g = &object; g; g = g->parent())
        if (g->destroy_pending()) return true;
    return false;
}

}  // namespace skyramp::level
