/*
 * Flattens the shown canvases into one back-to-front list and picks from it what a pointer press
 * reaches. Drawing and hit testing share that list, so what is drawn on top is also tried first.
 * Each call builds it anew with raw pointers, so it must not outlive the objects it names.
 */
#include "platform/ui/ui_tree.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

namespace {

void collect(GameObject& g, const Canvas& canvas, std::vector<ScreenElement>& out) {
    if (!g.shown()) return;
    // A parent goes in before its children, so they cover it; an object without a rect still
    // passes its children on.
    if (auto* rect = g.get_component<RectTransform>()) out.push_back({&g, rect, &canvas});
    for (auto& child : g.children()) {
        // A nested canvas starts a layer of its own.
        if (child->get_component<Canvas>()) continue;
        collect(*child, canvas, out);
    }
}

// Alpha is not tested, so a fully transparent image still catches presses.
bool catches_pointer(const GameObject& g) {
    const auto* image = g.get_component<Image>();
    const auto* text = g.get_component<Text>();
    return (image && image->enabled() && image->raycastTarget) ||
           (text && text->enabled() && text->raycastTarget);
}

Component* pointer_target_of(GameObject& g) {
    for (GameObject* at = &g; at; at = at->parent()) {
        for (auto& c : at->components())
            if (dynamic_cast<PointerTarget*>(c.get()) && c->active_and_enabled()) return c.get();
        // Checked after the components, so a target on the canvas object itself is still found.
        if (at->get_component<Canvas>()) break;
    }
    return nullptr;
}

}  // namespace

std::vector<ScreenElement> screen_elements(Engine& engine) {
    std::vector<Canvas*> canvases = engine.find_components<Canvas>();
    // Stable, so canvases with equal sortOrder keep the order they were found in.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<ScreenElement> out;
    for (Canvas* c : canvases) collect(c->game_object(), *c, out);
    return out;
}

Component* hit_test(Engine& engine, Vec2 screen) {
    const auto elements = screen_elements(engine);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!catches_pointer(*it->object)) continue;
        if (!it->rect->contains(it->canvas->screen_to_canvas(screen))) continue;
        // Returned even when null: an image with no target above it blocks whatever lies behind.
        return pointer_target_of(*it->object);
    }
    return nullptr;
}

}  // namespace skyramp
