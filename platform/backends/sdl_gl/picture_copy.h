#pragma once
// Scales the world's reduced picture into the window: one textured triangle over the whole screen. On a
// software rasteriser it costs about half a framebuffer blit, which goes through a generic path.

#include <glm/glm.hpp>

#include "platform/backends/sdl_gl/gl_program.h"

namespace skyramp::gl {

/// How texels become pixels: a whole multiple of the picture's size maps each texel to a square of
/// pixels and needs no filtering; any other scale is filtered.
[[nodiscard]] bool copies_unfiltered(glm::ivec2 picture, glm::ivec2 window);

class PictureCopy {
public:
    PictureCopy() = default;
    PictureCopy(const PictureCopy&) = delete;
    PictureCopy& operator=(const PictureCopy&) = delete;
    ~PictureCopy();

    /// Builds the shader; false (logged) when it fails, and then nothing is copied.
    bool init(Dialect dialect);
    /// Covers the bound framebuffer of `window` pixels with `picture`, `picture_size` texels.
    void draw(const Texture& picture, glm::ivec2 picture_size, glm::ivec2 window);

private:
    Program program_;
    GLuint empty_vertex_array_ = 0;
};

}  // namespace skyramp::gl
