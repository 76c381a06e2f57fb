#pragma once
// The screen elements the game draws and touches: images, texts, buttons, sliders.

#include <string>

#include "platform/core/bindable_event.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"

namespace skyramp {

struct PointerEvent;

/// A component that takes pointer presses aimed at its element (buttons, pedals, the steering wheel).
class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    virtual void on_pointer_down(const PointerEvent&) {}
    virtual void on_pointer_drag(const PointerEvent&) {}
    /// `inside`: the pointer was released over the element it pressed.
    virtual void on_pointer_up(const PointerEvent&, bool /*inside*/) {}
};

enum class FillMethod { none, horizontal, vertical, radial };

class Image : public Component {
public:
    Color color{1, 1, 1, 1};
    std::string sprite;  ///< picture name; empty draws a plain rectangle
    float fillAmount = 1;
    int fillMethod = 0;  ///< FillMethod as an int in scene data
    float cornerRadius = 0;
    bool raycastTarget = true;  ///< whether it catches pointers (and so blocks what is below)

    static void describe(Describer<Image>& d);
    /// Alpha of the colour, 0..1.
    [[nodiscard]] float alpha() const { return color.a; }
    void set_alpha(float a) { color.a = a; }
    void set_color(Color c) { color = c; }
};

enum class TextAlign { left, center, right };

class Text : public Component {
public:
    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 32;
    bool bold = false;
    int alignment = 1;  ///< TextAlign as an int in scene data
    bool raycastTarget = false;

    static void describe(Describer<Text>& d);
};

class Button : public Component, public PointerTarget {
public:
    bool interactable = true;
    CustomEvents onClick;

    static void describe(Describer<Button>& d);
    /// Fires onClick when the button is shown and interactable; returns whether it did.
    bool click();
    [[nodiscard]] bool pressed() const { return pressed_; }

    void on_pointer_down(const PointerEvent&) override { pressed_ = interactable; }
    void on_pointer_up(const PointerEvent&, bool inside) override;

private:
    bool pressed_ = false;
};

class Slider : public Component, public PointerTarget {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool interactable = true;
    CustomEvents onValueChanged;

    static void describe(Describer<Slider>& d);
    void set_value(float v);
    [[nodiscard]] float normalized() const;

    void on_pointer_down(const PointerEvent& e) override { drag_to(e); }
    void on_pointer_drag(const PointerEvent& e) override { drag_to(e); }

private:
    void drag_to(const PointerEvent& e);
};

}  // namespace skyramp
