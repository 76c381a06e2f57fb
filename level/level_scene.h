#pragma once
// Small scene helpers the level components share.

#include <functional>
#include <optional>
#include <string_view>

#include "platform/core/engine.h"

namespace skyramp::level {

/// Shows or hides `object`; a missing object is skipped.
void set_shown(const Ref<GameObject>& object, bool shown);

/// Visits every object of the active scene, shown or not, parents first, until `visit` returns false.
void visit_active_scene(Engine& engine, const std::function<bool(GameObject&)>& visit);

/// The first component of type T in the active scene, shown or not. Objects wake one root at a time, so a
/// search among shown objects made while the scene loads misses the roots after the caller's.
template <class T>
[[nodiscard]] T* find_in_active_scene(Engine& engine) {
    T* found = nullptr;
    visit_active_scene(engine, [&](GameObject& g) {
        found = g.get_component<T>();
        return found == nullptr;
    });
    return found;
}

/// The first object of the active scene named `name`, at any depth, or null.
[[nodiscard]] GameObject* find_named(Engine& engine, std::string_view name);

/// The active scene's name read as a level number; nothing, after an error line, when it is not one.
[[nodiscard]] std::optional<int> level_number(Engine& engine);

/// True while `object` or one of its parents is being destroyed (a scene teardown hides objects too).
[[nodiscard]] bool being_destroyed(const GameObject& object);

}  // namespace skyramp::level
