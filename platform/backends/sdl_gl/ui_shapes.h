#pragma once
// Geometry of the 2D layer's images, in the image's unit square (x right, y down, both 0..1):
// the built-in shapes as coverage masks, and fill amounts as convex polygons that cut any image.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_frame.h"

namespace skyramp::gl::ui {

using Polygon = std::vector<glm::vec2>;  ///< convex, corners in order (either way round)

inline constexpr std::array<std::string_view, 5> builtin_shapes{"circle", "ring", "arrow", "triangle",
                                                                "star"};

/// Sizes each built-in shape's mask is kept at, smallest first: drawing from one no more than twice the
/// size on screen keeps its edges smooth without mipmaps, which the shared atlas cannot have.
inline constexpr std::array<int, 6> builtin_mask_sizes{16, 32, 64, 128, 256, 512};
/// Index in builtin_mask_sizes of the mask to draw a shape `pixels` across on screen from.
[[nodiscard]] size_t mask_level_for(float pixels);

/// Signed distance from `p` to a built-in shape's edge, negative inside; nullopt for other names.
[[nodiscard]] std::optional<float> builtin_distance(std::string_view name, glm::vec2 p);
/// A `size` x `size` coverage mask of a built-in shape, rows from the top, edges smoothed over one
/// pixel; empty for other names.
[[nodiscard]] std::vector<uint8_t> rasterise_builtin(std::string_view name, int size);

/// The convex pieces of the unit square a fill leaves showing; `amount` is clamped to 0..1 and only
/// counts for fills other than none.
[[nodiscard]] std::vector<Polygon> fill_region(render::UiFill fill, float amount);
/// The part of `subject` inside the convex polygon `clip` (Sutherland-Hodgman); empty when disjoint.
[[nodiscard]] Polygon clip_convex(const Polygon& subject, const Polygon& clip);
/// Signed area: positive when the corners run clockwise on screen (y down).
[[nodiscard]] float signed_area(const Polygon& polygon);

}  // namespace skyramp::gl::ui
