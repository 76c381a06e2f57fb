/*
 * Draws one frame in two steps: a depth map seen from the light, then any number of camera views
 * lit with it. render_shadows comes first, since it leaves the light matrix, the texel size and
 * the ready flag that render_view reads. In both steps gather culls and sorts the items, and the
 * mesh cache supplies their buffers, uploading each mesh on first use. A view stores its light
 * values once in lighting_, and use_lit copies them into each mesh program as it comes into use.
 * Still casters keep a depth map of their own, so that only the moving ones need drawing again in
 * most steps of the camera.
 */
#include "platform/backends/sdl_gl/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/backends/sdl_gl/shaders.h"

namespace skyramp::gl {

namespace {

// The shadow map has a unit to itself; unit 0 is left as the active one, for code that binds
// textures without choosing a unit.
constexpr GLint shadow_unit = 1;

// Gamma 2, the shaders' encoding (see shaders.h).
glm::vec3 linear(glm::vec3 srgb) {
    return srgb * srgb;
}
glm::vec4 linear(glm::vec4 srgb) {
    // Alpha is a blend weight, not an encoded colour, so it passes through unchanged: (0.5, 0.5,
    // 0.5, 0.5) becomes (0.25, 0.25, 0.25, 0.5).
    return {linear(glm::vec3(srgb)), srgb.a};
}

// Points from the surface back to the light, so it is the reverse of the light's direction. A
// direction of almost no length gives straight up instead of a division by zero.
glm::vec3 to_light(const render::DirectionalLight& light) {
    const float length = glm::length(light.direction);
    return length > 1e-6f ? -light.direction / length : glm::vec3(0, 1, 0);
}

float aspect_of(glm::ivec2 size) {
    // A window of no height gets a square aspect rather than an infinite one.
    return size.y > 0 ? static_cast<float>(size.x) / size.y : 1.0f;
}

bool is_transparent(const render::DrawItem& item) {
    // gather compares this with the pass it is filling, so an item lands in either the opaque or
    // the blended pass, never in both.
    return item.colour.a < 0.999f;
}

// What the light's view hands on: the matrix to draw casters with, and the width of one map texel
// on the ground scale, from which the bias and the redraw areas are worked out.
struct ShadowPlacement {
    glm::mat4 view_projection;
    float texel;  // metres
};

// Where the shadow map looks: a square of the light's view around the part of the world in front of
// the camera. Its centre moves in steps of a quarter of the shadow distance, so the still casters are
// redrawn once a step rather than every frame; the square is grown by half a step to keep covering
// the area in front of the camera wherever it lies within the step.
ShadowPlacement shadow_placement(const render::RenderFrame& frame, int shadow_map_size) {
    const glm::vec3 towards = -to_light(frame.light);
    // For a shadow distance of 80 the radius is 40, the step 10 and the half width 45. Rounding
    // shifts the centre by at most 5 along an axis, so 45 still covers the 40 wanted. With a map
    // of 2048 a texel is 90 / 2048, about 0.044 metres.
    const float radius = std::max(frame.light.shadow_distance, 1.0f) / 2;
    const float step = radius / 4;
    const float half = radius + step / 2;
    const glm::vec3 centre = frame.camera.position + frame.camera.rotation * glm::vec3(0, 0, radius);
    // lookAt breaks down when the up vector is parallel to the view, so a light shining nearly
    // straight down or up takes another axis.
    const glm::vec3 up = std::abs(towards.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 turn = glm::lookAt(glm::vec3(0), towards, up);
    // Rounding happens in the light's own axes, after the turn. While the camera stays within a
    // step the result is bit for bit the same, which is what keeps the still casters' key
    // unchanged.
    const glm::vec3 c = glm::round(glm::vec3(turn * glm::vec4(centre, 1)) / step) * step;
    const float depth = std::max(radius * 2, 300.0f);  // tall pieces far up the light still cast
    // Read from right to left: turn into the light's axes, move the stepped centre to the origin,
    // then fit the box to clip space. The depth range runs both ways from the centre.
    return {glm::ortho(-half, half, -half, half, -depth, depth) * glm::translate(glm::mat4(1), -c) * turn,
            2 * half / static_cast<float>(shadow_map_size)};
}

// FNV-1a over raw bytes: a change in anything the still casters' map was drawn from changes the key.
class Fingerprint {
public:
    // Hashes the value's bytes as they lie in memory, so pass only types without padding: stray
    // padding bytes would make equal values differ.
    template <class T>
    void add(const T& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
    // Zero is kept free to mean that no still map has been drawn; a hash that comes out as zero is
    // turned into 1.
    [[nodiscard]] uint64_t value() const { return hash_ ? hash_ : 1; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

bool casts_still_shadow(const render::DrawItem& item, uint32_t mask) {
    // Has to accept at least what render_shadows draws as still, or a change could go unseen. It
    // leaves out the frustum test, so a change outside the map costs a needless redraw but does no
    // harm.
    return item.is_static && item.casts_shadow && (item.layers & mask) && !is_transparent(item);
}

// Covers every pose of the still casters, so one that moves after all is redrawn, never left behind.
uint64_t static_shadow_key(const render::RenderFrame& frame, const render::MeshLibrary& meshes,
                           const glm::mat4& light_view_projection, int size) {
    Fingerprint key;
    key.add(light_view_projection);
    key.add(size);
    // An id may stand for other geometry once the library's generation changes; the mesh cache
    // drops its buffers on the same sign.
    key.add(meshes.generation());
    for (const render::DrawItem& item : frame.items) {
        if (!casts_still_shadow(item, frame.camera.culling_mask)) continue;
        // The hash depends on order, so the same casters listed in another order also cause a
        // redraw.
        key.add(item.mesh.value);
        key.add(item.model);
    }
    return key.value();
}

constexpr int sky_columns = 16;  // cells along each side of the screen

// The part of the screen, in normalised device coordinates, that can show the sun's disc; none when the
// sun is behind the camera or off the screen. `to_light` is in the camera's frame.
std::optional<glm::vec4> sun_patch(glm::vec3 to_light, float tan_half, float aspect) {
    // Near the camera's side plane the division by z below would blow the patch up, so such a sun
    // counts as out of view.
    if (to_light.z <= 0.05f) return std::nullopt;
    const glm::vec2 scale(tan_half * aspect, tan_half);
    const glm::vec2 centre = glm::vec2(to_light) / to_light.z / scale;
    // The disc is about 2 degrees across, and stretched toward the edges of a wide view.
    const glm::vec2 half = 0.05f / (to_light.z * to_light.z) / scale;
    // With tan_half 0.5, aspect 2 and the sun straight ahead, scale is (1, 0.5) and the patch runs
    // from (-0.05, -0.1) to (0.05, 0.1). A sun centred at x = 2 has its low edge near 1.9 and its
    // high edge cut to 1, so it is dropped as empty.
    const glm::vec2 lo = glm::max(centre - half, -1.0f), hi = glm::min(centre + half, 1.0f);
    if (lo.x >= hi.x || lo.y >= hi.y) return std::nullopt;
    return glm::vec4(lo, hi);
}

// Two triangles of a quad, in -1..1.
constexpr glm::vec2 quad_corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};

}  // namespace

// Adds a rectangle while keeping the list free of overlaps, so that no texel is copied twice.
// Overlapping ones are replaced by their common bounding box, which can cover more than the two
// did: (0,0)-(4,4) with (3,3)-(8,8) gives (0,0)-(8,8). Rectangles that only share an edge stay
// separate.
void add_covering(std::vector<TexelRect>& rects, TexelRect rect) {
    // Merging can make the rectangle reach ones passed before; repeat until nothing overlaps it.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = rects.begin(); it != rects.end();) {
            const bool overlaps =
                glm::all(glm::lessThan(it->lo, rect.hi)) && glm::all(glm::lessThan(rect.lo, it->hi));
            if (!overlaps) {
                ++it;
                continue;
            }
            rect = {glm::min(rect.lo, it->lo), glm::max(rect.hi, it->hi)};
            // erase returns the element after the removed one, so the iterator must not be
            // advanced here as well.
            it = rects.erase(it);
            merged = true;
        }
    }
    rects.push_back(rect);
}

// Returns the GPU copy of a mesh, uploading it the first time it is asked for, or null if the
// library has no such mesh or it has no indices. Callers skip the item on null.
const MeshCache::Entry* MeshCache::get(render::MeshId id, const render::MeshLibrary& library) {
    // One changed generation drops every buffer, not just those of the meshes that changed; they
    // are uploaded again as they are drawn.
    if (library.generation() != generation_) {
        clear();
        generation_ = library.generation();
    }
    const render::Mesh* mesh = library.get(id);
    if (!mesh || mesh->indices.empty()) return nullptr;
    if (entries_.size() < id.value) entries_.resize(id.value);
    // Slots are numbered from id 1, so id 1 uses slot 0. A non-zero vertex array marks a slot as
    // already uploaded.
    Entry& e = entries_[id.value - 1];
    if (e.vertex_array) return &e;

    std::vector<float> interleaved;
    interleaved.reserve(mesh->positions.size() * 8);
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
        // Normals and uvs are read at the position's index, so both lists must be at least as long
        // as the positions.
        const auto &p = mesh->positions[i], &n = mesh->normals[i];
        const auto& uv = mesh->uvs[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    GenVertexArrays(1, &e.vertex_array);
    GenBuffers(1, &e.vertices);
    GenBuffers(1, &e.indices);
    // The vertex array must be bound first, because it records the index buffer binding and, with
    // each attribute pointer, the vertex buffer bound at that time.
    BindVertexArray(e.vertex_array);
    BindBuffer(GL_ARRAY_BUFFER, e.vertices);
    BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
               interleaved.data(), GL_STATIC_DRAW);
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.indices);
    BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = 8 * sizeof(float);
    for (GLuint attribute = 0; attribute < 3; ++attribute) EnableVertexAttribArray(attribute);
    // Each vertex is 8 floats, 32 bytes: position at byte 0, normal at 12, uv at 24.
    VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Unbound so that a later index buffer binding, such as the next mesh's, cannot change this
    // array.
    BindVertexArray(0);
    e.index_count = static_cast<GLsizei>(mesh->indices.size());
    e.bounds = render::bounding_sphere(*mesh);
    return &e;
}

void MeshCache::clear() {
    for (Entry& e : entries_) {
        // Slots that were only made by resizing hold no GL objects.
        if (!e.vertex_array) continue;
        DeleteVertexArrays(1, &e.vertex_array);
        DeleteBuffers(1, &e.vertices);
        DeleteBuffers(1, &e.indices);
    }
    entries_.clear();
}

// Deleting GL names needs the context still current, so the renderer has to go before it does.
// Names are zero if init failed or never ran.
SceneRenderer::~SceneRenderer() {
    if (empty_vertex_array_) DeleteVertexArrays(1, &empty_vertex_array_);
    if (particle_vertex_array_) DeleteVertexArrays(1, &particle_vertex_array_);
    if (particle_buffer_) DeleteBuffers(1, &particle_buffer_);
}

bool SceneRenderer::init(Dialect dialect) {
    // Stored before the first build, since mesh_program reads it now and again whenever a later
    // variant is built.
    dialect_ = dialect;
    // The same sky source is built twice, and the define in front selects the version with or
    // without the sun's disc.
    const std::string sky = std::string("#define DISC 0\n") + shaders::sky_fragment;
    const std::string sun = std::string("#define DISC 1\n") + shaders::sky_fragment;
    // The other builds of the mesh shader follow on first use; this one shows that its source compiles.
    ready_ =
        mesh_program(render::Pattern::none, 0, true) &&
        depth_program_.build("depth", dialect, shaders::depth_vertex, shaders::depth_fragment) &&
        sky_program_.build("sky", dialect, shaders::sky_vertex, sky) &&
        sun_program_.build("sun", dialect, shaders::sky_vertex, sun) &&
        particle_program_.build("particle", dialect, shaders::particle_vertex, shaders::particle_fragment) &&
        decal_program_.build("decal", dialect, shaders::decal_vertex, shaders::decal_fragment);
    if (!ready_) return false;

    GenVertexArrays(1, &empty_vertex_array_);
    GenVertexArrays(1, &particle_vertex_array_);
    GenBuffers(1, &particle_buffer_);
    // The layout is recorded once here. draw_quads later refills the same buffer name, so these
    // pointers stay valid whatever the number of vertices.
    BindVertexArray(particle_vertex_array_);
    BindBuffer(GL_ARRAY_BUFFER, particle_buffer_);
    constexpr GLsizei stride = sizeof(QuadVertex);
    for (GLuint attribute = 0; attribute < 3; ++attribute) EnableVertexAttribArray(attribute);
    VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(QuadVertex, corner)));
    VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(QuadVertex, colour)));
    BindVertexArray(0);

    return true;
}

bool SceneRenderer::ensure_shadow_maps(int size) {
    if (size != shadow_map_.size().x) {
        // No fingerprint is ever zero, so this forces the still map to be redrawn and then copied
        // whole into the new shadow map.
        static_shadow_key_ = 0;
        if (shadow_map_.ensure({size, size}, false, true)) {
            BindTexture(GL_TEXTURE_2D, shadow_map_.depth().id());
            // Makes the sampler return the result of a depth comparison instead of the depth. Only
            // this map is sampled; the still one just serves as a source for copies.
            TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        static_shadow_map_.ensure({size, size}, false, true);
    }
    // Either size failing was logged once.
    return shadow_map_.framebuffer() && static_shadow_map_.framebuffer();
}

void SceneRenderer::render_shadows(const render::RenderFrame& frame, const render::MeshLibrary& meshes) {
    // Cleared first, so that each early return below leaves the views unshadowed rather than using
    // an old map.
    shadows_ready_ = false;
    if (!ready_ || !frame.light.shadows) return;
    const int size = std::clamp(frame.light.shadow_resolution, 256, 4096);
    if (!ensure_shadow_maps(size)) return;
    const ShadowPlacement placement = shadow_placement(frame, size);
    // Clip space runs from -1 to 1 and texture space from 0 to 1: halve, then add a half, so -1
    // becomes 0 and 1 becomes 1.
    const glm::mat4 to_texture =
        glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
    light_matrix_ = to_texture * placement.view_projection;
    shadow_texel_ = placement.texel;

    // What the main camera leaves out casts no shadow in its view either.
    std::vector<Visible> still, moving;
    // Culled against the light's box, not the camera's view, so something behind the camera can
    // still throw its shadow into sight. Only the opaque pass is asked for, so transparent items
    // cast nothing.
    for (const Visible& v : gather(frame, meshes, placement.view_projection, frame.camera.position,
                                   frame.camera.culling_mask, false)) {
        if (v.item->casts_shadow) (v.item->is_static ? still : moving).push_back(v);
    }
    // Depth alone gains nothing from near-first order; fewer binds it does.
    const auto by_mesh = [](const Visible& a, const Visible& b) {
        return a.mesh->vertex_array < b.mesh->vertex_array;
    };
    std::sort(still.begin(), still.end(), by_mesh);
    std::sort(moving.begin(), moving.end(), by_mesh);
    // Scissoring would cut the clears and copies below, and a depth mask left off would make the
    // clear do nothing.
    Disable(GL_SCISSOR_TEST);
    DepthMask(GL_TRUE);
    Enable(GL_DEPTH_TEST);
    DepthFunc(GL_LESS);
    Disable(GL_CULL_FACE);
    Disable(GL_BLEND);
    Enable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, so that a lit surface does not shadow itself
    // through rounding.
    PolygonOffset(2.0f, 4.0f);
    depth_program_.use();
    depth_program_.set("u_view_projection", placement.view_projection);

    const uint64_t key = static_shadow_key(frame, meshes, placement.view_projection, size);
    // moved_rects_ lists where the shadow map may differ from the still map, that is, where moving
    // casters were drawn last time. A redrawn still map makes the whole of it differ, hence the
    // single full rectangle.
    if (key != static_shadow_key_) {
        static_shadow_map_.bind();
        Clear(GL_DEPTH_BUFFER_BIT);
        draw_casters(still);
        static_shadow_key_ = key;
        moved_rects_.assign(1, {glm::ivec2(0), glm::ivec2(size)});
    }
    // Wipes last time's moving shadows by copying the still depths back. This must come before the
    // new ones are drawn and before the list is refilled.
    restore_static_shadows(moved_rects_);

    shadow_map_.bind();
    draw_casters(moving);
    moved_rects_.clear();
    for (const Visible& v : moving) {
        const render::Sphere bounds = render::transformed(v.mesh->bounds, v.item->model);
        // Turns the centre into texel coordinates. The light's view is orthographic, so there is
        // no division by w.
        const glm::vec2 at =
            (glm::vec2(light_matrix_ * glm::vec4(bounds.centre, 1)) * static_cast<float>(size));
        // A radius of 2 metres at 0.05 metres a texel reaches 40 + 2 = 42 texels. Around 100.5
        // that gives 58 to 143, rounded outward.
        const float reach = bounds.radius / placement.texel + 2;  // a texel over for the depth offset
        const glm::ivec2 lo = glm::clamp(glm::ivec2(glm::floor(at - reach)), 0, size);
        const glm::ivec2 hi = glm::clamp(glm::ivec2(glm::ceil(at + reach)), 0, size);
        // Bounds wholly off the map are clamped to nothing and need no wiping next time.
        if (lo.x < hi.x && lo.y < hi.y) add_covering(moved_rects_, {lo, hi});
    }
    Disable(GL_POLYGON_OFFSET_FILL);
    shadows_ready_ = true;
}

// Expects the depth program in use with its view matrix set. Starting from 0 makes the first
// caster bind its array, and sorting by mesh lets equal ones that follow skip it.
void SceneRenderer::draw_casters(const std::vector<Visible>& casters) {
    GLuint bound = 0;
    for (const Visible& v : casters) {
        depth_program_.set("u_model", v.item->model);
        if (v.mesh->vertex_array != bound) BindVertexArray(bound = v.mesh->vertex_array);
        draw_triangles(v.mesh->index_count, true);
    }
}

void SceneRenderer::restore_static_shadows(const std::vector<TexelRect>& rects) {
    BindFramebuffer(GL_READ_FRAMEBUFFER, static_shadow_map_.framebuffer());
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow_map_.framebuffer());
    for (const TexelRect& r : rects) {
        // Depth can only be copied with nearest filtering and between equal formats; both maps are
        // made by the same ensure call, which gives them that.
        BlitFramebuffer(r.lo.x, r.lo.y, r.hi.x, r.hi.y, r.lo.x, r.lo.y, r.hi.x, r.hi.y, GL_DEPTH_BUFFER_BIT,
                        GL_NEAREST);
    }
    BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws into whichever framebuffer the caller has bound. Opaque items go first, then the sky in
// the gaps they leave, then the blended layers, which need the finished colours beneath them.
void SceneRenderer::render_view(const render::RenderFrame& frame, const render::MeshLibrary& meshes,
                                const render::Camera& camera, glm::ivec2 size, const ViewOptions& options) {
    Viewport(0, 0, size.x, size.y);
    // Clearing depth obeys the depth mask. The clear also comes before the ready check, so a
    // renderer that failed to start still shows a plain background.
    DepthMask(GL_TRUE);
    ClearColor(options.clear_colour.r, options.clear_colour.g, options.clear_colour.b,
               options.clear_colour.a);
    Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ready_) return;
    const glm::mat4 view_projection =
        render::projection_matrix(camera, aspect_of(size)) * render::view_matrix(camera);

    // Must precede the drawing: draw_items picks its shader variants from these values, and
    // draw_decals uses them to choose its shadows.
    set_lighting(frame, camera, view_projection, options);

    Enable(GL_DEPTH_TEST);
    DepthFunc(GL_LESS);
    Disable(GL_BLEND);
    Enable(GL_CULL_FACE);
    CullFace(GL_BACK);
    draw_items(gather(frame, meshes, view_projection, camera.position, camera.culling_mask, false));
    // Stays off for the rest of the view, so transparent items show their back faces too.
    Disable(GL_CULL_FACE);
    if (options.sky) draw_sky(frame, camera, aspect_of(size));

    Enable(GL_BLEND);
    // Alpha has factors of its own so that an opaque target stays opaque: 0.5 over 1 gives 0.5 +
    // 0.5 = 1, where the colour factors would give 0.75.
    BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended layers test depth but do not write it, so one cannot hide another that is drawn
    // after it.
    DepthMask(GL_FALSE);
    const bool fog = options.fog && frame.fog.enabled;
    if (options.effects) draw_decals(frame, camera, view_projection, fog);
    // draw_decals may leave the comparison at GL_LEQUAL.
    DepthFunc(GL_LESS);
    draw_items(gather(frame, meshes, view_projection, camera.position, camera.culling_mask, true));
    if (options.effects) draw_particles(frame, camera, view_projection, fog);
    DepthMask(GL_TRUE);
    Disable(GL_BLEND);
    BindVertexArray(0);
}

void SceneRenderer::set_lighting(const render::RenderFrame& frame, const render::Camera& camera,
                                 const glm::mat4& view_projection, const ViewOptions& options) {
    const render::DirectionalLight& light = frame.light;
    // Needs both the view's wish and a map made by the latest render_shadows. The mode is then 0
    // for none, 1 for hard and 2 for soft shadows.
    const bool shadows = options.shadows && shadows_ready_;
    lighting_ = {.view_projection = view_projection,
                 .camera_position = camera.position,
                 .camera_forward = camera.rotation * glm::vec3(0, 0, 1),
                 .to_light = to_light(light),
                 .light_colour = linear(light.colour) * light.intensity,
                 .sky_ambient = linear(light.ambient),
                 .ground_ambient = linear(light.ambient) * 0.55f,
                 .fog_colour = linear(frame.fog.colour),
                 .fog = glm::vec3(frame.fog.start, frame.fog.end, options.fog && frame.fog.enabled ? 1 : 0),
                 .shadow_mode = shadows ? (light.soft_shadows ? 2 : 1) : 0,
                 .highlights = light.highlights};
    // A view without shadows leaves the map unbound, so the GPU need not finish drawing it first.
    ActiveTexture(GL_TEXTURE0 + shadow_unit);
    BindTexture(GL_TEXTURE_2D, shadows ? shadow_map_.depth().id() : 0);
    // Later texture binds act on the active unit and would otherwise replace the shadow map.
    ActiveTexture(GL_TEXTURE0);
}

// Uniform values belong to one program, so each variant needs the full set when draw_items
// switches to it.
void SceneRenderer::use_lit(Program& program) {
    const Lighting& l = lighting_;
    program.use();
    program.set("u_view_projection", l.view_projection);
    program.set("u_camera_position", l.camera_position);
    program.set("u_camera_forward", l.camera_forward);
    program.set("u_to_light", l.to_light);
    program.set("u_light_colour", l.light_colour);
    program.set("u_sky_ambient", l.sky_ambient);
    program.set("u_ground_ambient", l.ground_ambient);
    program.set("u_fog_colour", l.fog_colour);
    program.set("u_fog", l.fog);
    program.set("u_light_matrix", light_matrix_);
    // Before any map exists its size is 0; the floor of 1 avoids dividing by it.
    const float map_size = static_cast<float>(std::max(shadow_map_.size().x, 1));
    program.set("u_shadow_texel", 1.0f / map_size);
    // One and a half texels in metres, so the bias grows with coarser maps: a texel of 0.044 gives
    // 0.066.
    program.set("u_normal_bias", shadow_texel_ * 1.5f);
    program.set("u_shadow_map", shadow_unit);
}

Program* SceneRenderer::mesh_program(render::Pattern pattern, int shadow_mode, bool highlights) {
    // Gives each combination its own slot. Were shadow_modes 3, pattern 1 with mode 2 and
    // highlights would be (1 * 3 + 2) * 2 + 1 = 11. A mode of shadow_modes or more would run into
    // the next pattern's slots.
    const size_t i = (static_cast<size_t>(pattern) * shadow_modes + static_cast<size_t>(shadow_mode)) * 2 +
                     (highlights ? 1 : 0);
    if (i >= mesh_programs_.size()) return nullptr;
    Program& program = mesh_programs_[i];
    // A failed variant is remembered, so it is not compiled and logged again for each item that
    // wants it.
    if (!program.ready() && !mesh_failed_[i]) {
        // Without shadows or highlights the light changes slowly over a surface: lit per vertex.
        const bool vertex_light = shadow_mode == 0 && !highlights;
        const std::string defines = "#define PATTERN " + std::to_string(static_cast<int>(pattern)) +
                                    "\n#define SHADOWS " + std::to_string(shadow_mode) +
                                    "\n#define HIGHLIGHTS " + (highlights ? "1" : "0") +
                                    "\n#define VERTEX_LIGHT " + (vertex_light ? "1" : "0") + "\n";
        mesh_failed_[i] = !program.build("mesh", dialect_, defines + shaders::mesh_vertex,
                                         defines + shaders::mesh_fragment);
    }
    return program.ready() ? &program : nullptr;
}

// Picks the items of one pass that the mask and the view let through, in drawing order. The result
// points into frame.items, so it must not outlive the frame.
std::vector<SceneRenderer::Visible> SceneRenderer::gather(const render::RenderFrame& frame,
                                                          const render::MeshLibrary& meshes,
                                                          const glm::mat4& view_projection, glm::vec3 eye,
                                                          uint32_t mask, bool transparent) {
    const render::Frustum frustum(view_projection);
    std::vector<Visible> shown;
    for (const render::DrawItem& item : frame.items) {
        if (is_transparent(item) != transparent || !(item.layers & mask)) continue;
        const MeshCache::Entry* mesh = cache_.get(item.mesh, meshes);
        if (!mesh) continue;
        const render::Sphere bounds = render::transformed(mesh->bounds, item.model);
        if (!frustum.intersects(bounds)) continue;
        // Opaque: by the far side of the bounds, so a huge ground plane comes after what stands on it
        // and llvmpipe's early depth test skips the hidden part. Transparent: back to front.
        const float distance = glm::length(bounds.centre - eye);
        // A ground plane 10 away with radius 500 sorts at 510, after a crate 20 away with radius 1
        // at 21. Distances are negated for transparent items, so the farthest sorts first.
        const float order = transparent ? -distance : distance + bounds.radius;
        // Half-octave bands keep most of the early depth test's gain while grouping equal meshes.
        const int band = transparent ? 0 : static_cast<int>(2 * std::log2(std::max(order, 1.0f)));
        // As an example of the bands, orders from 8 to about 11.3 share band 6, and 12 falls in
        // band 7. Anything below 1 counts as 1, in band 0.
        shown.push_back({&item, mesh, order, band});
    }
    std::sort(shown.begin(), shown.end(), [transparent](const Visible& a, const Visible& b) {
        if (transparent) return a.order < b.order;
        // Within a band, equal patterns come together to save program switches, then equal meshes
        // to save binds, and only then does nearness decide.
        return std::tie(a.band, a.item->pattern, a.mesh->vertex_array, a.order) <
               std::tie(b.band, b.item->pattern, b.mesh->vertex_array, b.order);
    });
    return shown;
}

void SceneRenderer::draw_items(const std::vector<Visible>& items) {
    GLuint bound = 0;
    GLenum front = GL_CW;
    // Sets GL to the value held in front, so that the comparison below starts from the true state.
    FrontFace(front);
    Program* current = nullptr;
    for (const Visible& v : items) {
        Program* program = mesh_program(v.item->pattern, lighting_.shadow_mode, lighting_.highlights);
        // An item whose shader variant failed to build is left out; the others still draw.
        if (!program) continue;
        if (program != current) use_lit(*(current = program));
        const glm::mat3 basis(v.item->model);
        // The view mirrors handedness (see view_matrix); a mirrored model mirrors it back.
        if (const GLenum f = glm::determinant(basis) < 0 ? GL_CCW : GL_CW; f != front) FrontFace(front = f);
        program->set("u_model", v.item->model);
        // The inverse transpose keeps normals at right angles to surfaces under uneven scaling,
        // where the model matrix itself would tilt them.
        program->set("u_normal_matrix", glm::inverseTranspose(basis));
        program->set("u_colour", linear(v.item->colour));
        program->set("u_pattern_size", std::max(v.item->pattern_size, 0.01f));
        if (v.mesh->vertex_array != bound) BindVertexArray(bound = v.mesh->vertex_array);
        draw_triangles(v.mesh->index_count, true);
    }
    FrontFace(GL_CW);
}

void SceneRenderer::draw_sky(const render::RenderFrame& frame, const render::Camera& camera, float aspect) {
    // Lets through sky at exactly the cleared depth, which GL_LESS would reject.
    DepthFunc(GL_LEQUAL);
    DepthMask(GL_FALSE);
    // An orthographic view looks along one ray everywhere.
    const float tan_half = camera.orthographic ? 0.0f : std::tan(glm::radians(camera.fov) / 2);
    // Both sky programs need the same values. At a field of view of 90 degrees and aspect 16:9,
    // right is 1.78 long and up is 1; in an orthographic view both are zero, leaving only the
    // forward ray.
    const auto set_sky = [&](Program& p) {
        p.use();
        p.set("u_ray_forward", camera.rotation * glm::vec3(0, 0, 1));
        p.set("u_ray_right", camera.rotation * glm::vec3(tan_half * aspect, 0, 0));
        p.set("u_ray_up", camera.rotation * glm::vec3(0, tan_half, 0));
        p.set("u_zenith", linear(frame.sky.zenith));
        p.set("u_horizon", linear(frame.sky.horizon));
        p.set("u_ground", linear(frame.sky.ground));
        p.set("u_to_light", to_light(frame.light));
        p.set("u_sun_colour", frame.sky.sun_disc ? linear(frame.light.colour) : glm::vec3(0));
        p.set("u_fog_colour", linear(frame.fog.colour));
        p.set("u_fog_on", frame.fog.enabled ? 1.0f : 0.0f);
    };
    BindVertexArray(empty_vertex_array_);
    set_sky(sky_program_);
    draw_sky_cells(sky_program_, {-1, -1, 1, 1}, sky_columns);
    // tan_half is zero in an orthographic view, and sun_patch would divide by it.
    if (frame.sky.sun_disc && !camera.orthographic) {
        if (const auto patch =
                sun_patch(glm::inverse(camera.rotation) * to_light(frame.light), tan_half, aspect)) {
            // Blending is off at this point, so the patch simply replaces the sky already drawn
            // there.
            set_sky(sun_program_);
            draw_sky_cells(sun_program_, *patch, 1);
        }
    }
    DepthMask(GL_TRUE);
    DepthFunc(GL_LESS);
}

void SceneRenderer::draw_sky_cells(Program& program, glm::vec4 rect, int columns) {
    program.set("u_rect", rect);
    program.set("u_columns", columns);
    // Two triangles a cell and no vertex data: 16 columns make 16 * 16 * 6 = 1536 vertices.
    draw_triangles(columns * columns * 6, false);
}

void SceneRenderer::draw_particles(const render::RenderFrame& frame, const render::Camera& camera,
                                   const glm::mat4& view_projection, bool fog) {
    if (frame.particles.empty()) return;
    // Far ones first, so nearer discs blend over them.
    std::vector<const render::Particle*> order;
    order.reserve(frame.particles.size());
    for (const auto& p : frame.particles) order.push_back(&p);
    const auto distance = [&](const render::Particle* p) {
        return glm::length(p->position - camera.position);
    };
    // Sorts pointers, as the frame is const and its particles must stay in place.
    std::sort(order.begin(), order.end(), [&](auto* a, auto* b) { return distance(a) > distance(b); });

    std::vector<QuadVertex> vertices;
    vertices.reserve(order.size() * 6);
    for (const render::Particle* p : order) {
        // The six vertices of a particle share its centre and differ only in the corner, so the
        // quad takes its extent from the corner, the size and the camera axes set below.
        for (const glm::vec2 c : quad_corners)
            vertices.push_back({p->position, {c, p->size}, linear(p->colour)});
    }
    particle_program_.use();
    particle_program_.set("u_view_projection", view_projection);
    particle_program_.set("u_camera_right", camera.rotation * glm::vec3(1, 0, 0));
    particle_program_.set("u_camera_up", camera.rotation * glm::vec3(0, 1, 0));
    particle_program_.set("u_camera_position", camera.position);
    particle_program_.set("u_fog", glm::vec3(frame.fog.start, frame.fog.end, fog ? 1 : 0));
    particle_program_.set("u_fog_colour", linear(frame.fog.colour));
    draw_quads(vertices);
}

void SceneRenderer::draw_decals(const render::RenderFrame& frame, const render::Camera& camera,
                                const glm::mat4& view_projection, bool fog) {
    std::vector<QuadVertex> vertices;
    const auto add = [&](const std::vector<render::Decal>& decals) {
        for (const render::Decal& d : decals) {
            // along and across reach from the centre to the edges, so a mark is twice as long and
            // wide as they are. Corner (-1, -1) lies at centre - along - across.
            for (const glm::vec2 c : quad_corners)
                vertices.push_back(
                    {d.centre + c.y * d.along + c.x * d.across, {c, d.round ? 1 : 0}, linear(d.colour)});
        }
    };
    add(frame.decals);
    // Blob shadows stand in for the map in views without one; drawing both would darken the ground
    // twice.
    if (lighting_.shadow_mode == 0) add(frame.blob_shadows);
    if (vertices.empty()) return;
    // Pulled toward the camera in depth, so a mark wins over the surface it lies on without floating.
    DepthFunc(GL_LEQUAL);
    Enable(GL_POLYGON_OFFSET_FILL);
    // Negative values bring the depth nearer to the camera, the opposite of the offset in the
    // shadow pass.
    PolygonOffset(-1.0f, -4.0f);
    decal_program_.use();
    decal_program_.set("u_view_projection", view_projection);
    decal_program_.set("u_camera_position", camera.position);
    decal_program_.set("u_fog", glm::vec3(frame.fog.start, frame.fog.end, fog ? 1 : 0));
    draw_quads(vertices);
    Disable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::draw_triangles(GLsizei count, bool indexed) {
    if (indexed)
        DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    else
        DrawArrays(GL_TRIANGLES, 0, count);
    // Shadow casters, sky and quads all pass through here, so the counts take in every pass and
    // not just the visible items.
    ++counts_.draws;
    counts_.triangles += count / 3;
}

// Decals and particles share this buffer. Each call gives it new storage, so the second upload
// does not disturb vertices an earlier draw still needs. The caller has already put its program in
// use.
void SceneRenderer::draw_quads(const std::vector<QuadVertex>& vertices) {
    BindVertexArray(particle_vertex_array_);
    BindBuffer(GL_ARRAY_BUFFER, particle_buffer_);
    BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadVertex)),
               vertices.data(), GL_STREAM_DRAW);
    draw_triangles(static_cast<GLsizei>(vertices.size()), false);
}

}  // namespace skyramp::gl
