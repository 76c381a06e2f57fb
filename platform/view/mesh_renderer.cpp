/*
 * Builds procedural meshes on demand and turns a renderer's settings into draw items. Each mesh is
 * looked up in the library by a text key made from the shape fields, and is built and added only
 * when the key is new. Renderers with equal shape fields thus share a mesh, while colour, pattern
 * and transform travel with each draw item. A track or curve with rails is drawn as two meshes,
 * deck and rails; mesh() gives the joined one.
 */
#include "platform/view/mesh_renderer.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"

namespace skyramp {

void MeshRenderer::describe(Describer<MeshRenderer>& d) {
    // Shapes are built from these at load: the bounds keep every mesh small (a curve of 1e6 degrees would
    // be millions of sections) and every size finite.
    d.field("shape", &MeshRenderer::shape)
        .field("size", &MeshRenderer::size)
        .within(0, 10000)
        .field("radius", &MeshRenderer::radius)
        .within(0, 5000)
        .field("height", &MeshRenderer::height)
        .within(0, 10000)
        .field("length", &MeshRenderer::length)
        .within(0, 10000)
        .field("width", &MeshRenderer::width)
        .within(0, 1000)
        .field("thickness", &MeshRenderer::thickness)
        .within(0, 100)
        .field("rails", &MeshRenderer::rails)
        .field("curveRadius", &MeshRenderer::curveRadius)
        .within(0, 5000)
        .field("angle", &MeshRenderer::angle)
        .within(-720, 720)
        .field("bank", &MeshRenderer::bank)
        .within(-90, 90)
        .field("bankEase", &MeshRenderer::bankEase)
        .within(0, 1)
        .field("rise", &MeshRenderer::rise)
        .within(-5000, 5000)
        .field("color", &MeshRenderer::color)
        .field("railColor", &MeshRenderer::railColor)
        .field("pattern", &MeshRenderer::pattern)
        .field("patternSize", &MeshRenderer::patternSize)
        .field("castShadows", &MeshRenderer::castShadows);
}

// An unrecognised name quietly gives no pattern, the same as "none".
render::Pattern pattern_named(const std::string& name) {
    if (name == "checker") return render::Pattern::checker;
    if (name == "stripes") return render::Pattern::stripes;
    if (name == "grid") return render::Pattern::grid;
    if (name == "lanes") return render::Pattern::lanes;
    if (name == "grass") return render::Pattern::grass;
    return render::Pattern::none;
}

// Every field that build reads must appear here, or two different shapes would share one mesh. The
// default box gives "box/all:1,1,1|0.5,1|20,8,0.5,1|20,90,0,0.2|0". All fields go in whatever the
// shape, so boxes that differ only in radius still get separate meshes.
std::string MeshRenderer::key(const char* part) const {
    char text[256];
    std::snprintf(text, sizeof text, "%s/%s:%g,%g,%g|%g,%g|%g,%g,%g,%d|%g,%g,%g,%g|%g", shape.c_str(), part,
                  size.x, size.y, size.z, radius, height, length, width, thickness, rails ? 1 : 0,
                  curveRadius, angle, bank, bankEase, rise);
    return text;
}

namespace {

render::Mesh build(const MeshRenderer& r, const char* part) {
    render::TrackProfile profile;
    profile.width = r.width;
    profile.thickness = r.thickness;
    // "deck" leaves out the rails, "rails" leaves out the deck, and any other part name, such as
    // "all", keeps both as far as the rails field allows. Only track and curve use this profile.
    profile.deck = std::string(part) != "rails";
    profile.rails = r.rails && std::string(part) != "deck";
    if (r.shape == "box") return render::make_box(r.size);
    if (r.shape == "ramp") return render::make_ramp(r.size);
    if (r.shape == "cylinder") return render::make_cylinder(r.radius, r.height);
    if (r.shape == "plane") return render::make_plane(r.size.x, r.size.z);
    if (r.shape == "sphere") return render::make_sphere(r.radius);
    if (r.shape == "track") return render::make_straight_track(r.length, profile, r.rise);
    if (r.shape == "curve") {
        render::CurveShape curve;
        curve.radius = r.curveRadius;
        curve.angle = r.angle;
        curve.bank = r.bank;
        curve.bank_ease = r.bankEase;
        curve.rise = r.rise;
        return render::make_curved_track(curve, profile);
    }
    // Reached only when a mesh is built, so an unknown shape whose box is already in the library
    // is not logged again.
    log::error(r.game_object().path() + ": MeshRenderer: unknown shape \"" + r.shape + "\", drawn as a box");
    return render::make_box(r.size);
}

}  // namespace

render::MeshId MeshRenderer::part_mesh(render::MeshLibrary& library, const char* part) const {
    const std::string k = key(part);
    if (auto id = library.find(k); id.valid()) return id;
    return library.add(k, build(*this, part));
}

render::MeshId MeshRenderer::mesh(render::MeshLibrary& library) const {
    return part_mesh(library, "all");
}

void MeshRenderer::draw(render::MeshLibrary& library, std::vector<render::DrawItem>& out) const {
    const Mat4 model = transform().world_matrix();
    // The layer is clamped because a shift outside 0 to 31 is undefined: layer 40 becomes bit 31
    // and layer -1 becomes bit 0.
    const std::uint32_t layers = 1u << std::clamp(game_object().layer, 0, 31);
    auto item = [&](render::MeshId mesh, const Color& c) {
        render::DrawItem d;
        d.mesh = mesh;
        d.model = model;
        d.colour = {c.r, c.g, c.b, c.a};
        d.pattern = pattern_named(pattern);
        d.pattern_size = patternSize;
        d.casts_shadow = castShadows;
        d.layers = layers;
        out.push_back(d);
    };
    // An item carries a single colour and pattern, so the rails need a mesh and an item of their
    // own.
    if (is_track() && rails) {
        item(part_mesh(library, "deck"), color);
        // Taken before the push, so this is the index the rails item will have; an index stays
        // valid when the vector grows.
        auto rails_item = out.size();
        item(part_mesh(library, "rails"), railColor);
        // The lambda gave the rails the renderer's own pattern; they are striped whatever that is,
        // with the same patternSize.
        out[rails_item].pattern = render::Pattern::stripes;
        return;
    }
    // A track or curve without rails also ends here, its "all" mesh then holding just the deck.
    item(mesh(library), color);
}

}  // namespace skyramp
