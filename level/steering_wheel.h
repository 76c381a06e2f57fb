#pragma once
// The on-screen steering wheel: turned by dragging a pointer around its centre, springs back when let go.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class Canvas;

class SteeringWheel : public Component, public PointerTarget {
public:
    /// A pointer nearer the centre than this (canvas units) turns nothing: its angle is too jumpy there.
    static constexpr float dead_radius = 20;

    Ref<RectTransform> UI_Element;     ///< the wheel graphic that turns
    float maximumSteeringAngle = 200;  ///< degrees either way
    float wheelReleasedSpeed = 200;    ///< return speed when let go; times 10 in degrees per second

    static void describe(Describer<SteeringWheel>& d);

    /// The wheel's turn as -1 (full left) .. 1 (full right).
    [[nodiscard]] float GetClampedValue() const;

    void on_pointer_down(const PointerEvent& e) override;
    void on_pointer_drag(const PointerEvent& e) override;
    void on_pointer_up(const PointerEvent& e, bool inside) override;
    /// Springs back while let go and turns the graphic.
    void update() override;

private:
    [[nodiscard]] const Canvas* canvas() const;
    /// The pointer in canvas units, relative to the wheel centre.
    [[nodiscard]] Vec2 from_centre(const PointerEvent& e) const;
    void drag(const PointerEvent& e);
    void spring_back();

    float wheelAngle = 0;
    float wheelPrevAngle = 0;
    bool wheelBeingHeld = false;
};

}  // namespace skyramp
