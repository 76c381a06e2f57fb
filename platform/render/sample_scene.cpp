/*
 * Builds a demonstration scene: a raised track with a jump, a car, scenery, a minimap and game
 * controls. The constructor registers the meshes and records the unmoving items once; frame()
 * copies those items and adds whatever depends on the time or the window. Nothing is carried over
 * between frames, so the same time and window give the same picture. The course constants are
 * shared by the track pieces, their pillars and the trees, which keeps them lined up when one
 * changes.
 */
#include "platform/render/sample_scene.h"

#include <cmath>
#include <cstdio>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace skyramp::render {

namespace {

constexpr float deck = 8;  // height of the track surface above the ground
constexpr float curve_radius = 30;
const TrackProfile profile{.width = 9, .thickness = 0.6f, .rail_height = 0.7f, .rail_width = 0.35f};

constexpr glm::vec4 asphalt{0.34f, 0.36f, 0.42f, 1};
constexpr glm::vec4 rail_red{0.86f, 0.16f, 0.12f, 1};
constexpr glm::vec4 concrete{0.8f, 0.8f, 0.82f, 1};
constexpr glm::vec4 ramp_yellow{1.0f, 0.74f, 0.1f, 1};

// Applies the scale first, then the yaw in degrees about +Y, then the move, so `scale` is measured
// along the mesh's own axes.
glm::mat4 place(glm::vec3 position, float yaw = 0, glm::vec3 scale = glm::vec3(1)) {
    return glm::scale(
        glm::rotate(glm::translate(glm::mat4(1), position), glm::radians(yaw), glm::vec3(0, 1, 0)), scale);
}

// The course: a straight with a kicker, a gap, a landing straight, a banked U-turn and a way back.
constexpr float kicker_start = 10, kicker_end = 22, landing_start = 40, curve_start = 90;

// Runs from z -30 up to 0 in five seconds, then jumps back, staying short of the kicker at 10. At
// 7 seconds, 42 wraps to 12 and z is -18.
glm::vec3 car_position(float seconds) {
    const float z = -30 + std::fmod(seconds * 6.0f, 30.0f);
    return {0, deck, z};
}

UiText label(glm::vec2 at, glm::vec2 size, std::string text, float font, UiAlign h = UiAlign::centre) {
    UiText t;
    t.rect = {at, size};
    t.text = std::move(text);
    t.font_size = font;
    t.bold = true;
    t.horizontal = h;
    t.vertical = UiAlign::centre;
    t.shadow = {0, 0, 0, 0.45f};
    return t;
}

void add_controls(RenderFrame& frame, glm::vec2 window, float seconds) {
    // Sizes are laid out for a window 900 pixels high and scaled by its height; at 1080 k is 1.2.
    // Offsets from the right and bottom edges use the real window size.
    const float k = window.y / 900.0f;
    auto& ui = frame.ui;
    // Steering arrows, bottom left.
    for (int side = 0; side < 2; ++side) {
        const glm::vec2 centre(k * (120 + side * 190), window.y - k * 120);
        const glm::vec2 size(k * 150);
        ui.push_back(
            UiImage{.rect = {centre - size / 2.0f, size}, .sprite = "circle", .tint = {1, 1, 1, 0.32f}});
        const glm::vec2 arrow(k * 70);
        // The built-in arrow points right, so the left button turns it half way round.
        ui.push_back(UiImage{.rect = {centre - arrow / 2.0f, arrow},
                             .sprite = "arrow",
                             .tint = {1, 1, 1, 0.95f},
                             .rotation = side == 0 ? 180.0f : 0.0f});
    }
    // Pedals, bottom right.
    struct Pedal {
        const char* name;
        glm::vec4 colour;
        glm::vec2 size;
        // From the window's right edge to the pedal's left edge: BRAKE covers 330 to 210 and GAS
        // 175 to 40, before scaling.
        float right;
    };
    for (const Pedal& p : {Pedal{"BRAKE", {0.86f, 0.2f, 0.18f, 0.9f}, {120, 170}, 330},
                           Pedal{"GAS", {0.18f, 0.74f, 0.3f, 0.9f}, {135, 215}, 175}}) {
        const glm::vec2 size = p.size * k;
        const glm::vec2 at(window.x - k * p.right, window.y - k * 40 - size.y);
        ui.push_back(UiRoundedRect{.rect = {at, size}, .colour = p.colour, .radius = 22 * k});
        ui.push_back(UiRoundedRect{
            .rect = {at, size}, .colour = {1, 1, 1, 0.85f}, .radius = 22 * k, .outline_width = 4 * k});
        ui.push_back(label(at, size, p.name, 30 * k));
    }
    // Time and level, top left.
    ui.push_back(UiRoundedRect{.rect = {{k * 24, k * 20}, {k * 300, k * 112}},
                               .colour = {0.05f, 0.1f, 0.2f, 0.55f},
                               .radius = 18 * k});
    char time[16];
    // Counts from 45 down to 1 and starts over, so it does not show 00; at 50 seconds it reads
    // 00:40.
    std::snprintf(time, sizeof time, "00:%02d", 45 - static_cast<int>(seconds) % 45);
    ui.push_back(label({k * 40, k * 26}, {k * 280, k * 60}, time, 54 * k, UiAlign::start));
    // The two escaped bytes are a middle dot in UTF-8. The space after them ends the escape, which
    // would otherwise take in the E of the next word as a hex digit.
    ui.push_back(
        label({k * 40, k * 84}, {k * 280, k * 36}, "LEVEL 3  \xC2\xB7  EXPERT", 22 * k, UiAlign::start));
    // Boost bar: a full-size bar cut to the amount left.
    const glm::vec2 bar_at(k * 24, k * 148), bar_size(k * 300, k * 26);
    const float boost = 0.65f;
    ui.push_back(
        UiRoundedRect{.rect = {bar_at, bar_size}, .colour = {0.05f, 0.1f, 0.2f, 0.55f}, .radius = 13 * k});
    // Clipping a full-size bar, rather than drawing a shorter one, keeps the left corners' shape
    // and cuts the right end straight. At 0.65, 195 of 300 units show.
    ui.push_back(UiPushClip{.rect = {bar_at, {bar_size.x * boost, bar_size.y}}});
    ui.push_back(
        UiRoundedRect{.rect = {bar_at, bar_size}, .colour = {0.2f, 0.75f, 1.0f, 1}, .radius = 13 * k});
    // Must come before the label, or NITRO would be cut at the same edge.
    ui.push_back(UiPopClip{});
    ui.push_back(label(bar_at, bar_size, "NITRO", 18 * k));
    // Speed gauge beside the pedals.
    const glm::vec2 gauge(k * 150), gauge_at(window.x - k * 520, window.y - k * 190);
    ui.push_back(UiImage{.rect = {gauge_at, gauge}, .sprite = "ring", .tint = {0, 0, 0, 0.35f}});
    // Drawn over the dark ring, which stays visible as the unfilled part; 0.62 sweeps about 223
    // degrees.
    ui.push_back(UiImage{.rect = {gauge_at, gauge},
                         .sprite = "ring",
                         .tint = {1.0f, 0.8f, 0.15f, 1},
                         .fill = UiFill::radial,
                         .fill_amount = 0.62f});
    ui.push_back(label(gauge_at, gauge, "128\nkm/h", 26 * k));
    // Checkpoint marker under the minimap.
    const glm::vec2 diamond(k * 22);
    ui.push_back(UiFilledRect{
        .rect = {{window.x - k * 226, k * 262}, diamond}, .colour = {1, 0.8f, 0.15f, 1}, .rotation = 45});
    ui.push_back(label({window.x - k * 196, k * 252}, {k * 160, k * 40}, "CP 2/4", 26 * k, UiAlign::start));
}

void add_exhaust(RenderFrame& frame, glm::vec3 car, float seconds) {
    for (int i = 0; i < 36; ++i) {
        // Spreads the 36 puffs evenly over one cycle of about 0.59 seconds, so old ones restart
        // while others are midway.
        const float age = std::fmod(static_cast<float>(i) / 36.0f + seconds * 1.7f, 1.0f);
        const float side = i % 2 == 0 ? -0.55f : 0.55f;
        // Depends on the index rather than on chance, so a puff drifts steadily sideways instead
        // of jittering between frames.
        const float wobble = std::sin(static_cast<float>(i) * 12.9898f) * 0.35f * age;
        const glm::vec3 at = car + glm::vec3(side + wobble, 0.55f + age * 1.2f, -2.3f - age * 5.0f);
        const glm::vec4 hot{1.0f, 0.78f, 0.2f, 0.9f}, smoke{0.75f, 0.75f, 0.78f, 0.0f};
        // The colour reaches zero alpha as age nears 1, which hides the jump back to the exhaust.
        frame.particles.push_back({at, 0.35f + age * 1.1f, glm::mix(hot, smoke, age)});
    }
}

}  // namespace

SampleScene::SampleScene() {
    // These shared shapes come first because the build functions use their ids. Box and cylinder
    // are one unit across, so a scale gives their full size; the sphere has radius 1, so its scale
    // gives half sizes.
    box_ = meshes_.add("box", make_box(glm::vec3(1)));
    cylinder_ = meshes_.add("cylinder", make_cylinder(0.5f, 1, 20));
    sphere_ = meshes_.add("sphere", make_sphere(1, 12, 20));
    build_course();
    build_scenery();
}

// The returned reference is for adjusting the item at once, as the ground does with casts_shadow;
// a later add may move the items in memory.
DrawItem& SampleScene::add(MeshId mesh, const glm::mat4& model, glm::vec4 colour, Pattern pattern,
                           float pattern_size) {
    return scenery_.emplace_back(DrawItem{
        .mesh = mesh, .model = model, .colour = colour, .pattern = pattern, .pattern_size = pattern_size});
}

void SampleScene::build_course() {
    const CurveShape curve{.radius = curve_radius, .angle = 180, .bank = 20, .bank_ease = 0.2f};
    TrackProfile deck_only = profile, rails_only = profile;
    deck_only.rails = false;
    rails_only.deck = false;
    // Deck and rails are separate meshes so each gets its own colour and pattern.
    const auto add_piece = [&](const std::string& name, const auto& build, const glm::mat4& at) {
        add(meshes_.add(name, build(deck_only)), at, asphalt, Pattern::checker, 4.5f);
        add(meshes_.add(name + " rails", build(rails_only)), at, rail_red, Pattern::stripes, 2);
    };
    const auto straight = [&](const std::string& name, float length, const glm::mat4& at) {
        add_piece(
            name, [length](const TrackProfile& p) { return make_straight_track(length, p); }, at);
    };
    // Covers z -60 to 22, ending with the kicker; the landing starts at 40, leaving a gap of 18.
    straight("run-up", kicker_end + 60, place({0, deck, -60}));
    straight("landing", curve_start - landing_start, place({0, deck, landing_start}));
    add_piece(
        "bend", [&curve](const TrackProfile& p) { return make_curved_track(curve, p); },
        place({0, deck, curve_start}));
    // The half turn of radius 30 comes out 60 to the side at the same z, so the way back starts
    // there, faces the other way and ends at z -30.
    straight("return", 120, place({2 * curve_radius, deck, curve_start}, 180));

    const MeshId kicker = meshes_.add("kicker", make_ramp({profile.width, 2.4f, kicker_end - kicker_start}));
    // Positioned by its middle: half its height of 2.4 above the deck, and z 16 between 10 and 22.
    add(kicker, place({0, deck + 1.2f, (kicker_start + kicker_end) / 2}), ramp_yellow, Pattern::stripes,
        1.5f);

    // Pillars under the straights and around the bend.
    const float pillar_height = deck - profile.thickness;
    // Uses just x and z of `top`; the height is fixed at 7.4, from the ground to the underside of
    // the deck.
    const auto pillar = [&](glm::vec3 top) {
        add(cylinder_, place({top.x, pillar_height / 2, top.z}, 0, {1.4f, pillar_height, 1.4f}), concrete);
    };
    for (float z = -54; z < kicker_end; z += 16) pillar({0, 0, z});
    for (float z = landing_start + 6; z < curve_start; z += 16) pillar({0, 0, z});
    for (float z = curve_start - 8; z > -30; z -= 16) pillar({2 * curve_radius, 0, z});
    // Steps of 30 degrees without either end, where the straights have their own pillars nearby.
    // At i = 3 the pillar stands at the far point, x 30 and z 120.
    for (int i = 1; i < 6; ++i) {
        const float a = glm::pi<float>() * static_cast<float>(i) / 6;
        pillar({curve_radius * (1 - std::cos(a)), 0, curve_start + curve_radius * std::sin(a)});
    }
}

void SampleScene::build_scenery() {
    const MeshId ground = meshes_.add("ground", make_plane(3000, 3000));
    // The ground only receives shadows: drawing it into the shadow map would fill all of it.
    add(ground, glm::mat4(1), {0.46f, 0.72f, 0.33f, 1}, Pattern::grid, 6).casts_shadow = false;
    // Hills far off, half sunk into the ground.
    const glm::vec4 hill{0.38f, 0.62f, 0.3f, 1};
    for (int i = 0; i < 9; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / 9 + 0.3f;
        const float r = 380 + 90 * std::sin(static_cast<float>(i) * 2.1f);
        const glm::vec3 size(90 + 30 * std::cos(static_cast<float>(i)), 35 + 15 * std::sin(i * 1.3f), 80);
        // Turning each hill by its own angle sets its x size across the line to the middle of the
        // scene.
        add(sphere_, place({r * std::sin(a), -4, r * std::cos(a)}, glm::degrees(a), size), hill)
            .casts_shadow = false;
    }
    // Trees beside the course.
    for (int i = 0; i < 26; ++i) {
        const float z = -70 + static_cast<float>(i) * 9.0f;
        // Even trees stand at x -22 to -32 and odd ones at 82 to 92, clear of both straights at 0
        // and 60.
        const float x = (i % 2 == 0 ? -1 : 1) * (22 + 10 * std::abs(std::sin(static_cast<float>(i) * 1.7f))) +
                        (i % 2 == 0 ? 0 : 2 * curve_radius);
        const float height = 3 + 2 * std::abs(std::cos(static_cast<float>(i) * 0.9f));
        add(cylinder_, place({x, height / 2, z}, 0, {0.6f, height, 0.6f}), {0.45f, 0.3f, 0.18f, 1});
        // The crown's radius is at least 1.6 and its centre 1.2 above the trunk, so the two always
        // overlap.
        add(sphere_,
            place({x, height + 1.2f, z}, 0, glm::vec3(2.2f + 0.6f * std::sin(static_cast<float>(i)))),
            {0.2f, 0.52f, 0.22f, 1});
    }
    // Crates stacked by the kicker.
    for (int i = 0; i < 5; ++i) {
        // Integer division makes the rows: crates 0 to 2 rest on the ground, 3 and 4 on top. Crate
        // 4 sits at x -11.1, y 3.
        const glm::vec3 at(-9.0f - (i % 3) * 2.1f, 1 + (i / 3) * 2.0f, 14.0f + (i % 2) * 0.3f);
        add(box_, place(at, 8.0f * i, glm::vec3(2)), {0.95f, 0.55f, 0.15f, 1}, Pattern::checker, 1);
    }
}

void SampleScene::add_car(RenderFrame& frame, glm::vec3 position) const {
    // Scales before rolling, so `size` is in the part's own axes: a wheel's 0.36 height becomes
    // its width once rolled by 90 degrees.
    const auto part = [&](MeshId mesh, glm::vec3 offset, glm::vec3 size, glm::vec4 colour, float roll = 0) {
        glm::mat4 m = glm::translate(glm::mat4(1), position + offset);
        m = glm::rotate(m, glm::radians(roll), glm::vec3(0, 0, 1));
        frame.items.push_back({.mesh = mesh, .model = glm::scale(m, size), .colour = colour});
    };
    const float wheel = 0.4f;
    part(box_, {0, wheel + 0.3f, 0}, {2.0f, 0.6f, 4.3f}, {0.92f, 0.14f, 0.12f, 1});
    part(box_, {0, wheel + 0.85f, -0.35f}, {1.7f, 0.55f, 2.0f}, {0.14f, 0.2f, 0.3f, 1});
    part(box_, {0, wheel + 0.9f, -2.0f}, {2.1f, 0.1f, 0.45f}, {0.1f, 0.1f, 0.12f, 1});
    for (float x : {-1.0f, 1.0f}) {
        for (float z : {-1.4f, 1.4f})
            part(cylinder_, {x, wheel, z}, {2 * wheel, 0.36f, 2 * wheel}, {0.08f, 0.08f, 0.09f, 1}, 90);
    }
    // A marker only the minimap shows.
    frame.items.push_back({.mesh = sphere_,
                           .model = place(position + glm::vec3(0, 6, 0), 0, glm::vec3(4, 0.5f, 4)),
                           .colour = {1, 0.85f, 0.1f, 1},
                           .casts_shadow = false,
                           .layers = map_layer});
}

RenderFrame SampleScene::frame(float seconds, glm::ivec2 window) const {
    RenderFrame frame;
    const glm::vec3 car = car_position(seconds);
    frame.camera = Camera::look_at(car + glm::vec3(-2.5f, 5.5f, -11), car + glm::vec3(0.5f, 0.8f, 8));
    frame.camera.fov = 62;
    // Hides the car's map marker here; the minimap camera keeps its default mask and so draws it.
    frame.camera.culling_mask = ~map_layer;
    frame.light.direction = {-0.5f, -1.0f, 0.45f};
    frame.fog = {.enabled = true, .colour = frame.sky.horizon, .start = 150, .end = 900};
    // A copy, so a caller may change the returned items without touching the stored scenery.
    frame.items = scenery_;
    add_car(frame, car);
    add_exhaust(frame, car, seconds);

    const float k = static_cast<float>(window.y) / 900.0f;
    frame.minimap.enabled = true;
    // Looks straight down, where the default up would be parallel to the view; +Z as up puts the
    // way ahead at the top of the map.
    frame.minimap.camera = Camera::look_at(car + glm::vec3(0, 60, 0), car, {0, 0, 1});
    frame.minimap.camera.orthographic = true;
    frame.minimap.camera.ortho_height = 140;
    frame.minimap.camera.near_plane = 1;
    frame.minimap.camera.far_plane = 200;
    frame.minimap.screen_size = glm::vec2(230 * k);
    frame.minimap.screen_position = {static_cast<float>(window.x) - 254 * k, 20 * k};
    // Half of the 230 side, which makes the map round; change both together.
    frame.minimap.corner_radius = 115 * k;
    frame.minimap.border_width = 4 * k;
    frame.minimap.background = {0.4f, 0.62f, 0.3f, 1};
    add_controls(frame, glm::vec2(window), seconds);
    return frame;
}

}  // namespace skyramp::render
