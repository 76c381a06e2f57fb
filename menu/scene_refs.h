#pragma once
// Small null-safe steps on the references that scene data hands the menus; a reference the scene leaves
// empty is skipped.

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

inline void set_shown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* g = object.get()) g->set_active(shown);
}

inline void set_text(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

/// The Button on `object`, or null.
inline Button* button_of(const GameObject* object) {
    return object ? object->get_component<Button>() : nullptr;
}

inline void set_clickable(const GameObject* object, bool clickable) {
    if (Button* b = button_of(object)) b->interactable = clickable;
}

/// Child `index` of `object`, or null.
inline GameObject* child_at(const GameObject* object, size_t index) {
    if (!object || index >= object->children().size()) return nullptr;
    return object->children()[index].get();
}

inline void set_child_shown(const GameObject* object, size_t index, bool shown) {
    if (GameObject* child = child_at(object, index)) child->set_active(shown);
}

}  // namespace skyramp
