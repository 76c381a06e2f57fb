#pragma once
// A small stunt course with a car, a minimap and driving controls: the reference picture for the
// render demo, the render benchmark and the window test.

#include <glm/glm.hpp>

#include "platform/render/mesh.h"
#include "platform/render/render_frame.h"

namespace skyramp::render {

class SampleScene {
public:
    SampleScene();

    [[nodiscard]] const MeshLibrary& meshes() const { return meshes_; }
    /// The frame at `seconds` into the drive, with its 2D layer laid out for a `window` of pixels.
    [[nodiscard]] RenderFrame frame(float seconds, glm::ivec2 window) const;

    /// Layer bit of items only the minimap shows.
    static constexpr uint32_t map_layer = 2;

private:
    DrawItem& add(MeshId mesh, const glm::mat4& model, glm::vec4 colour, Pattern pattern = Pattern::none,
                  float pattern_size = 2);
    void build_course();
    void build_scenery();
    void add_car(RenderFrame& frame, glm::vec3 position) const;

    MeshLibrary meshes_;
    MeshId box_, cylinder_, sphere_;
    std::vector<DrawItem> scenery_;
};

}  // namespace skyramp::render
