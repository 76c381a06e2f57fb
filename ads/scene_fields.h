#pragma once
// Reads the screens of other game folders through their registered descriptions, so that the ad code
// needs neither their headers nor their libraries (they link against this one).

#include <string_view>
#include <vector>

namespace skyramp {

class Component;
class Engine;
class GameObject;
class Text;

/// The first component registered as `type_name` on a shown object of the loaded scenes, or null.
[[nodiscard]] Component* find_component_named(Engine& engine, std::string_view type_name);
/// Every object that field `field` of `component` refers to (one for a reference, each of a list).
[[nodiscard]] std::vector<GameObject*> referenced_objects(const Component& component, std::string_view field);
/// The object that field `field` refers to, or null.
[[nodiscard]] GameObject* referenced_object(const Component& component, std::string_view field);
/// The text element on the object that field `field` refers to, or null.
[[nodiscard]] Text* referenced_text(const Component& component, std::string_view field);

}  // namespace skyramp
