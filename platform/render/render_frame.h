#pragma once
// Everything one frame shows, filled by the game each frame and handed to a Renderer.
// World axes follow the scene: +X right, +Y up, +Z forward; a camera looks along its own +Z.
// Colours are sRGB, components 0..1. Screen positions are window pixels, origin top left.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/mesh.h"

namespace skyramp::render {

struct Camera {
    glm::vec3 position{0, 0, 0};
    glm::quat rotation{1, 0, 0, 0};  ///< +Z of this rotation is the view direction, +Y is up
    float fov = 60;                  ///< vertical field of view, degrees (perspective only)
    float near_plane = 0.3f;
    float far_plane = 1000;
    bool orthographic = false;
    float ortho_height = 100;     ///< metres seen from bottom to top edge (orthographic only)
    uint32_t culling_mask = ~0u;  ///< draws the items whose layers share a bit with this mask; the main
                                  ///< camera's mask also picks the shadow casters

    /// A camera at `eye` turned to look at `target`, keeping `up` above.
    static Camera look_at(glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0, 1, 0});
};

/// World to view space in OpenGL's convention (looking down -Z); the camera's +X stays screen right,
/// so triangles facing the camera wind clockwise on screen.
[[nodiscard]] glm::mat4 view_matrix(const Camera& camera);
/// View to clip space for a picture of the given width / height.
[[nodiscard]] glm::mat4 projection_matrix(const Camera& camera, float aspect);

struct DirectionalLight {
    glm::vec3 direction{-0.4f, -1, 0.3f};  ///< the way the light travels; need not be unit length
    glm::vec3 colour{1, 0.96f, 0.88f};
    float intensity = 1;
    glm::vec3 ambient{0.45f, 0.5f, 0.6f};  ///< light reaching shadowed faces, from the sky
    bool shadows = true;
    bool soft_shadows = true;
    float shadow_distance = 80;    ///< metres around the camera's view that receive shadows
    int shadow_resolution = 1024;  ///< shadow-map pixels along each side (256..4096); sharper costs more
    bool highlights = true;        ///< the sun's glint on surfaces facing it
};

struct Sky {
    glm::vec3 zenith{0.25f, 0.55f, 0.95f};
    glm::vec3 horizon{0.75f, 0.88f, 1.0f};
    glm::vec3 ground{0.55f, 0.6f, 0.62f};  ///< below the horizon, where no geometry covers it
    bool sun_disc = true;                  ///< a glow where the light comes from
};

/// Linear fog: none before `start` metres from the camera, full at `end`.
struct Fog {
    bool enabled = true;
    glm::vec3 colour{0.75f, 0.88f, 1.0f};
    float start = 120;
    float end = 600;
};

/// A procedural surface pattern, so plain shapes read as track, road or ground without textures.
enum class Pattern : uint8_t {
    none,
    checker,  ///< squares on the mesh's texture coordinates
    stripes,  ///< bands across the mesh's second texture coordinate (along a track)
    grid,     ///< lines on the world XZ plane (ground)
    lanes,    ///< a track's surface: edge lines and a dashed centre line; the size is half the width
    grass,    ///< mown grass on the world XZ plane, in patches and stripes; the size is a stripe's width
};

struct DrawItem {
    MeshId mesh;
    glm::mat4 model{1};
    glm::vec4 colour{1, 1, 1, 1};
    Pattern pattern = Pattern::none;
    float pattern_size = 2;  ///< metres per checker square, stripe or grid cell
    bool casts_shadow = true;
    uint32_t layers = 1;  ///< bits matched against a camera's culling mask
    /// Expected to keep its pose from frame to frame, so its shadow can be drawn once and kept; one that
    /// moves anyway only costs a redrawn shadow map.
    bool is_static = false;
};

/// A camera-facing soft disc.
struct Particle {
    glm::vec3 position{0, 0, 0};
    float size = 1;  ///< diameter, metres
    glm::vec4 colour{1, 1, 1, 1};
};

/// A soft mark lying on a surface (a skid mark, the blob shadow under a car), drawn over the opaque
/// geometry it lies on.
struct Decal {
    glm::vec3 centre{0, 0, 0};
    glm::vec3 along{0, 0, 1};   ///< half the mark's length, world space
    glm::vec3 across{1, 0, 0};  ///< half its width
    glm::vec4 colour{0, 0, 0, 0.5f};
    bool round = false;  ///< a disc fading toward its rim; otherwise a strip soft along its sides
};

/// A second view of the same world drawn into a rectangle of the screen (the minimap).
struct SecondView {
    bool enabled = false;
    Camera camera;
    glm::vec2 screen_position{0, 0};  ///< top-left corner, window pixels
    glm::vec2 screen_size{200, 200};  ///< window pixels
    glm::ivec2 resolution{256, 256};  ///< pixels rendered, scaled into the rectangle
    float corner_radius = 0;          ///< window pixels; half the size makes a round map
    glm::vec4 background{0.2f, 0.3f, 0.25f, 1};
    glm::vec4 border_colour{1, 1, 1, 0.9f};
    float border_width = 0;  ///< window pixels; 0 draws no border
};

// ---- 2D layer, drawn over the 3D picture in list order -------------------------------------

struct UiRect {
    glm::vec2 position{0, 0};  ///< top-left corner, window pixels
    glm::vec2 size{0, 0};
};

struct UiFilledRect {
    UiRect rect;
    glm::vec4 colour{1, 1, 1, 1};
    float rotation = 0;  ///< degrees clockwise on screen, about the rectangle's centre
};

struct UiRoundedRect {
    UiRect rect;
    glm::vec4 colour{1, 1, 1, 1};
    float radius = 8;         ///< corner radius, window pixels
    float outline_width = 0;  ///< 0 fills the shape; otherwise only an outline this thick
};

enum class UiFill : uint8_t {
    none,
    horizontal,  ///< shown from the left edge to `fill_amount` of the width
    vertical,    ///< shown from the bottom edge up
    radial,      ///< a sector clockwise from 12 o'clock
};

/// An image by name: one loaded with Renderer::load_image, or a built-in shape
/// ("circle", "ring", "arrow" pointing right, "triangle" pointing up). No name draws a plain rectangle;
/// an unknown name does too, and is logged once.
struct UiImage {
    UiRect rect;
    std::string sprite;
    glm::vec4 tint{1, 1, 1, 1};
    float rotation = 0;  ///< degrees clockwise on screen, about the rectangle's centre
    UiFill fill = UiFill::none;
    float fill_amount = 1;  ///< 0..1
};

enum class UiAlign : uint8_t { start, centre, end };

/// UTF-8 text laid out in a rectangle; lines break at '\n' only.
struct UiText {
    UiRect rect;
    std::string text;
    float font_size = 24;  ///< pixels from line to line
    bool bold = false;
    glm::vec4 colour{1, 1, 1, 1};
    UiAlign horizontal = UiAlign::start;
    UiAlign vertical = UiAlign::start;
    glm::vec4 shadow{0, 0, 0, 0};  ///< drop shadow one pixel in per 16 of font size; alpha 0 for none
};

/// Commands after this one are cut to the rectangle (intersected with any enclosing clip).
struct UiPushClip {
    UiRect rect;
};
/// Ends the innermost UiPushClip.
struct UiPopClip {};

using UiCommand = std::variant<UiFilledRect, UiRoundedRect, UiImage, UiText, UiPushClip, UiPopClip>;

struct RenderFrame {
    Camera camera;
    DirectionalLight light;
    Sky sky;
    Fog fog;
    std::vector<DrawItem> items;
    std::vector<Particle> particles;
    std::vector<Decal> decals;
    /// Shadows of moving things cast straight down, shown only when the light casts no shadow map.
    std::vector<Decal> blob_shadows;
    SecondView minimap;
    /// Pixels the 3D picture is rendered at, then scaled to the window; zero means the window's size.
    glm::ivec2 render_size{0, 0};
    std::vector<UiCommand> ui;
};

}  // namespace skyramp::render
