/*
 * Draws the 2D layer in two stages: build() turns UI commands into ImGui draw-list geometry, and
 * render() sends finished ImGui draw data to GL. init() has to succeed first, as it builds the
 * programs and packs glyphs and shape masks into one atlas texture; until then both stages return
 * at once. The texture id on a draw command carries the choice of shader from one stage to the
 * other: 0 for plain fills, the atlas for coverage masks, anything else for a full-colour image.
 * Helpers before the class code place, align and triangulate, so that a software rasteriser has
 * less to shade.
 */
#include "platform/backends/sdl_gl/ui_renderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <string_view>

#include <stb/stb_image.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/backends/sdl_gl/shaders.h"
#include "platform/backends/sdl_gl/ui_shapes.h"
#include "platform/store/log.h"

namespace skyramp::gl {

namespace {

constexpr const char* regular_font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* bold_font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Text between these is drawn from the next larger one scaled down, which stays crisp.
constexpr float font_sizes[] = {16, 24, 36, 54, 80};

// ImGui clamps each channel to 0..1 and packs it into a byte, so 0.5 becomes 128; init() declares
// the colour attribute as normalised bytes to match.
ImU32 colour(glm::vec4 c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// Carries the GL texture name itself in the id, which render() casts back. GL never gives a
// texture the name 0, so that value is free to mean a plain fill.
ImTextureID texture_id(const Texture& t) {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t.id()));
}

// Maps the image's unit square onto its screen rectangle, turned about the centre.
struct Placement {
    glm::vec2 centre, half;
    float cos_a, sin_a;
    explicit Placement(const render::UiRect& rect, float degrees)
        : centre(rect.position + rect.size * 0.5f),
          half(rect.size * 0.5f),
          cos_a(std::cos(glm::radians(degrees))),
          sin_a(std::sin(glm::radians(degrees))) {}
    [[nodiscard]] ImVec2 operator()(glm::vec2 unit) const {
        const glm::vec2 p = (unit * 2.0f - 1.0f) * half;
        return {centre.x + p.x * cos_a - p.y * sin_a, centre.y + p.x * sin_a + p.y * cos_a};
    }
};

// Never returns an empty list, which font_for() relies on when it takes the last entry. The atlas
// owns the fonts; the float beside each is the pixel size it was baked at, 13 for the built-in
// one.
std::vector<std::pair<float, ImFont*>> load_fonts(ImFontAtlas& atlas, const char* path) {
    std::vector<std::pair<float, ImFont*>> fonts;
    // ImGui asserts on a missing file, so look first.
    if (!std::filesystem::exists(path)) {
        log::error(std::string("font ") + path + " is missing; using the built-in font");
        fonts.emplace_back(13.0f, atlas.AddFontDefault());
        return fonts;
    }
    for (float size : font_sizes) {
        ImFontConfig config;
        // Large glyphs gain nothing from sub-pixel oversampling but cost atlas room.
        config.OversampleH = size < 30 ? 2 : 1;
        config.OversampleV = 1;
        // A size that fails to load is left out, and font_for() then picks the next larger one.
        if (ImFont* font = atlas.AddFontFromFileTTF(path, size, &config)) fonts.emplace_back(size, font);
    }
    if (fonts.empty()) {
        log::error(std::string("font ") + path + " cannot be read; using the built-in font");
        fonts.emplace_back(13.0f, atlas.AddFontDefault());
    }
    return fonts;
}

// Room in the atlas for every size of every built-in shape's mask, in that order.
std::vector<int> reserve_shapes(ImFontAtlas& atlas) {
    std::vector<int> rects;
    for (size_t shape = 0; shape < ui::builtin_shapes.size(); ++shape) {
        for (const int size : ui::builtin_mask_sizes) rects.push_back(atlas.AddCustomRectRegular(size, size));
    }
    return rects;
}

// A one-channel coverage mask; its own shader reads it as alpha (WebGL 2 has no texture swizzle).
void upload_mask(Texture& texture, int width, int height, const uint8_t* pixels) {
    // GL expects rows padded to 4 bytes by default, which would skew a one-byte-per-pixel image
    // whose width is not a multiple of 4.
    PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture.create(width, height, GL_R8, GL_RED, GL_UNSIGNED_BYTE, pixels);
}

// Gives the start coordinate along one axis. With start 100, room 200 and 50 used, centre gives
// 175 and end gives 250. Content larger than its room sticks out on both sides when centred, and
// before the start when aligned to the end.
float aligned(float start, float room, float used, render::UiAlign align) {
    switch (align) {
        case render::UiAlign::start:
            return start;
        case render::UiAlign::centre:
            return start + (room - used) / 2;
        case render::UiAlign::end:
            return start + room - used;
    }
    return start;
}

// Re-cuts the fan of triangles (from `first_index` on) that fills the convex outline of `corners` vertices
// at `first_vertex`, every `stride`th one, by clipping the corner with the shortest cut first. A fan from one
// corner lays long slivers over the whole shape, and a software rasteriser shades a partly covered pixel
// block once per sliver; the same outline with short inner edges covers exactly the same pixels for far less.
void recut_fan(ImDrawList& list, int first_index, int first_vertex, int corners, int stride) {
    ImDrawIdx* out = list.IdxBuffer.Data + first_index;
    // Read before the first write: the fan's first index is that of the outline's first vertex,
    // and emit() overwrites it.
    const ImDrawIdx base = out[0];
    // The stride skips the fringe vertices, so corner 3 of an anti-aliased outline is the sixth
    // vertex after the first.
    const auto at = [&](int corner) { return list.VtxBuffer[first_vertex + corner * stride].pos; };
    std::vector<int> ring(static_cast<size_t>(corners));
    std::iota(ring.begin(), ring.end(), 0);
    // Takes places in the ring, not corner numbers. Going from previous to ear to next keeps the
    // winding of the outline.
    const auto emit = [&](size_t a, size_t b, size_t c) {
        for (const size_t i : {a, b, c}) *out++ = static_cast<ImDrawIdx>(base + ring[i] * stride);
    };
    for (; ring.size() > 3;) {
        const size_t n = ring.size();
        size_t ear = 0;
        float shortest = FLT_MAX;
        for (size_t i = 0; i < n; ++i) {
            const ImVec2 a = at(ring[(i + n - 1) % n]), b = at(ring[(i + 1) % n]);
            const float cut = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
            if (cut < shortest) shortest = cut, ear = i;
        }
        emit((ear + n - 1) % n, ear, (ear + 1) % n);
        ring.erase(ring.begin() + static_cast<ptrdiff_t>(ear));
    }
    emit(0, 1, 2);
}

// ImGui fills a convex outline as a fan over its inner corners, followed (anti-aliased) by the fringe
// around it, whose vertices alternate with the inner ones; whatever else it drew (a plain rectangle, two
// triangles already) is left as it is.
template <class Fill>
void fill_convex(ImDrawList& list, Fill fill) {
    const int first_index = list.IdxBuffer.Size, first_vertex = list.VtxBuffer.Size;
    fill();
    const bool fringed = (list.Flags & ImDrawListFlags_AntiAliasedFill) != 0;
    const int stride = fringed ? 2 : 1;
    const int corners = (list.VtxBuffer.Size - first_vertex) / stride;
    const int fan = (corners - 2) * 3, fringe = fringed ? corners * 6 : 0;
    if (corners > 4 && list.IdxBuffer.Size - first_index == fan + fringe)
        recut_fan(list, first_index, first_vertex, corners, stride);
}

}  // namespace

// Needs the GL context still current. A handle is 0 when init() never got as far as creating it.
UiRenderer::~UiRenderer() {
    if (vertex_array_) DeleteVertexArrays(1, &vertex_array_);
    if (vertices_) DeleteBuffers(1, &vertices_);
    if (indices_) DeleteBuffers(1, &indices_);
}

// The order matters: fonts and shape space are registered first, fetching the pixels builds the
// atlas, the masks are drawn into those pixels, and only then are they uploaded. ready_ is set
// last, so a failed shader build leaves the renderer drawing nothing.
bool UiRenderer::init(Dialect dialect) {
    if (!program_.build("ui", dialect, shaders::ui_vertex, shaders::ui_fragment) ||
        !mask_program_.build("ui mask", dialect, shaders::ui_vertex, shaders::ui_mask_fragment) ||
        !plain_program_.build("ui plain", dialect, shaders::ui_vertex, shaders::ui_plain_fragment))
        return false;
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();
    atlas.TexDesiredWidth = 2048;  // room beside the glyphs for the largest shape masks
    regular_ = load_fonts(atlas, regular_font_path);
    bold_ = load_fonts(atlas, bold_font_path);
    const std::vector<int> shape_rects = reserve_shapes(atlas);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    place_shapes(atlas, shape_rects, pixels, {width, height});
    upload_mask(font_texture_, width, height, pixels);
    atlas.SetTexID(texture_id(font_texture_));
    // Plain fills then carry no texture position, and the shader skips sampling for them.
    atlas.TexUvWhitePixel = ImVec2(-1, -1);
    // Frees the CPU copy that `pixels` points into, so it has to follow the upload.
    atlas.ClearTexData();

    GenVertexArrays(1, &vertex_array_);
    GenBuffers(1, &vertices_);
    GenBuffers(1, &indices_);
    BindVertexArray(vertex_array_);
    // Each attribute pointer remembers the buffer bound at this moment. render() may therefore
    // refill vertices_ for each list without describing the layout again.
    BindBuffer(GL_ARRAY_BUFFER, vertices_);
    constexpr GLsizei stride = sizeof(ImDrawVert);
    for (GLuint attribute = 0; attribute < 3; ++attribute) EnableVertexAttribArray(attribute);
    VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    BindVertexArray(0);
    ready_ = true;
    return true;
}

// On failure an image loaded earlier under the same name stays in use. Four channels are forced,
// so the upload format holds for any file.
bool UiRenderer::load_image(const std::string& name, const std::string& path) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        log::error("cannot read image " + path + ": " + stbi_failure_reason());
        return false;
    }
    sprites_[name].create(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Works on the bound texture, so create() has to leave the new one bound. The mipmaps keep
    // images drawn much smaller than their file from shimmering.
    GenerateMipmap(GL_TEXTURE_2D);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    stbi_image_free(pixels);
    unknown_sprites_.erase(name);
    return true;
}

// Copies each mask row by row into the atlas pixels and records where it lies in 0..1. A 64 pixel
// mask at (128, 256) in a 2048 by 1024 atlas gets uv0 (0.0625, 0.25) and uv1 (0.09375, 0.3125).
void UiRenderer::place_shapes(ImFontAtlas& atlas, const std::vector<int>& rects, unsigned char* pixels,
                              glm::ivec2 size) {
    auto rect = rects.begin();
    for (const std::string_view name : ui::builtin_shapes) {
        ShapeMasks masks;
        bool packed = true;
        for (size_t level = 0; level < masks.size(); ++level, ++rect) {
            const ImFontAtlasCustomRect& r = *atlas.GetCustomRectByIndex(*rect);
            const int side = ui::builtin_mask_sizes[level];
            // One unpacked size rejects the whole shape, as picture_for() may ask for any level.
            // The loop still runs on so that `rect` stays in step for the next shape.
            packed = packed && r.IsPacked();
            if (!packed) continue;
            const std::vector<uint8_t> mask = ui::rasterise_builtin(name, side);
            for (int y = 0; y < side; ++y) {
                std::copy_n(mask.begin() + static_cast<ptrdiff_t>(y) * side, side,
                            pixels + static_cast<ptrdiff_t>(r.Y + y) * size.x + r.X);
            }
            masks[level].uv0 = glm::vec2(r.X, r.Y) / glm::vec2(size);
            masks[level].uv1 = glm::vec2(r.X + side, r.Y + side) / glm::vec2(size);
        }
        if (packed) {
            shapes_[std::string(name)] = masks;
        } else {
            log::error("no room in the font atlas for the shape '" + std::string(name) + "'");
        }
    }
}

// Allows a baked size to be enlarged by about a tenth before moving up: text of 17 uses the 16
// font, as 17 * 0.9 = 15.3, while 18 needs 16.2 and takes 24. Text beyond the largest size is that
// font scaled up.
ImFont* UiRenderer::font_for(float size, bool bold) const {
    const auto& fonts = bold ? bold_ : regular_;
    for (const auto& [font_size, font] : fonts) {
        if (font_size >= size * 0.9f) return font;
    }
    return fonts.back().second;
}

// Commands are appended in order, so later ones lie over earlier ones. Clips left open are closed
// at the end, so they cannot cut off what is added to the list afterwards.
void UiRenderer::build(const std::vector<render::UiCommand>& commands, ImDrawList& list) {
    if (!ready_) return;
    clip_depth_ = 0;
    for (const auto& command : commands) std::visit([&](const auto& c) { add(c, list); }, command);
    for (; clip_depth_ > 0; --clip_depth_) list.PopClipRect();
}

// The pop restores the previous texture, which text and shape masks depend on: they push none of
// their own and expect the font atlas to be current.
template <class Add>
void UiRenderer::add_plain(ImDrawList& list, Add add) {
    // Texture 0: render() draws the run with the plain program.
    list.PushTextureID(ImTextureID{});
    add();
    list.PopTextureID();
}

void UiRenderer::add(const render::UiFilledRect& c, ImDrawList& list) {
    const Placement place(c.rect, c.rotation);
    add_plain(list, [&] {
        list.AddQuadFilled(place({0, 0}), place({1, 0}), place({1, 1}), place({0, 1}), colour(c.colour));
    });
}

void UiRenderer::add(const render::UiRoundedRect& c, ImDrawList& list) {
    const ImVec2 lo(c.rect.position.x, c.rect.position.y);
    const ImVec2 hi(lo.x + c.rect.size.x, lo.y + c.rect.size.y);
    // A radius above half the shorter side would make the corner arcs overlap; a 40 by 20
    // rectangle with radius 15 gets 10.
    const float radius = std::min(c.radius, std::min(c.rect.size.x, c.rect.size.y) / 2);
    add_plain(list, [&] {
        // A positive width draws the outline alone, with nothing inside it.
        if (c.outline_width > 0) {
            list.AddRect(lo, hi, colour(c.colour), radius, 0, c.outline_width);
        } else {
            fill_convex(list, [&] { list.AddRectFilled(lo, hi, colour(c.colour), radius); });
        }
    });
}

// A loaded image hides a built-in shape of the same name. For a shape, the longer side of the
// rectangle chooses the mask size. An unknown name is logged only the first time, as this runs for
// every image command built, and an empty name gives a plain fill without a message.
std::optional<UiRenderer::Picture> UiRenderer::picture_for(const render::UiImage& c) {
    if (const auto sprite = sprites_.find(c.sprite); sprite != sprites_.end())
        return Picture{.texture = texture_id(sprite->second)};
    if (const auto shape = shapes_.find(c.sprite); shape != shapes_.end())
        return shape->second[ui::mask_level_for(std::max(c.rect.size.x, c.rect.size.y))];
    if (!c.sprite.empty() && unknown_sprites_.insert(c.sprite).second) {
        log::error("image '" + c.sprite + "' is not loaded; drawn as a plain rectangle");
    }
    return std::nullopt;
}

void UiRenderer::add(const render::UiImage& c, ImDrawList& list) {
    const std::optional<Picture> picture = picture_for(c);
    // Built-in shapes live in the font atlas and carry no texture, so they join the run of text
    // around them instead of starting a new draw command.
    const bool own_texture = picture && picture->texture;
    const Placement place(c.rect, c.rotation);
    const ImU32 tint = colour(c.tint);
    if (own_texture) list.PushTextureID(picture->texture);
    // The region is worked out in the image's unit square, before placing, so one set of points
    // serves both position and texture. Each polygon must be convex, since it is filled as a fan.
    for (ui::Polygon shown : ui::fill_region(c.fill, c.fill_amount)) {
        // ImGui's anti-aliased fill wants corners clockwise on screen; a turned image keeps its sense.
        if (ui::signed_area(shown) < 0) std::reverse(shown.begin(), shown.end());
        std::vector<ImVec2> points;
        for (glm::vec2 p : shown) points.push_back(place(p));
        const int n = static_cast<int>(points.size());
        if (!picture) {
            add_plain(list,
                      [&] { fill_convex(list, [&] { list.AddConvexPolyFilled(points.data(), n, tint); }); });
            continue;
        }
        list.PrimReserve((n - 2) * 3, n);
        // Taken before the vertices are written, because PrimWriteVtx() advances this counter.
        const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
        for (int i = 0; i < n; ++i) {
            // The texture position follows the same unit point as the screen position, so a
            // partial fill crops the picture rather than squeezing it.
            const glm::vec2 uv = glm::mix(picture->uv0, picture->uv1, shown[i]);
            list.PrimWriteVtx(points[i], ImVec2(uv.x, uv.y), tint);
        }
        // Four points give the triangles 0 1 2 and 0 2 3, the 6 indices reserved above.
        for (int i = 1; i + 1 < n; ++i) {
            list.PrimWriteIdx(base);
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
        }
    }
    if (own_texture) list.PopTextureID();
}

void UiRenderer::add(const render::UiText& c, ImDrawList& list) {
    if (c.text.empty() || c.font_size <= 0) return;
    ImFont* font = font_for(c.font_size, c.bold);
    std::vector<std::string_view> lines;
    const std::string_view text = c.text;
    // Empty lines are kept and take up height, so "a\n" counts as two lines. The views point into
    // the command's text and copy nothing.
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const float line_height = c.font_size;
    // The whole block is aligned vertically, then each line horizontally by its own width. Three
    // lines of size 20 centred in a height of 100 start 20 below the top.
    float y =
        aligned(c.rect.position.y, c.rect.size.y, line_height * static_cast<float>(lines.size()), c.vertical);
    // Grows with the text but never falls below one unit: size 32 gives 2, size 12 gives 1.
    const float shadow_offset = std::max(1.0f, c.font_size / 16);
    for (const std::string_view line : lines) {
        const char* begin = line.data();
        const char* end = begin + line.size();
        const float width = font->CalcTextSizeA(c.font_size, FLT_MAX, 0, begin, end).x;
        const float x = aligned(c.rect.position.x, c.rect.size.x, width, c.horizontal);
        if (c.shadow.a > 0) {
            list.AddText(font, c.font_size, ImVec2(x + shadow_offset, y + shadow_offset), colour(c.shadow),
                         begin, end);
        }
        list.AddText(font, c.font_size, ImVec2(x, y), colour(c.colour), begin, end);
        y += line_height;
    }
}

void UiRenderer::add(const render::UiPushClip& c, ImDrawList& list) {
    const ImVec2 lo(c.rect.position.x, c.rect.position.y);
    // The last argument intersects with the current clip, so a nested clip can only narrow the
    // area.
    list.PushClipRect(lo, ImVec2(lo.x + c.rect.size.x, lo.y + c.rect.size.y), true);
    ++clip_depth_;
}

// The depth counts only clips pushed by these commands, so a stray end cannot remove one that the
// list had before build().
void UiRenderer::add(const render::UiPopClip&, ImDrawList& list) {
    if (clip_depth_ == 0) return;  // more ends than starts: ignore the extra ones
    list.PopClipRect();
    --clip_depth_;
}

// `size` is the framebuffer in pixels, while the draw data is in display units; FramebufferScale
// converts between them for the scissor.
void UiRenderer::render(const ImDrawData& data, glm::ivec2 size) {
    if (!ready_ || size.x <= 0 || size.y <= 0) return;
    Viewport(0, 0, size.x, size.y);
    Enable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: half-covered over 1 gives
    // 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Fills run clockwise on screen, which GL takes for back faces by default.
    Disable(GL_CULL_FACE);
    Disable(GL_DEPTH_TEST);
    Enable(GL_SCISSOR_TEST);
    const ImVec2 lo = data.DisplayPos;
    const ImVec2 scale = data.FramebufferScale;
    // Bottom and top are swapped so that y grows downwards, as in ImGui.
    const glm::mat4 projection =
        glm::ortho(lo.x, lo.x + data.DisplaySize.x, lo.y + data.DisplaySize.y, lo.y, -1.0f, 1.0f);
    plain_program_.use();
    plain_program_.set("u_projection", projection);
    for (Program* textured : {&mask_program_, &program_}) {
        textured->use();
        textured->set("u_projection", projection);
        textured->set("u_texture", 0);
    }
    ActiveTexture(GL_TEXTURE0);
    BindVertexArray(vertex_array_);
    BindBuffer(GL_ARRAY_BUFFER, vertices_);
    // The index buffer binding belongs to the vertex array, so this has to come after binding
    // that.
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    constexpr GLenum index_type = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    // Set only on change: a software rasteriser pays for every state change.
    struct {
        glm::ivec4 scissor{-1};
        GLuint texture = ~0u;
    } state;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        BufferData(GL_ARRAY_BUFFER, list.VtxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                   list.VtxBuffer.Data, GL_STREAM_DRAW);
        BufferData(GL_ELEMENT_ARRAY_BUFFER, list.IdxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                   list.IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) {
                // ResetRenderState is a marker value, not a function, and must not be called.
                // Other callbacks have to leave program, texture and scissor as they found them,
                // since the cached state is not reset.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
                continue;
            }
            const float x0 = (cmd.ClipRect.x - lo.x) * scale.x, y0 = (cmd.ClipRect.y - lo.y) * scale.y;
            const float x1 = (cmd.ClipRect.z - lo.x) * scale.x, y1 = (cmd.ClipRect.w - lo.y) * scale.y;
            if (x1 <= x0 || y1 <= y0) continue;
            // GL measures the scissor from the bottom edge: in a height of 720, a clip from y 100
            // to 300 starts at 420 and is 200 high.
            const glm::ivec4 scissor(x0, static_cast<float>(size.y) - y1, x1 - x0, y1 - y0);
            if (scissor != state.scissor) Scissor(scissor.x, scissor.y, scissor.z, scissor.w);
            const auto texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID()));
            // The texture also decides the program: none for plain fills, the font atlas for the
            // mask shader, any other for full colour. Plain fills bind nothing, as their shader
            // never samples.
            if (texture != state.texture) {
                (!texture ? plain_program_ : texture == font_texture_.id() ? mask_program_ : program_).use();
                if (texture) BindTexture(GL_TEXTURE_2D, texture);
            }
            state = {scissor, texture};
            // Indices count from the start of the list's own vertex buffer; no vertex offset is
            // applied, so ImGui must not be told that this backend supports one.
            DrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), index_type,
                         reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
        }
    }
    // A scissor left on would also cut off later clears and draws.
    Disable(GL_SCISSOR_TEST);
    Disable(GL_BLEND);
    BindVertexArray(0);
}

}  // namespace skyramp::gl
