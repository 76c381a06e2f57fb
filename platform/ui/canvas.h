#pragma once
// The root of a screen layer. Scales its reference resolution to the screen and orders layers.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"

namespace skyramp {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1600, 900};
    float matchWidthOrHeight = 0.5f;  ///< 0 follows the screen width, 1 its height
    int sortOrder = 0;                ///< higher layers draw above and take pointers first

    static void describe(Describer<Canvas>& d);

    /// Screen pixels per canvas unit for a screen of this size.
    [[nodiscard]] float scale_factor(int screen_width, int screen_height) const;
    /// The canvas's own rectangle in canvas units for the engine's current screen.
    [[nodiscard]] Vec2 size() const;
    /// A screen pixel point (origin top left) in canvas units (origin bottom left).
    [[nodiscard]] Vec2 screen_to_canvas(Vec2 screen) const;
};

}  // namespace skyramp
