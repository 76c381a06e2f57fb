#pragma once
// The 2D layer: turns the frame's UI commands into ImGui draw lists and draws ImGui's output with GL.
// Glyphs and built-in shapes share one atlas texture of coverage alone; plain panels and fills are drawn
// without one, so each run of either is one draw call until a clip or a loaded picture breaks it. Needs a
// current ImGui context.

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <imgui.h>

#include "platform/backends/sdl_gl/gl_program.h"
#include "platform/backends/sdl_gl/ui_shapes.h"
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
    /// Where an image's unit square comes from: its own texture, or (no texture) part of the font atlas,
    /// which every draw list starts with, so shapes and text share draw calls.
    struct Picture {
        ImTextureID texture = nullptr;
        glm::vec2 uv0{0, 0}, uv1{1, 1};
    };
    using ShapeMasks = std::array<Picture, ui::builtin_mask_sizes.size()>;  // by mask size
    /// Draws what `add` puts in `list` as plain colour, without a texture.
    template <class Add>
    static void add_plain(ImDrawList& list, Add add);
    void add(const render::UiFilledRect& c, ImDrawList& list);
    void add(const render::UiRoundedRect& c, ImDrawList& list);
    void add(const render::UiImage& c, ImDrawList& list);
    void add(const render::UiText& c, ImDrawList& list);
    void add(const render::UiPushClip& c, ImDrawList& list);
    void add(const render::UiPopClip& c, ImDrawList& list);
    [[nodiscard]] ImFont* font_for(float size, bool bold) const;
    [[nodiscard]] std::optional<Picture> picture_for(const render::UiImage& c);
    /// Draws the shape masks into the atlas' `pixels` at the rectangles reserve_shapes asked for.
    void place_shapes(ImFontAtlas& atlas, const std::vector<int>& rects, unsigned char* pixels,
                      glm::ivec2 size);

    bool ready_ = false;
    Program program_, mask_program_, plain_program_;  // own pictures, the font atlas, plain fills
    Texture font_texture_;
    GLuint vertex_array_ = 0, vertices_ = 0, indices_ = 0;
    std::vector<std::pair<float, ImFont*>> regular_, bold_;  // by size, smallest first
    std::map<std::string, Texture, std::less<>> sprites_;    // loaded pictures, before built-in shapes
    std::map<std::string, ShapeMasks, std::less<>> shapes_;
    std::set<std::string, std::less<>> unknown_sprites_;  // named in the log once each
    int clip_depth_ = 0;
};

}  // namespace skyramp::gl
