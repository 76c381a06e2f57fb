/*
 * Describes the image, text, button and slider fields for reflection and turns pointer input into
 * button clicks and slider values. A button fires only when its press ends inside it, and click
 * checks its state again at that moment. A slider drag maps the pointer through the canvas into
 * the slider's own frame, then passes through set_value, which limits the value and notifies
 * listeners.
 */
#include "platform/ui/ui_elements.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/reflection.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace skyramp {

void Image::describe(Describer<Image>& d) {
    d.field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("fillAmount", &Image::fillAmount)
        .field("fillMethod", &Image::fillMethod)
        .field("cornerRadius", &Image::cornerRadius)
        .field("raycastTarget", &Image::raycastTarget);
}

void Text::describe(Describer<Text>& d) {
    d.field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .field("bold", &Text::bold)
        .field("alignment", &Text::alignment)
        .field("raycastTarget", &Text::raycastTarget);
}

void Button::describe(Describer<Button>& d) {
    d.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

bool Button::click() {
    if (!game_object().shown() || !enabled() || !interactable) return false;
    onClick.invoke();
    return true;
}

void Button::on_pointer_up(const PointerEvent&, bool inside) {
    // The pressed state is cleared before onClick runs, so a handler already sees the button as
    // released.
    const bool was_pressed = std::exchange(pressed_, false);
    if (was_pressed && inside) click();
}

void Slider::describe(Describer<Slider>& d) {
    d.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("interactable", &Slider::interactable)
        .field("onValueChanged", &Slider::onValueChanged);
}

void Slider::set_value(float v) {
    // Sorting the ends first lets minValue exceed maxValue, because std::clamp requires its lower
    // bound not to be above the upper.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    // Setting the same value again raises no event; otherwise the value is stored first, so a
    // listener reads the new one.
    if (v == value) return;
    value = v;
    onValueChanged.invoke();
}

float Slider::normalized() const {
    return maxValue == minValue ? 0 : (value - minValue) / (maxValue - minValue);
}

void Slider::drag_to(const PointerEvent& e) {
    auto* rect = game_object().get_component<RectTransform>();
    const Canvas* canvas = nullptr;
    // The search starts at the slider's own object and stops at the nearest canvas.
    for (const GameObject* g = &game_object(); g && !canvas; g = g->parent())
        canvas = g->get_component<Canvas>();
    if (!interactable || !rect || !canvas) return;
    const Rect r = rect->rect();
    const Vec2 local = rect->to_local(canvas->screen_to_canvas(e.position));
    // Measured in the unrotated, unscaled frame, so a turned slider still follows its own length;
    // beyond either end the fraction stays at 0 or 1.
    const float t = r.size.x > 0 ? std::clamp((local.x - r.min.x) / r.size.x, 0.0f, 1.0f) : 0;
    // A point 50 units into a 200-wide slider gives t = 0.25: 2.5 for a range of 0 to 10, or 7.5
    // for 10 to 0.
    set_value(minValue + (maxValue - minValue) * t);
}

}  // namespace skyramp
