/*
 * Wraps shader programs, 2D textures and framebuffers in objects that delete their GL names on
 * destruction, so the context must still be current then. Program::build compiles and links two
 * stages, after which the set overloads find uniforms by name through a cache that lasts until the
 * next successful build. GL sends uniforms to the program in use, so that must be this one before
 * set is called. RenderTarget::ensure makes its attachments with Texture::create, and must succeed
 * before bind is useful.
 */
#include "platform/backends/sdl_gl/gl_program.h"

#include <utility>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/store/log.h"

namespace skyramp::gl {

namespace {

// The version line has to come first in a shader, so the sources passed to build carry none. GLSL
// ES has no default precision for floats in fragment shaders or for shadow samplers, hence the
// extra lines.
std::string_view header(Dialect dialect) {
    if (dialect == Dialect::es) {
        return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp "
               "sampler2DShadow;\n";
    }
    return "#version 330 core\n";
}

std::string info_log(GLuint object, bool is_program) {
    GLint length = 0;
    (is_program ? GetProgramiv : GetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the closing zero in the length and reports 0 for no log; keeping at least one zero
    // byte makes that case an empty string.
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)), '\0');
    (is_program ? GetProgramInfoLog : GetShaderInfoLog)(object, length, nullptr, text.data());
    return text.data();
}

GLuint compile(std::string_view name, GLenum stage, std::string_view head, std::string_view body) {
    const GLuint shader = CreateShader(stage);
    const char* parts[] = {head.data(), body.data()};
    // Explicit lengths are passed because a string_view need not end in a zero.
    const GLint lengths[] = {static_cast<GLint>(head.size()), static_cast<GLint>(body.size())};
    ShaderSource(shader, 2, parts, lengths);
    CompileShader(shader);
    GLint ok = 0;
    GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log::error("shader " + std::string(name) + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + info_log(shader, false));
        DeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

Program::~Program() {
    if (id_) DeleteProgram(id_);
}

bool Program::build(std::string_view name, Dialect dialect, std::string_view vertex,
                    std::string_view fragment) {
    // Both stages are compiled before either result is checked, so one build reports the errors of
    // both.
    const GLuint vs = compile(name, GL_VERTEX_SHADER, header(dialect), vertex);
    const GLuint fs = compile(name, GL_FRAGMENT_SHADER, header(dialect), fragment);
    if (!vs || !fs) {
        if (vs) DeleteShader(vs);
        if (fs) DeleteShader(fs);
        return false;
    }
    const GLuint program = CreateProgram();
    AttachShader(program, vs);
    AttachShader(program, fs);
    LinkProgram(program);
    // An attached shader is only marked for deletion; GL frees it together with the program.
    DeleteShader(vs);
    DeleteShader(fs);
    GLint ok = 0;
    GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        log::error("shader " + std::string(name) + " does not link: " + info_log(program, true));
        DeleteProgram(program);
        return false;
    }
    // The old program goes only after the new one has linked, so a failed build leaves the
    // previous one usable. Cached locations belonged to the old program and must go with it.
    if (id_) DeleteProgram(id_);
    id_ = program;
    locations_.clear();
    return true;
}

GLint Program::location(const char* name) {
    const auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const GLint loc = GetUniformLocation(id_, name);
    // A name GL does not know is cached as -1, and GL silently ignores values set at -1.
    locations_.emplace(name, loc);
    return loc;
}

void Program::set(const char* name, int value) {
    Uniform1i(location(name), value);
}
void Program::set(const char* name, float value) {
    Uniform1f(location(name), value);
}
void Program::set(const char* name, glm::vec2 value) {
    Uniform2f(location(name), value.x, value.y);
}
void Program::set(const char* name, glm::vec3 value) {
    Uniform3f(location(name), value.x, value.y, value.z);
}
void Program::set(const char* name, glm::vec4 value) {
    Uniform4f(location(name), value.x, value.y, value.z, value.w);
}
void Program::set(const char* name, const glm::mat3& value) {
    // No transpose: glm stores matrices by column, as GL expects.
    UniformMatrix3fv(location(name), 1, GL_FALSE, glm::value_ptr(value));
}
void Program::set(const char* name, const glm::mat4& value) {
    UniformMatrix4fv(location(name), 1, GL_FALSE, glm::value_ptr(value));
}

// Swapping hands the old texture to the other object, whose destructor deletes it.
Texture& Texture::operator=(Texture&& other) noexcept {
    std::swap(id_, other.id_);
    return *this;
}

Texture::~Texture() {
    if (id_) DeleteTextures(1, &id_);
}

void Texture::create(int width, int height, GLint internal_format, GLenum format, GLenum type,
                     const void* pixels) {
    // Later calls reuse the name, so id() stays the same when the size changes.
    if (!id_) GenTextures(1, &id_);
    BindTexture(GL_TEXTURE_2D, id_);
    TexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, type, pixels);
    // The default minifying filter expects mipmaps, and none are made here, so the texture would
    // be incomplete without this.
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

RenderTarget::~RenderTarget() {
    if (framebuffer_) DeleteFramebuffers(1, &framebuffer_);
}

// Only the size is compared, so a target should be asked for the same attachments each time.
bool RenderTarget::ensure(glm::ivec2 size, bool colour, bool depth) {
    // A size that failed once fails again; ask only when the size changes, so the log is not flooded.
    if (size == size_ && (framebuffer_ || broken_)) return !broken_;
    if (!framebuffer_) GenFramebuffers(1, &framebuffer_);
    size_ = size;
    BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (colour) {
        colour_.create(size.x, size.y, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_.id(), 0);
    }
    if (depth) {
        depth_.create(size.x, size.y, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_.id(), 0);
    }
    // A depth-only target has no colour attachment, so drawing and reading colour are switched
    // off.
    const GLenum draw = colour ? GL_COLOR_ATTACHMENT0 : GL_NONE;
    DrawBuffers(1, &draw);
    ReadBuffer(draw);
    const bool complete = CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    BindFramebuffer(GL_FRAMEBUFFER, 0);
    broken_ = !complete;
    if (!complete) {
        log::error("render target " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                   " is incomplete");
        // size_ and broken_ are kept, so the same size returns false at once, while a new size
        // starts over with a fresh framebuffer.
        DeleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
    }
    return complete;
}

void RenderTarget::bind() const {
    BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // The viewport is not part of the framebuffer's state, so it is set with every bind.
    Viewport(0, 0, size_.x, size_.y);
}

}  // namespace skyramp::gl
