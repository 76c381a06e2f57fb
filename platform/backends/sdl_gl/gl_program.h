#pragma once
// A linked shader program and the few GL object wrappers the passes share.

#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

#include "platform/backends/sdl_gl/gl_api.h"

namespace skyramp::gl {

/// Shaders are written once in the common part of GLSL 330 core and GLSL ES 300; this picks the
/// first lines for the context in use.
enum class Dialect { desktop, es };

class Program {
public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    /// Compiles and links; on failure logs the compiler's message under `name` and returns false.
    bool build(std::string_view name, Dialect dialect, std::string_view vertex, std::string_view fragment);
    [[nodiscard]] bool ready() const { return id_ != 0; }
    void use() const { UseProgram(id_); }

    /// Uniform setters by name; names the shader lacks (or optimised away) are ignored.
    void set(const char* name, int value);
    void set(const char* name, float value);
    void set(const char* name, glm::vec2 value);
    void set(const char* name, glm::vec3 value);
    void set(const char* name, glm::vec4 value);
    void set(const char* name, const glm::mat3& value);
    void set(const char* name, const glm::mat4& value);

private:
    GLint location(const char* name);
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

/// Owns one GL texture name.
class Texture {
public:
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    Texture(Texture&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    Texture& operator=(Texture&& other) noexcept;
    ~Texture();

    /// Creates (or recreates) storage; `pixels` may be null. Linear filtering, edges clamped.
    void create(int width, int height, GLint internal_format, GLenum format, GLenum type, const void* pixels);
    [[nodiscard]] GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

/// A framebuffer with a colour and/or depth texture of one size.
class RenderTarget {
public:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    ~RenderTarget();

    /// Makes the target `size` big, rebuilding only when the size changes; false (logged) if incomplete.
    bool ensure(glm::ivec2 size, bool colour, bool depth);
    void bind() const;
    [[nodiscard]] glm::ivec2 size() const { return size_; }
    [[nodiscard]] GLuint framebuffer() const { return framebuffer_; }
    [[nodiscard]] const Texture& colour() const { return colour_; }
    [[nodiscard]] const Texture& depth() const { return depth_; }

private:
    GLuint framebuffer_ = 0;
    Texture colour_, depth_;
    glm::ivec2 size_{0, 0};
    bool broken_ = false;
};

}  // namespace skyramp::gl
