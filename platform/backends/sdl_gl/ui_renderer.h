#pragma once
// The 2D layer: turns the frame's UI commands into ImGui draw lists and draws ImGui's output with GL.
// Needs a current ImGui context.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <imgui.h>

#include "platform/backends/sdl_gl/gl_program.h"
#include "platform/render/render_frame.h"

namespace skyramp::gl {

class UiRenderer {
public:
    UiRenderer() = default;
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;
    ~UiRenderer();

    /// Loads the fonts into the context's atlas and builds the GL objects; false (logged) on failure.
    bool init(Dialect dialect);
    /// Reads a PNG into a texture usable as sprite `name` (replacing a built-in shape of that name);
    /// false (logged) when it cannot be read.
    bool load_image(const std::string& name, const std::string& path);
    /// Appends the commands to `list`, in order.
    void build(const std::vector<render::UiCommand>& commands, ImDrawList& list);
    /// Draws ImGui's output into the bound framebuffer of `size` pixels.
    void render(const ImDrawData& data, glm::ivec2 size);

private:
    struct Sprite {
        Texture texture;
        glm::ivec2 size{0, 0};
    };
    void add(const render::UiFilledRect& c, ImDrawList& list);
    void add(const render::UiRoundedRect& c, ImDrawList& list);
    void add(const render::UiImage& c, ImDrawList& list);
    void add(const render::UiText& c, ImDrawList& list);
    void add(const render::UiPushClip& c, ImDrawList& list);
    void add(const render::UiPopClip& c, ImDrawList& list);
    [[nodiscard]] ImFont* font_for(float size, bool bold) const;

    bool ready_ = false;
    Program program_;
    Texture font_texture_;
    GLuint vertex_array_ = 0, vertices_ = 0, indices_ = 0;
    std::vector<std::pair<float, ImFont*>> regular_, bold_;  // by size, smallest first
    std::map<std::string, Sprite, std::less<>> sprites_;
    std::set<std::string, std::less<>> unknown_sprites_;  // named in the log once each
    int clip_depth_ = 0;
};

}  // namespace skyramp::gl
