#include "platform/backends/sdl_gl/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/backends/sdl_gl/shaders.h"

namespace skyramp::gl {

namespace {

constexpr GLint shadow_unit = 1;

// Gamma 2, the shaders' encoding (see shaders.h).
glm::vec3 linear(glm::vec3 srgb) {
    return srgb * srgb;
}
glm::vec4 linear(glm::vec4 srgb) {
    return {linear(glm::vec3(srgb)), srgb.a};
}

glm::vec3 to_light(const render::DirectionalLight& light) {
    const float length = glm::length(light.direction);
    return length > 1e-6f ? -light.direction / length : glm::vec3(0, 1, 0);
}

float aspect_of(glm::ivec2 size) {
    return size.y > 0 ? static_cast<float>(size.x) / size.y : 1.0f;
}

bool is_transparent(const render::DrawItem& item) {
    return item.colour.a < 0.999f;
}

// Where the shadow map looks: a square of the light's view around the part of the world in front
// of the camera, moved in whole texels so shadow edges stay still while the camera moves.
glm::mat4 light_view_projection(const render::RenderFrame& frame, int shadow_map_size) {
    const glm::vec3 towards = -to_light(frame.light);
    const float radius = std::max(frame.light.shadow_distance, 1.0f) / 2;
    const glm::vec3 centre = frame.camera.position + frame.camera.rotation * glm::vec3(0, 0, radius);
    const glm::vec3 up = std::abs(towards.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 turn = glm::lookAt(glm::vec3(0), towards, up);
    const float texel = 2 * radius / shadow_map_size;
    glm::vec3 c = glm::vec3(turn * glm::vec4(centre, 1));
    c.x = std::round(c.x / texel) * texel;
    c.y = std::round(c.y / texel) * texel;
    const float depth = std::max(radius * 2, 300.0f);  // tall pieces far up the light still cast
    return glm::ortho(-radius, radius, -radius, radius, -depth, depth) * glm::translate(glm::mat4(1), -c) *
           turn;
}

struct ParticleVertex {
    glm::vec3 centre;
    glm::vec3 corner;  // x, y in -1..1, diameter
    glm::vec4 colour;
};

}  // namespace

const MeshCache::Entry* MeshCache::get(render::MeshId id, const render::MeshLibrary& library) {
    if (library.generation() != generation_) {
        clear();
        generation_ = library.generation();
    }
    const render::Mesh* mesh = library.get(id);
    if (!mesh || mesh->indices.empty()) return nullptr;
    if (entries_.size() < id.value) entries_.resize(id.value);
    Entry& e = entries_[id.value - 1];
    if (e.vertex_array) return &e;

    std::vector<float> interleaved;
    interleaved.reserve(mesh->positions.size() * 8);
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
        const auto &p = mesh->positions[i], &n = mesh->normals[i];
        const auto& uv = mesh->uvs[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    GenVertexArrays(1, &e.vertex_array);
    GenBuffers(1, &e.vertices);
    GenBuffers(1, &e.indices);
    BindVertexArray(e.vertex_array);
    BindBuffer(GL_ARRAY_BUFFER, e.vertices);
    BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
               interleaved.data(), GL_STATIC_DRAW);
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.indices);
    BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = 8 * sizeof(float);
    for (GLuint attribute = 0; attribute < 3; ++attribute) EnableVertexAttribArray(attribute);
    VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    BindVertexArray(0);
    e.index_count = static_cast<GLsizei>(mesh->indices.size());
    e.bounds = render::bounding_sphere(*mesh);
    return &e;
}

void MeshCache::clear() {
    for (Entry& e : entries_) {
        if (!e.vertex_array) continue;
        DeleteVertexArrays(1, &e.vertex_array);
        DeleteBuffers(1, &e.vertices);
        DeleteBuffers(1, &e.indices);
    }
    entries_.clear();
}

SceneRenderer::~SceneRenderer() {
    if (empty_vertex_array_) DeleteVertexArrays(1, &empty_vertex_array_);
    if (particle_vertex_array_) DeleteVertexArrays(1, &particle_vertex_array_);
    if (particle_buffer_) DeleteBuffers(1, &particle_buffer_);
}

bool SceneRenderer::init(Dialect dialect) {
    ready_ =
        mesh_program_.build("mesh", dialect, shaders::mesh_vertex, shaders::mesh_fragment) &&
        depth_program_.build("depth", dialect, shaders::depth_vertex, shaders::depth_fragment) &&
        sky_program_.build("sky", dialect, shaders::sky_vertex, shaders::sky_fragment) &&
        particle_program_.build("particle", dialect, shaders::particle_vertex, shaders::particle_fragment);
    if (!ready_) return false;

    GenVertexArrays(1, &empty_vertex_array_);
    GenVertexArrays(1, &particle_vertex_array_);
    GenBuffers(1, &particle_buffer_);
    BindVertexArray(particle_vertex_array_);
    BindBuffer(GL_ARRAY_BUFFER, particle_buffer_);
    constexpr GLsizei stride = sizeof(ParticleVertex);
    for (GLuint attribute = 0; attribute < 3; ++attribute) EnableVertexAttribArray(attribute);
    VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ParticleVertex, centre)));
    VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ParticleVertex, corner)));
    VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ParticleVertex, colour)));
    BindVertexArray(0);

    return true;
}

void SceneRenderer::render_shadows(const render::RenderFrame& frame, const render::MeshLibrary& meshes) {
    shadows_ready_ = false;
    if (!ready_ || !frame.light.shadows) return;
    const int size = std::clamp(frame.light.shadow_resolution, 256, 4096);
    if (size != shadow_map_.size().x && shadow_map_.ensure({size, size}, false, true)) {
        BindTexture(GL_TEXTURE_2D, shadow_map_.depth().id());
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    if (!shadow_map_.framebuffer()) return;  // this size failed (logged once)
    const glm::mat4 light_vp = light_view_projection(frame, size);
    const glm::mat4 to_texture =
        glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
    light_matrix_ = to_texture * light_vp;

    shadow_map_.bind();
    DepthMask(GL_TRUE);
    Clear(GL_DEPTH_BUFFER_BIT);
    Enable(GL_DEPTH_TEST);
    DepthFunc(GL_LESS);
    Disable(GL_CULL_FACE);
    Disable(GL_BLEND);
    Enable(GL_POLYGON_OFFSET_FILL);
    PolygonOffset(2.0f, 4.0f);
    depth_program_.use();
    depth_program_.set("u_view_projection", light_vp);
    // What the main camera leaves out casts no shadow in its view either.
    for (const Visible& v :
         gather(frame, meshes, light_vp, frame.camera.position, frame.camera.culling_mask, false)) {
        if (!v.item->casts_shadow) continue;
        depth_program_.set("u_model", v.item->model);
        BindVertexArray(v.mesh->vertex_array);
        DrawElements(GL_TRIANGLES, v.mesh->index_count, GL_UNSIGNED_INT, nullptr);
    }
    Disable(GL_POLYGON_OFFSET_FILL);
    shadows_ready_ = true;
}

void SceneRenderer::render_view(const render::RenderFrame& frame, const render::MeshLibrary& meshes,
                                const render::Camera& camera, glm::ivec2 size, const ViewOptions& options) {
    Viewport(0, 0, size.x, size.y);
    DepthMask(GL_TRUE);
    ClearColor(options.clear_colour.r, options.clear_colour.g, options.clear_colour.b,
               options.clear_colour.a);
    Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ready_) return;
    const glm::mat4 view_projection =
        render::projection_matrix(camera, aspect_of(size)) * render::view_matrix(camera);

    mesh_program_.use();
    set_lighting(frame, camera, view_projection, options);

    Enable(GL_DEPTH_TEST);
    DepthFunc(GL_LESS);
    Disable(GL_BLEND);
    Enable(GL_CULL_FACE);
    CullFace(GL_BACK);
    draw_items(gather(frame, meshes, view_projection, camera.position, camera.culling_mask, false));
    Disable(GL_CULL_FACE);
    if (options.sky) draw_sky(frame, camera, aspect_of(size));

    Enable(GL_BLEND);
    BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DepthMask(GL_FALSE);
    DepthFunc(GL_LESS);
    mesh_program_.use();
    draw_items(gather(frame, meshes, view_projection, camera.position, camera.culling_mask, true));
    if (options.particles) draw_particles(frame, camera, view_projection, options.fog && frame.fog.enabled);
    DepthMask(GL_TRUE);
    Disable(GL_BLEND);
    BindVertexArray(0);
}

void SceneRenderer::set_lighting(const render::RenderFrame& frame, const render::Camera& camera,
                                 const glm::mat4& view_projection, const ViewOptions& options) {
    const render::DirectionalLight& light = frame.light;
    const bool shadows = options.shadows && shadows_ready_;
    mesh_program_.set("u_view_projection", view_projection);
    mesh_program_.set("u_camera_position", camera.position);
    mesh_program_.set("u_to_light", to_light(light));
    mesh_program_.set("u_light_colour", linear(light.colour) * light.intensity);
    mesh_program_.set("u_sky_ambient", linear(light.ambient));
    mesh_program_.set("u_ground_ambient", linear(light.ambient) * 0.55f);
    mesh_program_.set("u_fog_colour", linear(frame.fog.colour));
    mesh_program_.set("u_fog",
                      glm::vec3(frame.fog.start, frame.fog.end, options.fog && frame.fog.enabled ? 1 : 0));
    mesh_program_.set("u_shadow_mode", shadows ? (light.soft_shadows ? 2 : 1) : 0);
    mesh_program_.set("u_light_matrix", light_matrix_);
    const float map_size = static_cast<float>(std::max(shadow_map_.size().x, 1));
    mesh_program_.set("u_shadow_texel", 1.0f / map_size);
    mesh_program_.set("u_normal_bias", std::max(light.shadow_distance, 1.0f) / map_size * 1.5f);
    mesh_program_.set("u_shadow_map", shadow_unit);
    // A view without shadows leaves the map unbound, so the GPU need not finish drawing it first.
    ActiveTexture(GL_TEXTURE0 + shadow_unit);
    BindTexture(GL_TEXTURE_2D, shadows ? shadow_map_.depth().id() : 0);
    ActiveTexture(GL_TEXTURE0);
}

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
        shown.push_back({&item, mesh, transparent ? -distance : distance + bounds.radius});
    }
    std::sort(shown.begin(), shown.end(),
              [](const Visible& a, const Visible& b) { return a.order < b.order; });
    return shown;
}

void SceneRenderer::draw_items(const std::vector<Visible>& items) {
    for (const Visible& v : items) {
        const glm::mat3 basis(v.item->model);
        // The view mirrors handedness (see view_matrix); a mirrored model mirrors it back.
        FrontFace(glm::determinant(basis) < 0 ? GL_CCW : GL_CW);
        mesh_program_.set("u_model", v.item->model);
        mesh_program_.set("u_normal_matrix", glm::inverseTranspose(basis));
        mesh_program_.set("u_colour", linear(v.item->colour));
        mesh_program_.set("u_pattern", static_cast<int>(v.item->pattern));
        mesh_program_.set("u_pattern_size", std::max(v.item->pattern_size, 0.01f));
        BindVertexArray(v.mesh->vertex_array);
        DrawElements(GL_TRIANGLES, v.mesh->index_count, GL_UNSIGNED_INT, nullptr);
    }
    FrontFace(GL_CW);
}

void SceneRenderer::draw_sky(const render::RenderFrame& frame, const render::Camera& camera, float aspect) {
    DepthFunc(GL_LEQUAL);
    DepthMask(GL_FALSE);
    sky_program_.use();
    // An orthographic view looks along one ray everywhere.
    const float tan_half = camera.orthographic ? 0.0f : std::tan(glm::radians(camera.fov) / 2);
    sky_program_.set("u_ray_forward", camera.rotation * glm::vec3(0, 0, 1));
    sky_program_.set("u_ray_right", camera.rotation * glm::vec3(tan_half * aspect, 0, 0));
    sky_program_.set("u_ray_up", camera.rotation * glm::vec3(0, tan_half, 0));
    sky_program_.set("u_zenith", linear(frame.sky.zenith));
    sky_program_.set("u_horizon", linear(frame.sky.horizon));
    sky_program_.set("u_ground", linear(frame.sky.ground));
    sky_program_.set("u_to_light", to_light(frame.light));
    sky_program_.set("u_sun_colour", frame.sky.sun_disc ? linear(frame.light.colour) : glm::vec3(0));
    sky_program_.set("u_fog_colour", linear(frame.fog.colour));
    sky_program_.set("u_fog_on", frame.fog.enabled ? 1.0f : 0.0f);
    BindVertexArray(empty_vertex_array_);
    DrawArrays(GL_TRIANGLES, 0, 3);
    DepthMask(GL_TRUE);
    DepthFunc(GL_LESS);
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
    std::sort(order.begin(), order.end(), [&](auto* a, auto* b) { return distance(a) > distance(b); });

    static constexpr glm::vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    std::vector<ParticleVertex> vertices;
    vertices.reserve(order.size() * 6);
    for (const render::Particle* p : order) {
        for (const glm::vec2 c : corners) vertices.push_back({p->position, {c, p->size}, linear(p->colour)});
    }
    particle_program_.use();
    particle_program_.set("u_view_projection", view_projection);
    particle_program_.set("u_camera_right", camera.rotation * glm::vec3(1, 0, 0));
    particle_program_.set("u_camera_up", camera.rotation * glm::vec3(0, 1, 0));
    particle_program_.set("u_camera_position", camera.position);
    particle_program_.set("u_fog", glm::vec3(frame.fog.start, frame.fog.end, fog ? 1 : 0));
    particle_program_.set("u_fog_colour", linear(frame.fog.colour));
    BindVertexArray(particle_vertex_array_);
    BindBuffer(GL_ARRAY_BUFFER, particle_buffer_);
    BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ParticleVertex)),
               vertices.data(), GL_STREAM_DRAW);
    DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
}

}  // namespace skyramp::gl
