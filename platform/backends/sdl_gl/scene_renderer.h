#pragma once
// The 3D passes: shadow map, lit meshes, sky, particles. Draws into whatever framebuffer is bound.

#include <array>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "platform/backends/sdl_gl/gl_program.h"
#include "platform/render/culling.h"
#include "platform/render/mesh.h"
#include "platform/render/render_frame.h"

namespace skyramp::gl {

/// GPU copies of a MeshLibrary's meshes, made on first use and dropped when the library is cleared.
class MeshCache {
public:
    struct Entry {
        GLuint vertex_array = 0, vertices = 0, indices = 0;
        GLsizei index_count = 0;
        render::Sphere bounds;  // in the mesh's own space
    };
    MeshCache() = default;
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;
    ~MeshCache() { clear(); }

    /// The GPU copy of `id`, uploading it now if needed; nullptr for an unknown or empty mesh.
    const Entry* get(render::MeshId id, const render::MeshLibrary& library);
    void clear();

private:
    std::deque<Entry> entries_;  // by id - 1; never-drawn ones stay zero; grows without moving entries out
                                 // from under the pointers a pass holds
    uint32_t generation_ = 0;
};

/// What one view of the world includes.
struct ViewOptions {
    bool sky = true;
    bool fog = true;
    bool shadows = true;
    bool effects = true;                 ///< particles, decals and blob shadows
    glm::vec4 clear_colour{0, 0, 0, 1};  ///< shows where neither sky nor geometry covers
};

/// A rectangle of texels, `hi` exclusive.
struct TexelRect {
    glm::ivec2 lo, hi;
};

/// Adds `rect` to `rects`, merged with those it overlaps so that no texel is copied twice over.
void add_covering(std::vector<TexelRect>& rects, TexelRect rect);

/// A corner of a particle's or a decal's quad.
struct QuadVertex {
    glm::vec3 position;  // a particle's centre; a decal's corner
    glm::vec3 corner;    // x, y in -1..1; then a particle's diameter, or 1 for a round decal
    glm::vec4 colour;
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    ~SceneRenderer();

    /// Builds the shaders; false (logged) when any fails, and then nothing is drawn.
    bool init(Dialect dialect);
    /// Renders the shadow map for the frame's light around its main camera (when shadows are on). Still
    /// casters come from a kept map, redrawn only when they, the light or the map's placement change.
    void render_shadows(const render::RenderFrame& frame, const render::MeshLibrary& meshes);
    /// Draw calls and triangles sent since the last call, for profiles.
    struct Counts {
        int draws = 0;
        int64_t triangles = 0;
    };
    Counts take_counts() { return std::exchange(counts_, {}); }
    /// Draws the world seen by `camera` into the bound framebuffer, whose size is `size`.
    void render_view(const render::RenderFrame& frame, const render::MeshLibrary& meshes,
                     const render::Camera& camera, glm::ivec2 size, const ViewOptions& options);

private:
    struct Visible {
        const render::DrawItem* item;
        const MeshCache::Entry* mesh;
        float order;  // drawn smallest first
        int band;     // opaque: distance band, drawn nearest first
    };
    /// The items a view shows: opaque ones nearest band first and by mesh within a band, transparent
    /// ones farthest first.
    std::vector<Visible> gather(const render::RenderFrame& frame, const render::MeshLibrary& meshes,
                                const glm::mat4& view_projection, glm::vec3 eye, uint32_t mask,
                                bool transparent);
    void draw_items(const std::vector<Visible>& items);
    bool ensure_shadow_maps(int size);
    void draw_casters(const std::vector<Visible>& casters);
    /// Copies the still casters' depth over `rects` of the shadow map, wiping what moved there before.
    void restore_static_shadows(const std::vector<TexelRect>& rects);
    /// Works out the mesh shaders' camera, light, fog and shadow uniforms for one view.
    void set_lighting(const render::RenderFrame& frame, const render::Camera& camera,
                      const glm::mat4& view_projection, const ViewOptions& options);
    /// Makes `program` current with this view's lighting.
    void use_lit(Program& program);
    /// The mesh shader built for a pattern, a shadow mode (0 off, 1 hard, 2 soft) and with or without
    /// highlights, built on first use; null when it does not build.
    Program* mesh_program(render::Pattern pattern, int shadow_mode, bool highlights);
    void draw_sky(const render::RenderFrame& frame, const render::Camera& camera, float aspect);
    /// A grid of `columns` by `columns` sky cells over `rect` (normalised device coordinates).
    void draw_sky_cells(Program& program, glm::vec4 rect, int columns);
    void draw_particles(const render::RenderFrame& frame, const render::Camera& camera,
                        const glm::mat4& view_projection, bool fog);
    /// The frame's decals, and its blob shadows when this view has no shadow map.
    void draw_decals(const render::RenderFrame& frame, const render::Camera& camera,
                     const glm::mat4& view_projection, bool fog);
    /// Streams quads to the particle buffer and draws them with whichever program is in use.
    void draw_quads(const std::vector<QuadVertex>& vertices);

    /// What every mesh shader of one view is given.
    struct Lighting {
        glm::mat4 view_projection{1};
        glm::vec3 camera_position{0}, camera_forward{0, 0, 1}, to_light{0, 1, 0}, light_colour{0},
            sky_ambient{0}, ground_ambient{0};
        glm::vec3 fog_colour{0}, fog{0};
        int shadow_mode = 0;
        bool highlights = true;
    };
    static constexpr size_t shadow_modes = 3;
    static constexpr size_t patterns = 6;
    static constexpr size_t mesh_builds = patterns * shadow_modes * 2;

    /// Draws `count` indices of the bound vertex array as triangles, and counts them.
    void draw_triangles(GLsizei count, bool indexed);

    Counts counts_;
    bool ready_ = false;
    Dialect dialect_ = Dialect::desktop;
    MeshCache cache_;
    std::array<Program, mesh_builds> mesh_programs_;
    std::array<bool, mesh_builds> mesh_failed_{};
    Lighting lighting_;
    Program depth_program_, sky_program_, sun_program_, particle_program_, decal_program_;
    RenderTarget shadow_map_;             // what the lit pass reads: still and moving casters
    RenderTarget static_shadow_map_;      // the still casters alone
    uint64_t static_shadow_key_ = 0;      // what static_shadow_map_ was drawn from; 0 when not drawn
    std::vector<TexelRect> moved_rects_;  // where moving casters were drawn into shadow_map_
    bool shadows_ready_ = false;          // the shadow map holds this frame's picture
    glm::mat4 light_matrix_{1};           // world to shadow-map texture space
    float shadow_texel_ = 1;              // metres per shadow-map texel
    GLuint empty_vertex_array_ = 0;
    GLuint particle_vertex_array_ = 0, particle_buffer_ = 0;
};

}  // namespace skyramp::gl
