/*
 * Derives one scale factor from the engine's current screen and divides by it both for the
 * canvas's own size and for converting screen points, so the two agree on what a canvas unit is.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace skyramp {

void Canvas::describe(Describer<Canvas>& d) {
    d.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortOrder", &Canvas::sortOrder);
}

float Canvas::scale_factor(int screen_width, int screen_height) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen_width <= 0 || screen_height <= 0)
        return 1;
    // Blend the two ratios in log space, so a screen twice as wide and half as tall keeps scale 1 at 0.5.
    const float w = std::log2(screen_width / referenceResolution.x);
    const float h = std::log2(screen_height / referenceResolution.y);
    // With the 1600x900 reference, a 3200x900 screen gives w = 1 and h = 0, so a match of 0.5
    // yields 2^0.5, about 1.41.
    return std::exp2(w + (h - w) * matchWidthOrHeight);
}

Vec2 Canvas::size() const {
    const Device& d = engine().device();
    const float f = scale_factor(d.screen_width, d.screen_height);
    return Vec2(d.screen_width, d.screen_height) / f;
}

Vec2 Canvas::screen_to_canvas(Vec2 screen) const {
    const Device& d = engine().device();
    const float f = scale_factor(d.screen_width, d.screen_height);
    // The flip is done in pixels, before the division, because screen_height is a pixel count.
    return Vec2(screen.x, d.screen_height - screen.y) / f;
}

}  // namespace skyramp
