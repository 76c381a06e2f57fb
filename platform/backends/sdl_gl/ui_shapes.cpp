/*
 * Computes the geometry of 2D images in a unit square with y pointing down, for built-in shapes
 * and for partial fills. A shape is a signed distance, negative inside, which rasterise_builtin
 * samples at pixel centres and turns into coverage bytes; mask_level_for picks the stored size to
 * draw from. A fill is a list of polygons, the radial ones cut to the square by clip_convex. The
 * static outlines are built on first use and only read afterwards.
 */
#include "platform/backends/sdl_gl/ui_shapes.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace skyramp::gl::ui {

namespace {

const Polygon unit_square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Positive when b lies clockwise from a on screen: right (1,0) and down (0,1) give 1. The inside
// tests below rest on this sign.
float cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Direction of a clock hand `turn` (0..1) clockwise from 12 o'clock, on screen.
glm::vec2 clock_hand(float turn) {
    // With y down, the minus on the cosine puts turn 0 at the top (0,-1), and turn 0.25 points
    // right (1,0).
    const float a = glm::two_pi<float>() * turn;
    return {std::sin(a), -std::cos(a)};
}

// Distance outside a convex polygon: exact inside and along the edges, which is all smoothing needs.
float polygon_distance(const Polygon& polygon, glm::vec2 p) {
    // Makes the sign independent of the corner order, so inside is negative either way round.
    const float sense = signed_area(polygon) >= 0 ? 1.0f : -1.0f;
    float d = -1e9f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        // The largest distance past an edge line wins. Beyond a corner this is less than the true
        // distance, and a repeated corner would normalise a zero vector.
        d = std::max(d, -sense * cross(glm::normalize(b - a), p - a));
    }
    return d;
}

float segment_distance(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
    const glm::vec2 ab = b - a;
    // Clamping t keeps the nearest point on the segment rather than on its endless line. The two
    // ends must differ, or this divides by zero.
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab));
}

// Exact signed distance to any simple polygon: the nearest edge, negative inside by the even-odd rule.
float any_polygon_distance(const Polygon& polygon, glm::vec2 p) {
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const glm::vec2 a = polygon[i], b = polygon[j];
        d = std::min(d, segment_distance(a, b, p));
        // An edge counts only when its ends lie on opposite sides of p's height, so a horizontal
        // edge is skipped and b.y - a.y is never zero here.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x))
            inside = !inside;
    }
    return inside ? -d : d;
}

// A five-pointed star, one point up, its outline's box centred in the unit square.
Polygon star_outline() {
    constexpr float inner = 0.45f;  // inner corners' radius over the points' radius: a chubby game star
    const float top = 0.5f, bottom = 0.5f * std::cos(glm::pi<float>() / 5);
    // The points reach 0.5 up but only about 0.405 down, so the centre sits near 0.548, which
    // leaves a margin of about 0.048 above and below.
    const float centre_y = (1 + top - bottom) / 2;
    Polygon outline;
    for (int corner = 0; corner < 10; ++corner) {
        const float radius = corner % 2 == 0 ? 0.5f : 0.5f * inner;
        outline.push_back(glm::vec2(0.5f, centre_y) + radius * clock_hand(static_cast<float>(corner) / 10));
    }
    return outline;
}

}  // namespace

// Picks the smallest mask at least as large as the shape: 40 pixels gives the 64 mask, index 2.
// Above 512 the largest one is used and stretched.
size_t mask_level_for(float pixels) {
    for (size_t level = 0; level < builtin_mask_sizes.size(); ++level) {
        if (static_cast<float>(builtin_mask_sizes[level]) >= pixels) return level;
    }
    return builtin_mask_sizes.size() - 1;
}

std::optional<float> builtin_distance(std::string_view name, glm::vec2 p) {
    const float from_centre = glm::length(p - glm::vec2(0.5f));
    if (name == "circle") return from_centre - 0.5f;
    // The larger of two distances intersects them: inside the outer circle and outside the 0.36
    // hole. At 0.4 from the centre it is max(-0.1, -0.04) = -0.04.
    if (name == "ring") return std::max(from_centre - 0.5f, 0.36f - from_centre);
    if (name == "arrow") {
        static const Polygon head{{0.45f, 0.05f}, {1.0f, 0.5f}, {0.45f, 0.95f}};
        static const Polygon shaft{{0.0f, 0.32f}, {0.46f, 0.32f}, {0.46f, 0.68f}, {0.0f, 0.68f}};
        // The smaller distance joins the two parts. The shaft runs to 0.46 while the head starts
        // at 0.45, and this overlap keeps a soft seam from showing between them.
        return std::min(polygon_distance(head, p), polygon_distance(shaft, p));
    }
    if (name == "triangle") {
        static const Polygon triangle{{0.5f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        return polygon_distance(triangle, p);
    }
    if (name == "star") {
        static const Polygon star = star_outline();
        // The star is not convex, so polygon_distance would give wrong results for it.
        return any_polygon_distance(star, p);
    }
    return std::nullopt;
}

std::vector<uint8_t> rasterise_builtin(std::string_view name, int size) {
    if (size <= 0 || !builtin_distance(name, {0, 0})) return {};
    std::vector<uint8_t> mask(static_cast<size_t>(size) * size);
    const float pixel = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const glm::vec2 p((static_cast<float>(x) + 0.5f) * pixel, (static_cast<float>(y) + 0.5f) * pixel);
            // Dividing by the pixel width gives the distance in pixels: half a pixel inside is
            // full coverage, the edge itself is 0.5 (stored as 128), and half a pixel outside is
            // 0.
            const float coverage = std::clamp(0.5f - *builtin_distance(name, p) / pixel, 0.0f, 1.0f);
            mask[static_cast<size_t>(y) * size + x] = static_cast<uint8_t>(std::lround(coverage * 255));
        }
    }
    return mask;
}

float signed_area(const Polygon& polygon) {
    float twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) twice += cross(polygon[i], polygon[(i + 1) % polygon.size()]);
    return twice / 2;
}

Polygon clip_convex(const Polygon& subject, const Polygon& clip) {
    Polygon out = subject;
    const float orientation = signed_area(clip) >= 0 ? 1.0f : -1.0f;
    for (size_t e = 0; e < clip.size() && !out.empty(); ++e) {
        const glm::vec2 a = clip[e], b = clip[(e + 1) % clip.size()];
        const auto inside_by = [&](glm::vec2 p) { return orientation * cross(b - a, p - a); };
        Polygon in = std::move(out);
        out.clear();
        for (size_t i = 0; i < in.size(); ++i) {
            const glm::vec2 p = in[i], q = in[(i + 1) % in.size()];
            const float dp = inside_by(p), dq = inside_by(q);
            if (dp >= 0) out.push_back(p);
            // The signs differ here, so dp - dq is not zero. With dp 0.3 and dq -0.1 the crossing
            // lies 0.3 / 0.4 = 0.75 of the way from p to q.
            if ((dp >= 0) != (dq >= 0)) out.push_back(p + (q - p) * (dp / (dp - dq)));
        }
    }
    // Fewer than three corners enclose no area, as when the shapes only touch.
    return out.size() >= 3 ? out : Polygon{};
}

std::vector<Polygon> fill_region(render::UiFill fill, float amount) {
    if (fill == render::UiFill::none) return {unit_square};
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0) return {};
    if (fill == render::UiFill::horizontal) return {{{0, 0}, {amount, 0}, {amount, 1}, {0, 1}}};
    // Fills from the bottom up: 0.25 keeps y from 0.75 to 1.
    if (fill == render::UiFill::vertical) return {{{0, 1 - amount}, {1, 1 - amount}, {1, 1}, {0, 1}}};
    // Radial: quarter turns at most per piece, so each wedge triangle stays convex and reaches the corners.
    std::vector<Polygon> wedges;
    const glm::vec2 centre(0.5f);
    // An amount of 0.6 gives pieces 0 to 0.25, 0.25 to 0.5 and 0.5 to 0.6.
    for (float from = 0; from < amount; from += 0.25f) {
        const float to = std::min(from + 0.25f, amount);
        // Hands of length 2 put even a quarter wedge's far side about 1.41 from the centre, past
        // the square's corners at 0.71; the clip then trims the excess.
        Polygon piece = clip_convex(
            {centre, centre + 2.0f * clock_hand(from), centre + 2.0f * clock_hand(to)}, unit_square);
        if (!piece.empty()) wedges.push_back(std::move(piece));
    }
    return wedges;
}

}  // namespace skyramp::gl::ui
