/*
 * Draws a smaller or larger picture over the whole window with one triangle, picking the texture
 * filter from the two sizes.
 */
#include "platform/backends/sdl_gl/picture_copy.h"

#include "platform/backends/sdl_gl/shaders.h"

namespace skyramp::gl {

bool copies_unfiltered(glm::ivec2 picture, glm::ivec2 window) {
    if (picture.x <= 0 || picture.y <= 0) return false;
    // 640x360 into 1920x1080 divides evenly, by 3 both ways, so it stays sharp. Into 1920x720 it
    // gives 3 and 2, and is filtered.
    return window % picture == glm::ivec2(0) && window.x / picture.x == window.y / picture.y;
}

PictureCopy::~PictureCopy() {
    if (empty_vertex_array_) DeleteVertexArrays(1, &empty_vertex_array_);
}

bool PictureCopy::init(Dialect dialect) {
    if (!program_.build("picture copy", dialect, shaders::copy_vertex, shaders::copy_fragment)) return false;
    GenVertexArrays(1, &empty_vertex_array_);
    return true;
}

void PictureCopy::draw(const Texture& picture, glm::ivec2 picture_size, glm::ivec2 window) {
    if (!program_.ready()) return;
    const GLint filter = copies_unfiltered(picture_size, window) ? GL_NEAREST : GL_LINEAR;
    BindTexture(GL_TEXTURE_2D, picture.id());
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    Viewport(0, 0, window.x, window.y);
    Disable(GL_DEPTH_TEST);
    Disable(GL_BLEND);
    Disable(GL_CULL_FACE);
    Disable(GL_SCISSOR_TEST);
    DepthMask(GL_FALSE);
    program_.use();
    program_.set("u_picture", 0);
    // Core profiles refuse to draw without a bound vertex array, even one with no attributes.
    BindVertexArray(empty_vertex_array_);
    DrawArrays(GL_TRIANGLES, 0, 3);
    BindVertexArray(0);
    // A mask left off would also stop later depth clears.
    DepthMask(GL_TRUE);
}

}  // namespace skyramp::gl
