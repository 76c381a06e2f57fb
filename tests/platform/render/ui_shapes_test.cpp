/*
 * Checks the geometry behind UI images without opening a window. Fills are compared as polygon
 * areas and corners in a unit square, built-in shapes as signed distances and as rasterised 8-bit
 * masks. The helpers boil a list of polygons or a mask down to one number or a yes or no, which
 * the tests hold against values worked out by hand. Coordinates run from 0 to 1 with y growing
 * downward, and that decides what top, bottom and clockwise mean here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include <glm/gtc/constants.hpp>

#include "platform/backends/sdl_gl/ui_shapes.h"

namespace skyramp::gl::ui {
namespace {

using render::UiFill;

// Adds absolute areas, because the sign of signed_area depends on the winding and pieces wound
// opposite ways would cancel out.
float area(const std::vector<Polygon>& pieces) {
    return std::accumulate(pieces.begin(), pieces.end(), 0.0f,
                           [](float sum, const Polygon& p) { return sum + std::abs(signed_area(p)); });
}

// An empty list passes. Looking at corners is enough for the half-plane bounds used here, since a
// polygon lies within the hull of its corners.
bool all_corners(const std::vector<Polygon>& pieces, auto&& test) {
    for (const Polygon& p : pieces) {
        for (glm::vec2 c : p) {
            if (!test(c)) return false;
        }
    }
    return true;
}

// Straight fills show `amount` of the image; none shows it all.
TEST(FillRegion, ShowsTheFilledShareOfTheImage) {
    for (const UiFill fill : {UiFill::none, UiFill::horizontal, UiFill::vertical}) {
        for (const float amount : {0.0f, 0.1f, 0.3f, 0.5f, 0.99f, 1.0f}) {
            const float expected = fill == UiFill::none ? 1.0f : amount;
            EXPECT_NEAR(area(fill_region(fill, amount)), expected, 1e-5f)
                << "fill " << static_cast<int>(fill) << " amount " << amount;
        }
    }
    // A fill of negative width would still have a positive absolute area, so the list itself must
    // be empty.
    EXPECT_TRUE(fill_region(UiFill::horizontal, -0.5f).empty());
}

// A radial fill sweeps an angle, like a clock hand: each eighth of a turn covers an eighth of the
// square, and the pieces must neither overlap nor leave gaps.
TEST(FillRegion, RadialFillSweepsItsAngleClockwiseFromTwelve) {
    // Area equals amount just at multiples of an eighth: 0.125 is the triangle from centre to top
    // middle to top-right corner, 0.5 * 0.5 / 2. Other amounts are checked by angle below.
    for (const float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f}) {
        EXPECT_NEAR(area(fill_region(UiFill::radial, amount)), amount, 1e-5f) << amount;
    }
    EXPECT_NEAR(area(fill_region(UiFill::radial, 1.7f)), 1, 1e-5f) << "amounts clamp to 1";
    for (const float amount : {0.1f, 0.3f, 0.62f, 0.9f}) {
        float widest = 0;
        for (const Polygon& piece : fill_region(UiFill::radial, amount)) {
            for (glm::vec2 c : piece) {
                if (glm::length(c - glm::vec2(0.5f)) < 1e-4f) continue;
                // Turn of the corner clockwise from 12 o'clock on screen (y down), 0..1.
                float turn = std::atan2(c.x - 0.5f, 0.5f - c.y) / glm::two_pi<float>();
                // atan2 gives -0.5 to 0.5 of a turn, so 9 o'clock comes out as -0.25 and becomes
                // 0.75. The margin keeps a corner at 12 o'clock that rounding put just below 0
                // from turning into almost 1 and winning the maximum.
                if (turn < -1e-5f) turn += 1;
                widest = std::max(widest, turn);
            }
        }
        EXPECT_NEAR(widest, amount, 1e-4f);
    }
}

TEST(FillRegion, GrowsFromItsStartingEdge) {
    const float a = 0.25f;
    EXPECT_TRUE(
        all_corners(fill_region(UiFill::horizontal, a), [&](glm::vec2 c) { return c.x <= a + 1e-6f; }));
    EXPECT_TRUE(all_corners(fill_region(UiFill::vertical, a), [&](glm::vec2 c) {
        return c.y >= 1 - a - 1e-6f;
    })) << "vertical fills rise from the bottom (y grows downward)";
    EXPECT_TRUE(all_corners(fill_region(UiFill::radial, a), [](glm::vec2 c) {
        return c.x >= 0.5f - 1e-6f && c.y <= 0.5f + 1e-6f;
    })) << "a quarter turn clockwise from 12 o'clock is the top-right quarter";
}

TEST(ClipConvex, CutsToTheOverlapOrNothing) {
    const Polygon square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Polygon shifted{{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}};
    EXPECT_NEAR(std::abs(signed_area(clip_convex(square, shifted))), 0.25f, 1e-6f);
    Polygon reversed(shifted.rbegin(), shifted.rend());
    EXPECT_NEAR(std::abs(signed_area(clip_convex(square, reversed))), 0.25f, 1e-6f) << "either winding clips";
    const Polygon far_away{{3, 3}, {4, 3}, {4, 4}};
    EXPECT_TRUE(clip_convex(square, far_away).empty());
}

float coverage(const std::vector<uint8_t>& mask) {
    return std::accumulate(mask.begin(), mask.end(), 0.0f) / 255.0f / static_cast<float>(mask.size());
}

TEST(BuiltinShapes, MasksCoverTheShapesArea) {
    const int size = 128;
    // Radius 0.5 gives pi / 4, about 0.785. The ring loses a hole of radius 0.36, which leaves
    // about 0.378.
    EXPECT_NEAR(coverage(rasterise_builtin("circle", size)), glm::pi<float>() / 4, 0.005f);
    EXPECT_NEAR(coverage(rasterise_builtin("ring", size)), glm::pi<float>() * (0.25f - 0.36f * 0.36f),
                0.005f);
    EXPECT_NEAR(coverage(rasterise_builtin("triangle", size)), 0.5f, 0.005f);
    // Ten triangles from the centre, each between a point (radius 0.5) and an inner corner (0.225).
    EXPECT_NEAR(coverage(rasterise_builtin("star", size)), 5 * 0.5f * 0.225f * std::sin(glm::pi<float>() / 5),
                0.005f);
    EXPECT_TRUE(rasterise_builtin("no such shape", size).empty());
    for (std::string_view name : builtin_shapes) EXPECT_EQ(rasterise_builtin(name, size).size(), 128u * 128u);
}

TEST(BuiltinShapes, ArrowPointsRightAndTriangleUp) {
    // The result is dereferenced unchecked, so pass built-in names only. A distance below 0 is
    // inside.
    const auto covered = [](std::string_view name, glm::vec2 p) { return *builtin_distance(name, p) < 0; };
    EXPECT_TRUE(covered("arrow", {0.95f, 0.5f}));
    EXPECT_TRUE(covered("arrow", {0.05f, 0.5f}));
    EXPECT_FALSE(covered("arrow", {0.05f, 0.1f}));
    EXPECT_FALSE(covered("arrow", {0.95f, 0.1f}));
    EXPECT_TRUE(covered("triangle", {0.5f, 0.05f}));
    EXPECT_FALSE(covered("triangle", {0.05f, 0.05f}));
    EXPECT_TRUE(covered("triangle", {0.05f, 0.95f}));
}

// A shape is drawn from the smallest mask at least its size on screen, so no mask is shrunk to less than
// half; past the largest, the largest is stretched.
TEST(BuiltinShapes, MaskSizeFollowsTheSizeOnScreen) {
    const struct {
        float pixels;
        int mask;
    } cases[] = {{0, 16},    {1, 16},    {16, 16},   {16.5f, 32}, {40, 64},
                 {128, 128}, {129, 256}, {511, 512}, {2000, 512}};
    // mask_level_for returns an index into builtin_mask_sizes, not a size in pixels.
    for (const auto& c : cases) EXPECT_EQ(builtin_mask_sizes[mask_level_for(c.pixels)], c.mask) << c.pixels;
}

// Five points, one straight up, with notches between them; the outline's box sits in the middle.
TEST(BuiltinShapes, StarHasFivePointsOneUpAndNotchesBetween) {
    const auto covered = [](glm::vec2 p) { return *builtin_distance("star", p) < 0; };
    // The star reaches 0.5 above its centre but only 0.5 * cos 36° = 0.4045 below it. Centring
    // that height of 0.9045 leaves 0.0477 on top, so the centre is at 0.5477.
    const glm::vec2 centre(0.5f, 0.5477f);
    for (int point = 0; point < 5; ++point) {
        SCOPED_TRACE(point);
        const auto towards = [&](float turn, float radius) {
            const float a = glm::two_pi<float>() * turn;
            return centre + radius * glm::vec2(std::sin(a), -std::cos(a));
        };
        EXPECT_TRUE(covered(towards(point / 5.0f, 0.47f)));
        EXPECT_FALSE(covered(towards(point / 5.0f, 0.52f)));
        EXPECT_TRUE(covered(towards((point + 0.5f) / 5.0f, 0.2f)));
        EXPECT_FALSE(covered(towards((point + 0.5f) / 5.0f, 0.3f)));
    }
    EXPECT_TRUE(covered(centre));
    const int size = 200;
    const std::vector<uint8_t> mask = rasterise_builtin("star", size);
    // If no row were covered, both sides of the first check would be 200 and agree; the bound of
    // 12 is what catches that.
    int first = size, last = -1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (mask[static_cast<size_t>(y) * size + x] > 127)
                first = std::min(first, y), last = std::max(last, y);
    EXPECT_NEAR(first, size - 1 - last, 1) << "as much room above the star as below it";
    // A margin of 0.0477 is about 9.5 of 200 rows.
    EXPECT_LT(first, 12);
}

}  // namespace
}  // namespace skyramp::gl::ui
