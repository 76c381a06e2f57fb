#pragma once
// Layout of a screen element within its parent's rectangle: anchors, anchored position, size, pivot.
// Units are canvas units (the canvas's reference resolution), y up, origin at the bottom left.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"

namespace skyramp {

/// A rectangle in canvas units.
struct Rect {
    Vec2 min{0, 0};
    Vec2 size{0, 0};
    [[nodiscard]] Vec2 max() const { return min + size; }
    [[nodiscard]] Vec2 center() const { return min + size * 0.5f; }
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    static void describe(Describer<RectTransform>& d);

    /// The rectangle before this element's scale and rotation, in canvas units.
    [[nodiscard]] Rect rect() const;
    /// Canvas-space point to this element's unscaled, unrotated frame (inverse of scale and rotation
    /// about the pivot, through all parents).
    [[nodiscard]] Vec2 to_local(Vec2 canvas_point) const;
    /// Whether a canvas-space point falls inside the element as drawn.
    [[nodiscard]] bool contains(Vec2 canvas_point) const;
    /// The four corners as drawn (scale and rotation applied), canvas units, counter-clockwise from min.
    void corners(Vec2 out[4]) const;
    /// World pivot position as drawn.
    [[nodiscard]] Vec2 pivot_position() const;

    /// The rectangle of the parent element, or of the canvas at the root.
    [[nodiscard]] Rect parent_rect() const;

private:
    [[nodiscard]] const RectTransform* parent_element() const;
    [[nodiscard]] Vec2 from_local(Vec2 local) const;
};

}  // namespace skyramp
