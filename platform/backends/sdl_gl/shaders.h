#pragma once
// GLSL bodies in the common part of GLSL 330 core and GLSL ES 300; gl::Program adds the #version lines.
// Lighting runs on linear colours; each pass writes gamma-encoded colour, since the window's
// framebuffer is plain RGB (software GLX offers no sRGB visual). The encoding is gamma 2 (a square
// root), close to sRGB and far cheaper per pixel on a software rasteriser than pow().

namespace skyramp::gl::shaders {

inline constexpr const char* mesh_vertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_projection;
uniform mat4 u_light_matrix;
uniform float u_normal_bias;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_shadow;
#if VERTEX_LIGHT
uniform vec3 u_to_light;
uniform vec3 u_light_colour;
uniform vec3 u_sky_ambient;
uniform vec3 u_ground_ambient;
uniform vec3 u_camera_position;
uniform vec3 u_camera_forward;
uniform vec3 u_fog;
out vec3 v_light;
out float v_fog;
#endif
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = normalize(u_normal_matrix * a_normal);
    v_uv = a_uv;
#if VERTEX_LIGHT
    v_light = mix(u_ground_ambient, u_sky_ambient, 0.5 + 0.5 * v_normal.y) +
              u_light_colour * max(dot(v_normal, u_to_light), 0.0);
    // By depth along the view rather than distance: depth varies linearly over a triangle, so the fog
    // is exact however large the triangle, and only its clamp is left to each pixel.
    float depth = dot(world.xyz - u_camera_position, u_camera_forward);
    v_fog = u_fog.z * (depth - u_fog.x) / max(u_fog.y - u_fog.x, 0.01);
#endif
    // Looking the shadow up a little off the surface keeps lit faces from shadowing themselves.
    v_shadow = (u_light_matrix * vec4(world.xyz + v_normal * u_normal_bias, 1.0)).xyz;
    gl_Position = u_view_projection * world;
}
)";

// Built once per pattern, shadow mode and highlights (PATTERN 0..5 as render::Pattern, SHADOWS 0 off,
// 1 hard, 2 soft; HIGHLIGHTS 0 or 1): a software rasteriser runs every branch of a shader for every pixel, so
// the choice is made before compiling rather than per pixel. With neither shadows nor highlights
// (VERTEX_LIGHT 1) the light and the fog come from the vertices and only the pattern is worked out per
// pixel, far cheaper on a software rasteriser.
inline constexpr const char* mesh_fragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_shadow;
uniform vec4 u_colour;
uniform float u_pattern_size;
uniform vec3 u_to_light;
uniform vec3 u_light_colour;
uniform vec3 u_sky_ambient;
uniform vec3 u_ground_ambient;
uniform vec3 u_camera_position;
uniform vec3 u_fog_colour;
uniform vec3 u_fog;  // start, end, 1 when on
uniform sampler2DShadow u_shadow_map;
uniform float u_shadow_texel;
out vec4 o_colour;

// Box-filtered square wave: 0 or 1 in alternate cells, blended where cells get smaller than a pixel.
vec2 squares(vec2 p) {
    vec2 w = max(fwidth(p), vec2(1e-4));
    vec2 i = 2.0 * (abs(fract((p - 0.5 * w) * 0.5) - 0.5) - abs(fract((p + 0.5 * w) * 0.5) - 0.5)) / w;
    return 0.5 - 0.5 * i;
}

vec3 surface(vec3 base) {
#if PATTERN == 1
    vec2 s = squares(v_uv / u_pattern_size);
    float cell = s.x + s.y - 2.0 * s.x * s.y;
    return base * mix(1.0, 0.8, cell);
#elif PATTERN == 2
    float band = squares(vec2(v_uv.y / u_pattern_size)).x;
    return mix(base, vec3(0.92), band);
#elif PATTERN == 3
    vec2 p = v_world.xz / u_pattern_size;
    vec2 w = fwidth(p);
    vec2 d = abs(fract(p - 0.5) - 0.5);
    vec2 line = 1.0 - smoothstep(0.02 - w, 0.02 + w, d);
    float fade = clamp(1.0 - 3.0 * max(w.x, w.y), 0.0, 1.0);
    return base * mix(1.0, 0.78, max(line.x, line.y) * fade);
#elif PATTERN == 4
    // Across: v_uv.x from one edge (-size) to the other (+size); along: v_uv.y, metres.
    float across = abs(v_uv.x);
    float w = max(fwidth(across), 1e-4);
    float edge = 1.0 - smoothstep(0.14 - w, 0.14 + w, abs(across - (u_pattern_size - 0.45)));
    float dash = smoothstep(0.45, 0.55, fract(v_uv.y / 6.0)) * (1.0 - smoothstep(0.12 - w, 0.12 + w, across));
    // Lines only on the driving surface, not down the deck's sides; they fade where a pixel spans them.
    float paint = max(edge, dash) * step(0.5, v_normal.y) * clamp(1.5 - 4.0 * w, 0.0, 1.0);
    float wear = 0.94 + 0.06 * sin(v_uv.y * 0.7 + 2.0 * sin(v_uv.y * 0.13));
    return mix(base * wear, vec3(0.9, 0.88, 0.8), paint);
#elif PATTERN == 5
    vec2 p = v_world.xz;
    // Broad patches of lusher and drier grass, and mowing stripes that fade out before they shimmer.
    float patches = sin(p.x * 0.043 + 2.0 * sin(p.y * 0.027)) * sin(p.y * 0.051 + 2.0 * sin(p.x * 0.031));
    float s = p.x / u_pattern_size;
    float w = fwidth(s);
    float stripe = smoothstep(-w, w, abs(fract(s) - 0.5) - 0.25) * clamp(1.0 - 2.0 * w, 0.0, 1.0);
    return base * (0.92 + 0.12 * patches) * mix(1.0, 0.9, stripe);
#else
    return base;
#endif
}

float sunlight() {
#if SHADOWS == 0
    return 1.0;
#else
    vec3 p = v_shadow;
    vec2 edge = abs(p.xy * 2.0 - 1.0);
    float reach = max(edge.x, edge.y);
    if (reach >= 1.0 || p.z >= 1.0) return 1.0;
#if SHADOWS == 1
    float lit = texture(u_shadow_map, p);
#else
    float t = u_shadow_texel * 1.5;
    float lit = 0.25 * (texture(u_shadow_map, vec3(p.xy + vec2(-t, -t), p.z)) +
                        texture(u_shadow_map, vec3(p.xy + vec2(t, -t), p.z)) +
                        texture(u_shadow_map, vec3(p.xy + vec2(-t, t), p.z)) +
                        texture(u_shadow_map, vec3(p.xy + vec2(t, t), p.z)));
#endif
    // Fade out toward the rim of the shadowed area instead of ending at a hard line.
    return mix(lit, 1.0, smoothstep(0.85, 1.0, reach));
#endif
}

#if VERTEX_LIGHT
in vec3 v_light;
in float v_fog;
#endif

void main() {
#if VERTEX_LIGHT
    vec3 colour = surface(u_colour.rgb) * v_light;
    float fog = clamp(v_fog, 0.0, 1.0);
#else
    vec3 n = normalize(v_normal);
    vec3 base = surface(u_colour.rgb);
    float direct = max(dot(n, u_to_light), 0.0);
    float lit = direct * sunlight();
    vec3 ambient = mix(u_ground_ambient, u_sky_ambient, 0.5 + 0.5 * n.y);
#if HIGHLIGHTS
    vec3 view = normalize(u_camera_position - v_world);
    float shine = max(dot(n, normalize(view + u_to_light)), 0.0);
    shine *= shine;
    shine *= shine;
    shine *= shine;
    shine *= shine;
    shine *= shine * 0.2;
#else
    float shine = 0.0;
#endif
    vec3 colour = base * (ambient + u_light_colour * lit) + u_light_colour * shine * lit;
    float distance = length(v_world - u_camera_position);
    float fog = u_fog.z * clamp((distance - u_fog.x) / max(u_fog.y - u_fog.x, 0.01), 0.0, 1.0);
#endif
    colour = mix(colour, u_fog_colour, fog);
    o_colour = vec4(sqrt(clamp(colour, 0.0, 1.0)), u_colour.a);
}
)";

inline constexpr const char* depth_vertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_view_projection;
void main() {
    gl_Position = u_view_projection * u_model * vec4(a_position, 1.0);
}
)";

inline constexpr const char* depth_fragment = R"(
out vec4 o_colour;
void main() {
    o_colour = vec4(1.0);
}
)";

// A coarse grid over a rectangle of the screen at the far plane, drawn after the opaque geometry so only
// uncovered pixels run the fragment shader. The sky's gradient, fog bank and sun glow change slowly, so
// they are worked out per vertex; only the small patch around the sun works out its disc per pixel, with
// its own build of the fragment shader (DISC 1).
inline constexpr const char* sky_vertex = R"(
uniform vec3 u_ray_forward;
uniform vec3 u_ray_right;  // at the right edge of the screen, added to forward
uniform vec3 u_ray_up;     // at the top edge
uniform vec4 u_rect;       // the part of the screen covered, lower left and upper right corners
uniform int u_columns;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_to_light;
uniform vec3 u_sun_colour;
uniform vec3 u_fog_colour;
uniform float u_fog_on;
out vec3 v_ray;
out vec3 v_colour;
void main() {
    int corner = gl_VertexID % 6;
    int cell = gl_VertexID / 6;
    // Two triangles per cell: corners (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
    ivec2 offset = ivec2(corner == 1 || corner == 2 || corner == 4 ? 1 : 0, corner == 2 || corner >= 4 ? 1 : 0);
    vec2 at = vec2(ivec2(cell % u_columns, cell / u_columns) + offset) / float(u_columns);
    vec2 p = mix(u_rect.xy, u_rect.zw, at);
    v_ray = u_ray_forward + p.x * u_ray_right + p.y * u_ray_up;
    vec3 dir = normalize(v_ray);
    vec3 colour = dir.y >= 0.0 ? mix(u_horizon, u_zenith, sqrt(dir.y)) : mix(u_horizon, u_ground, sqrt(sqrt(-dir.y)));
    // The fog bank at the horizon meets the fogged ground without a seam.
    colour = mix(colour, u_fog_colour, u_fog_on * (1.0 - smoothstep(0.0, 0.12, abs(dir.y))));
    float sun = max(dot(dir, u_to_light), 0.0);
    float s8 = sun * sun;
    s8 *= s8;
    s8 *= s8;
    v_colour = colour + u_sun_colour * (s8 * s8 * s8 * 0.35);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* sky_fragment = R"(
in vec3 v_ray;
in vec3 v_colour;
uniform vec3 u_to_light;
uniform vec3 u_sun_colour;
out vec4 o_colour;
void main() {
    vec3 colour = v_colour;
#if DISC
    colour += u_sun_colour * smoothstep(0.9994, 0.9997, dot(normalize(v_ray), u_to_light)) * 2.0;
#endif
    o_colour = vec4(sqrt(clamp(colour, 0.0, 1.0)), 1.0);
}
)";

inline constexpr const char* particle_vertex = R"(
layout(location = 0) in vec3 a_centre;
layout(location = 1) in vec3 a_corner;  // x, y in -1..1 and the diameter
layout(location = 2) in vec4 a_colour;
uniform mat4 u_view_projection;
uniform vec3 u_camera_right;
uniform vec3 u_camera_up;
uniform vec3 u_camera_position;
uniform vec3 u_fog;
out vec2 v_corner;
out vec4 v_colour;
out float v_fog;
void main() {
    vec3 world = a_centre + (u_camera_right * a_corner.x + u_camera_up * a_corner.y) * (0.5 * a_corner.z);
    v_corner = a_corner.xy;
    v_colour = a_colour;
    v_fog = u_fog.z * clamp((length(a_centre - u_camera_position) - u_fog.x) / max(u_fog.y - u_fog.x, 0.01), 0.0, 1.0);
    gl_Position = u_view_projection * vec4(world, 1.0);
}
)";

inline constexpr const char* particle_fragment = R"(
in vec2 v_corner;
in vec4 v_colour;
in float v_fog;
uniform vec3 u_fog_colour;
out vec4 o_colour;
void main() {
    float alpha = v_colour.a * (1.0 - smoothstep(0.35, 1.0, length(v_corner)));
    if (alpha <= 0.002) discard;
    vec3 colour = mix(v_colour.rgb, u_fog_colour, v_fog);
    o_colour = vec4(sqrt(colour), alpha);
}
)";

// A mark on a surface, its corners placed on the CPU: a strip soft along its long sides, or a disc soft
// toward its rim. It darkens what it lies on, and fades into the fog rather than taking its colour.
inline constexpr const char* decal_vertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_corner;  // x, y in -1..1 and 1 for a disc
layout(location = 2) in vec4 a_colour;
uniform mat4 u_view_projection;
uniform vec3 u_camera_position;
uniform vec3 u_fog;
out vec3 v_corner;
out vec4 v_colour;
void main() {
    float fog = u_fog.z * clamp((length(a_position - u_camera_position) - u_fog.x) / max(u_fog.y - u_fog.x, 0.01), 0.0, 1.0);
    v_corner = a_corner;
    v_colour = vec4(a_colour.rgb, a_colour.a * (1.0 - fog));
    gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

inline constexpr const char* decal_fragment = R"(
in vec3 v_corner;
in vec4 v_colour;
out vec4 o_colour;
void main() {
    float reach = mix(abs(v_corner.x), length(v_corner.xy), v_corner.z);
    float alpha = v_colour.a * (1.0 - smoothstep(mix(0.55, 0.2, v_corner.z), 1.0, reach));
    if (alpha <= 0.002) discard;
    o_colour = vec4(sqrt(v_colour.rgb), alpha);
}
)";

// The reduced picture over the whole window: one triangle reaching past the screen's corners, so no
// diagonal edge has its blocks of pixels shaded once for each side.
inline constexpr const char* copy_vertex = R"(
out vec2 v_uv;
void main() {
    vec2 corner = vec2(gl_VertexID == 1 ? 2.0 : 0.0, gl_VertexID == 2 ? 2.0 : 0.0);
    v_uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* copy_fragment = R"(
in vec2 v_uv;
uniform sampler2D u_picture;
out vec4 o_colour;
void main() {
    o_colour = texture(u_picture, v_uv);
}
)";

// Draw lists of the 2D layer; their colours are already gamma-encoded. Plain fills come in runs of their
// own, drawn without a texture: a software rasteriser would pay for the filtered read over the panels'
// many pixels. In textured runs a negative texture position still marks a plain fill (the inspector's,
// the minimap's border).
inline constexpr const char* ui_vertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
uniform mat4 u_projection;
out vec2 v_uv;
out vec4 v_colour;
void main() {
    v_uv = a_uv;
    v_colour = a_colour;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

inline constexpr const char* ui_fragment = R"(
in vec2 v_uv;
in vec4 v_colour;
uniform sampler2D u_texture;
out vec4 o_colour;
void main() {
    o_colour = v_uv.x < 0.0 ? v_colour : v_colour * texture(u_texture, v_uv);
}
)";

// The font atlas holds coverage alone, in one channel: a quarter of the bytes to filter.
inline constexpr const char* ui_mask_fragment = R"(
in vec2 v_uv;
in vec4 v_colour;
uniform sampler2D u_texture;
out vec4 o_colour;
void main() {
    o_colour = v_uv.x < 0.0 ? v_colour : vec4(v_colour.rgb, v_colour.a * texture(u_texture, v_uv).r);
}
)";

inline constexpr const char* ui_plain_fragment = R"(
in vec2 v_uv;
in vec4 v_colour;
out vec4 o_colour;
void main() {
    o_colour = v_colour;
}
)";

}  // namespace skyramp::gl::shaders
