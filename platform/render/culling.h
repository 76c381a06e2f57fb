#pragma once
// Bounding spheres and view frustums, to skip what a camera cannot see.

#include <array>

#include <glm/glm.hpp>

#include "platform/render/mesh.h"

namespace skyramp::render {

struct Sphere {
    glm::vec3 centre{0, 0, 0};
    float radius = 0;
};

/// A sphere around every position of the mesh (centred on its bounding box).
[[nodiscard]] Sphere bounding_sphere(const Mesh& mesh);
/// The sphere moved by `model`, grown by its largest axis scale so it still holds the mesh.
[[nodiscard]] Sphere transformed(const Sphere& sphere, const glm::mat4& model);

class Frustum {
public:
    /// The volume a view-projection matrix (OpenGL clip space) shows.
    explicit Frustum(const glm::mat4& view_projection);
    /// False only when the sphere lies wholly outside one of the six planes.
    [[nodiscard]] bool intersects(const Sphere& sphere) const;

private:
    std::array<glm::vec4, 6> planes_;  // xyz inward unit normal, w offset
};

}  // namespace skyramp::render
