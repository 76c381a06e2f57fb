/*
 * Decides whether a mesh may be in view: a sphere is fitted round its vertices, moved into the
 * world by the model matrix, then held against the six planes taken from the view-projection
 * matrix.
 */
#include "platform/render/culling.h"

#include <algorithm>
#include <cmath>

namespace skyramp::render {

Sphere bounding_sphere(const Mesh& mesh) {
    // An empty mesh ends up with radius 0 at the origin.
    const auto [lo, hi] = mesh.bounds();
    Sphere s{(lo + hi) * 0.5f, 0};
    for (const auto& p : mesh.positions) s.radius = std::max(s.radius, glm::length(p - s.centre));
    return s;
}

Sphere transformed(const Sphere& sphere, const glm::mat4& model) {
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
    return {glm::vec3(model * glm::vec4(sphere.centre, 1)), sphere.radius * scale};
}

Frustum::Frustum(const glm::mat4& view_projection) {
    // Each clip plane is a sum or difference of the matrix's fourth row and one other row.
    const glm::mat4 m = glm::transpose(view_projection);
    for (int axis = 0; axis < 3; ++axis) {
        planes_[axis * 2] = m[3] + m[axis];
        planes_[axis * 2 + 1] = m[3] - m[axis];
    }
    // Unit normals turn the plane sum into a true distance, comparable with a radius.
    for (auto& p : planes_) p /= glm::length(glm::vec3(p));
}

bool Frustum::intersects(const Sphere& sphere) const {
    return std::all_of(planes_.begin(), planes_.end(), [&](const glm::vec4& p) {
        // A centre 2 outside a plane with radius 3 still passes: -2 >= -3.
        return glm::dot(glm::vec3(p), sphere.centre) + p.w >= -sphere.radius;
    });
}

}  // namespace skyramp::render
