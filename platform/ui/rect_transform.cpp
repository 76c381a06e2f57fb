/*
 * Computes where an element lies from its parent's rectangle, and maps points between the canvas
 * and the element's own frame. Rectangles are resolved upwards by recursion until a canvas
 * supplies its size, and nothing is cached, so a changed anchor or parent shows in the next call.
 * Scale and rotation stay out of the rectangles; only the point mappings apply them, and hit tests
 * and corners build on those mappings.
 */
#include "platform/ui/rect_transform.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/ui/canvas.h"

namespace skyramp {

void RectTransform::describe(Describer<RectTransform>& d) {
    d.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("pivot", &RectTransform::pivot);
}

// Looks at the direct parent only; a null result ends the recursion in from_local and to_local.
const RectTransform* RectTransform::parent_element() const {
    const GameObject* p = game_object().parent();
    return p ? p->get_component<RectTransform>() : nullptr;
}

Rect RectTransform::parent_rect() const {
    if (const RectTransform* p = parent_element()) return p->rect();
    for (const GameObject* g = game_object().parent(); g; g = g->parent())
        if (const Canvas* c = g->get_component<Canvas>()) return {{0, 0}, c->size()};
    // Without a canvas above, anchors have no area to spread over, so the element's size is its
    // sizeDelta alone.
    return {{0, 0}, {0, 0}};
}

Rect RectTransform::rect() const {
    if (const Canvas* c = game_object().get_component<Canvas>()) return {{0, 0}, c->size()};
    const Rect parent = parent_rect();
    const Vec2 lo = parent.min + parent.size * anchorMin;
    const Vec2 hi = parent.min + parent.size * anchorMax;
    // sizeDelta is added to the anchor span: in a 1600-wide parent, anchors 0 and 1 with a delta
    // of -20 give 1580, while equal anchors give the delta itself.
    const Vec2 size = (hi - lo) + sizeDelta;
    const Vec2 pivot_at = glm::mix(lo, hi, pivot) + anchoredPosition;
    return {pivot_at - size * pivot, size};
}

namespace {
float z_rotation_radians(const Transform& t) {
    return glm::radians(t.local_euler().z);
}
Vec2 rotate(Vec2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}
}  // namespace

Vec2 RectTransform::pivot_position() const {
    const Rect r = rect();
    return from_local(r.min + r.size * pivot);
}

// Scales about the pivot, then rotates, then lets the parent do the same, since this rectangle is
// expressed in the parent's untransformed frame. A point 50 right of the pivot, at scale 2 and 90
// degrees, ends 100 above it.
Vec2 RectTransform::from_local(Vec2 p) const {
    if (game_object().get_component<Canvas>()) return p;
    const Rect r = rect();
    const Vec2 pivot_at = r.min + r.size * pivot;
    const Transform& t = transform();
    const Vec2 q = pivot_at + rotate((p - pivot_at) * Vec2(t.local_scale), z_rotation_radians(t));
    const RectTransform* parent = parent_element();
    return parent ? parent->from_local(q) : q;
}

Vec2 RectTransform::to_local(Vec2 canvas_point) const {
    if (game_object().get_component<Canvas>()) return canvas_point;
    const RectTransform* parent = parent_element();
    // The inverse runs in the opposite order: the parents' transforms come off first, then this
    // element's rotation, then its scale.
    const Vec2 q = parent ? parent->to_local(canvas_point) : canvas_point;
    const Rect r = rect();
    const Vec2 pivot_at = r.min + r.size * pivot;
    const Transform& t = transform();
    const Vec2 scale(t.local_scale);
    // A zero scale has no inverse; the infinite point falls outside the rectangle, so contains
    // returns false.
    if (scale.x == 0 || scale.y == 0) return Vec2(INFINITY);
    return pivot_at + rotate(q - pivot_at, -z_rotation_radians(t)) / scale;
}

bool RectTransform::contains(Vec2 canvas_point) const {
    const Vec2 p = to_local(canvas_point);
    const Rect r = rect();
    return p.x >= r.min.x && p.y >= r.min.y && p.x <= r.max().x && p.y <= r.max().y;
}

void RectTransform::corners(Vec2 out[4]) const {
    const Rect r = rect();
    out[0] = from_local(r.min);
    out[1] = from_local({r.max().x, r.min.y});
    out[2] = from_local(r.max());
    out[3] = from_local({r.min.x, r.max().y});
}

}  // namespace skyramp
