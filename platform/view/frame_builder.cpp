/*
 * Gathers one frame from the components of the loaded scenes. A single walk lets each enabled
 * component add its draw items or be remembered as the light, atmosphere, camera or screen painter
 * to use. What was remembered is written into the frame only after the walk, because a later
 * camera can still replace an earlier choice. The screen pass then runs with the main camera
 * already set, and the screen elements follow in the order given by screen_elements. Most of the
 * helpers above turn canvas units and scene integers into the renderer's window pixels and enums.
 */
#include "platform/view/frame_builder.h"

#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_elements.h"
#include "platform/ui/ui_tree.h"
#include "platform/view/atmosphere.h"
#include "platform/view/camera.h"
#include "platform/view/ground_marks.h"
#include "platform/view/light.h"
#include "platform/view/mesh_renderer.h"
#include "platform/view/particle_system.h"
#include "platform/view/screen_pass.h"

namespace skyramp {

namespace {

glm::vec4 rgba(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

/// An element's drawn rectangle in window pixels: unrotated box and its clockwise rotation.
struct ScreenBox {
    render::UiRect rect;
    float rotation;
};

// Canvas points have their origin at the bottom left with y up, window pixels at the top left with
// y down, hence the flip in to_window. With scale 2 and a window 800 high, corners (0,0), (100,0),
// (100,50), (0,50) give a size of 200 by 100, a centre of (100,750) and a box starting at (0,700).
ScreenBox screen_box(const ScreenElement& e, glm::ivec2 window) {
    const float scale = e.canvas->scale_factor(window.x, window.y);
    Vec2 c[4];
    e.rect->corners(c);
    auto to_window = [&](Vec2 p) { return Vec2(p.x * scale, window.y - p.y * scale); };
    const Vec2 a = to_window(c[0]), b = to_window(c[1]), d = to_window(c[3]);
    // The midpoint of a diagonal stays put under rotation, so the unrotated box can be built
    // around it.
    const Vec2 centre = (to_window(c[0]) + to_window(c[2])) * 0.5f;
    // Edge lengths are measured along the turned sides, so the size is that of the element before
    // its rotation.
    const Vec2 size(glm::length(b - a), glm::length(d - a));
    // The bottom edge runs from corner 0 to 1; its direction on screen gives the clockwise turn.
    const float rotation = glm::degrees(std::atan2(b.y - a.y, b.x - a.x));
    return {{centre - size * 0.5f, size}, rotation};
}

// Scene data holds a plain int, so a number outside the enum can arrive; it matches no case and
// draws unfilled.
render::UiFill fill_of(int method) {
    switch (static_cast<FillMethod>(method)) {
        case FillMethod::horizontal:
            return render::UiFill::horizontal;
        case FillMethod::vertical:
            return render::UiFill::vertical;
        case FillMethod::radial:
            return render::UiFill::radial;
        case FillMethod::none:
            break;
    }
    return render::UiFill::none;
}

// As with fill_of, an int outside the enum falls through, here to centred text.
render::UiAlign align_of(int alignment) {
    switch (static_cast<TextAlign>(alignment)) {
        case TextAlign::left:
            return render::UiAlign::start;
        case TextAlign::right:
            return render::UiAlign::end;
        case TextAlign::center:
            break;
    }
    return render::UiAlign::centre;
}

// The image is added before the text, so on an object with both the text lies on top.
void draw_element(const ScreenElement& e, glm::ivec2 window, std::vector<render::UiCommand>& out) {
    const ScreenBox box = screen_box(e, window);
    // Font size and corner radius are in canvas units like the rectangle and need the same factor:
    // size 32 at scale 1.5 is drawn at 48 pixels.
    const float scale = e.canvas->scale_factor(window.x, window.y);
    if (const Image* image = e.object->get_component<Image>();
        image && image->enabled() && image->color.a > 0) {
        // Only a plain, unfilled rectangle gets rounded corners; with a sprite or a fill method
        // the corner radius is ignored.
        if (image->sprite.empty() && image->cornerRadius > 0 && image->fillMethod == 0)
            out.push_back(
                render::UiRoundedRect{box.rect, rgba(image->color), image->cornerRadius * scale, 0});
        else
            out.push_back(render::UiImage{box.rect, image->sprite, rgba(image->color), box.rotation,
                                          fill_of(image->fillMethod), image->fillAmount});
    }
    if (const Text* text = e.object->get_component<Text>(); text && text->enabled() && !text->text.empty()) {
        render::UiText t;
        t.rect = box.rect;
        t.text = text->text;
        t.font_size = text->fontSize * scale;
        t.bold = text->bold;
        t.colour = rgba(text->color);
        t.horizontal = align_of(text->alignment);
        t.vertical = render::UiAlign::centre;
        // Tied to the text's alpha so that the shadow fades along with it.
        t.shadow = {0, 0, 0, 0.45f * text->color.a};
        out.push_back(t);
    }
}

// Components that move their object, and with it everything beneath it. An object called still that
// something else moves costs a redrawn shadow map, never a wrong one.
constexpr const char* movers[] = {"Rigidbody",  "KinematicMover", "Animator",    "WaypointDriver",
                                  "Rotate_Obj", "tazo_rotate",    "bladeCutter", "AutoObject",
                                  "BillBoard",  "LookAtCamera"};

// The radar places its blips from afar every physics step and moves them between its two layers, so
// nothing on a blip's own line names a mover.
bool holds_still(const GameObject& object, unsigned radar_layers) {
    // The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
    // count, is undefined.
    if (object.layer >= 0 && object.layer < 32 && (radar_layers >> object.layer & 1u)) return false;
    // Starts at the object itself and climbs to the root, since a mover on an ancestor carries
    // everything below it.
    for (const GameObject* o = &object; o; o = o->parent()) {
        for (const char* mover : movers)
            if (o->get_component(mover)) return false;
    }
    return true;
}

void add_viewport_camera(const Camera& camera, glm::ivec2 window, render::SecondView& view) {
    view.enabled = true;
    view.camera = camera.view();
    const Vec4 v = camera.viewport;
    view.screen_size = {v.z * window.x, v.w * window.y};
    // The viewport is measured from the bottom, the window from the top, so the picture's top edge
    // is y plus height taken from the window height. For y 0.7 and height 0.25 in a window 800
    // high, that is 800 - 760 = 40.
    view.screen_position = {v.x * window.x, window.y - (v.y + v.w) * window.y};
    // At least 64 pixels each way, so a tiny or zero-sized viewport still has a picture to render
    // into.
    view.resolution = glm::max(glm::ivec2(view.screen_size), glm::ivec2(64));
    view.corner_radius = camera.cornerRadius * view.screen_size.x;
    view.background = rgba(camera.background);
    view.border_width = camera.borderWidth;
}

}  // namespace

void build_ui(Engine& engine, glm::ivec2 window, std::vector<render::UiCommand>& out) {
    for (const ScreenElement& e : screen_elements(engine)) draw_element(e, window, out);
}

render::RenderFrame build_frame(Engine& engine, render::MeshLibrary& meshes, glm::ivec2 window) {
    render::RenderFrame frame;
    const Device& device = engine.device();
    frame.render_size = {device.render_width, device.render_height};
    // One walk over the shown objects gathers everything drawn.
    const Light* light = nullptr;
    const Atmosphere* atmosphere = nullptr;
    const Camera* main = nullptr;
    std::vector<ScreenPainter*> painters;
    std::map<std::string, const Camera*> texture_cameras;
    const unsigned radar_layers = Layers::global().mask({"Radar", "Invisible"});
    for (Component* c : engine.find_components<Component>()) {
        if (!c->enabled()) continue;
        // Tested apart from the chain below, so a component that is a painter and also one of the
        // other kinds is handled as both.
        if (auto* painter = dynamic_cast<ScreenPainter*>(c)) painters.push_back(painter);
        if (auto* cam = dynamic_cast<Camera*>(c); cam && !cam->targetTexture.empty()) {
            // emplace keeps the first camera found for a texture name. Being first in the chain,
            // this branch also keeps such cameras from becoming the main or minimap camera.
            texture_cameras.emplace(cam->targetTexture, cam);
        } else if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
            // One renderer may add several items, so the range it added is remembered and each
            // item in it gets the same still flag.
            const size_t first = frame.items.size();
            r->draw(meshes, frame.items);
            const bool still = holds_still(r->game_object(), radar_layers);
            for (size_t i = first; i < frame.items.size(); ++i) frame.items[i].is_static = still;
        } else if (auto* p = dynamic_cast<ParticleSystem*>(c)) {
            p->draw(frame.particles);
        } else if (auto* g = dynamic_cast<GroundMarks*>(c)) {
            g->draw(frame.decals, frame.blob_shadows);
        } else if (auto* l = dynamic_cast<Light*>(c)) {
            // The first enabled light wins, and the same goes for the atmosphere below, so the
            // result depends on the order of the walk.
            if (!light) light = l;
        } else if (auto* a = dynamic_cast<Atmosphere*>(c)) {
            if (!atmosphere) atmosphere = a;
        } else if (auto* cam = dynamic_cast<Camera*>(c)) {
            // The main camera is tagged; without the tag, the first full-screen camera serves.
            if (!cam->full_screen()) {
                // The frame has room for one viewport camera; later ones are passed over.
                if (!frame.minimap.enabled) add_viewport_camera(*cam, window, frame.minimap);
            } else if (!main ||
                       (cam->game_object().tag == "MainCamera" && main->game_object().tag != "MainCamera")) {
                // A tagged camera replaces an untagged one found earlier, but not another tagged
                // one.
                main = cam;
            }
        }
    }
    if (light) frame.light = light->light();
    if (atmosphere) atmosphere->apply(frame);
    // Without a main camera, light or atmosphere, the frame keeps its own defaults for that part.
    if (main) frame.camera = main->view();
    run_screen_pass(painters, texture_cameras, window, frame);
    build_ui(engine, window, frame.ui);
    return frame;
}

}  // namespace skyramp
