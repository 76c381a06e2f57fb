/*
 * Finds components by registered type name and follows their fields by name. The single-object and
 * text lookups rest on referenced_objects, which runs the field's own writer with a collecting
 * visitor. An unknown type or field name gives null or an empty list and logs nothing.
 */
#include "ads/scene_fields.h"

#include "platform/engine.h"
#include "platform/reflection.h"
#include "platform/ui_elements.h"

namespace skyramp {

Component* find_component_named(Engine& engine, std::string_view type_name) {
    for (Component* c : engine.find_components<Component>())
        if (c->type() && c->type()->name == type_name) return c;
    return nullptr;
}

std::vector<GameObject*> referenced_objects(const Component& component, std::string_view field) {
    const FieldInfo* info = component.type() ? component.type()->field(field) : nullptr;
    if (!info) return {};
    // Writing the field visits each reference it holds; the visitor keeps the objects instead of ids.
    std::vector<GameObject*> found;
    // The visitor's null JSON only satisfies the writer, whose output is thrown away.
    WriteContext visit{[&found](const GameObject* g) {
        found.push_back(const_cast<GameObject*>(g));
        return nlohmann::json();
    }};
    (void)info->write(component, visit);
    return found;
}

GameObject* referenced_object(const Component& component, std::string_view field) {
    const auto found = referenced_objects(component, field);
    // For a list field this is the first object visited.
    return found.empty() ? nullptr : found.front();
}

Text* referenced_text(const Component& component, std::string_view field) {
    GameObject* g = referenced_object(component, field);
    return g ? g->get_component<Text>() : nullptr;
}

}  // namespace skyramp
