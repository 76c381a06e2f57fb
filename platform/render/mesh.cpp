/*
 * Builds triangle meshes in code and keeps them for lookup by id or name. Flat faces go through
 * add_polygon, while round shapes and swept walls place their own vertices; both leave the winding
 * to add_triangle, which reads it off the normals. A track piece starts as a list of frames along
 * its centre line, which climb may lift and tilt before sweep_track draws the deck and rail
 * sections along it. The library numbers meshes in the order they are added, and clearing it
 * starts the numbering again under a new generation.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_inverse.hpp>

namespace skyramp::render {

void Mesh::append(const Mesh& other, const glm::mat4& transform) {
    // Taken before any vertex is added: the other mesh's indices count from its own first vertex
    // and must be shifted by this much.
    const auto base = static_cast<uint32_t>(positions.size());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
    // where the plain matrix would tilt them. It needs a transform that can be inverted, so no
    // axis may be scaled to 0.
    const glm::mat3 normal_matrix = glm::inverseTranspose(glm::mat3(transform));
    for (size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1)));
        normals.push_back(glm::normalize(normal_matrix * other.normals[i]));
        uvs.push_back(other.uvs[i]);
    }
    // A mirroring transform turns every triangle inside out; swap two corners to keep them facing out.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0;
    for (size_t i = 0; i < other.indices.size(); i += 3) {
        indices.push_back(base + other.indices[i]);
        indices.push_back(base + other.indices[i + (mirrored ? 2 : 1)]);
        indices.push_back(base + other.indices[i + (mirrored ? 1 : 2)]);
    }
}

std::pair<glm::vec3, glm::vec3> Mesh::bounds() const {
    if (positions.empty()) return {glm::vec3(0), glm::vec3(0)};
    glm::vec3 lo = positions.front(), hi = positions.front();
    for (const auto& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi};
}

namespace {

// Normalises the normal, so callers may pass one of any length but zero, and returns the new
// vertex's index for building triangles.
uint32_t add_vertex(Mesh& mesh, glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(glm::normalize(normal));
    mesh.uvs.push_back(uv);
    return static_cast<uint32_t>(mesh.positions.size() - 1);
}

// Adds a triangle wound to face the way its corners' normals point.
void add_triangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
    const auto& p = mesh.positions;
    const glm::vec3 facing = glm::cross(p[b] - p[a], p[c] - p[a]);
    const glm::vec3 wanted = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
    // Callers can list corners in either order, because a triangle facing against its summed
    // normals is turned round here. The normals must therefore be right before the triangle is
    // added.
    if (glm::dot(facing, wanted) < 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// Adds a flat convex polygon (corners in order around it) facing `normal`, uv in metres on its plane.
void add_polygon(Mesh& mesh, const std::vector<glm::vec3>& corners, glm::vec3 normal) {
    normal = glm::normalize(normal);
    // The first two corners must differ, since their edge gives the u direction; v is at right
    // angles to it within the plane.
    const glm::vec3 u_axis = glm::normalize(corners[1] - corners[0]);
    const glm::vec3 v_axis = glm::cross(normal, u_axis);
    const auto first = static_cast<uint32_t>(mesh.positions.size());
    for (const auto& c : corners) {
        add_vertex(mesh, c, normal, {glm::dot(c - corners[0], u_axis), glm::dot(c - corners[0], v_axis)});
    }
    // A fan from the first corner: 4 corners give triangles 0-1-2 and 0-2-3. This covers the
    // polygon properly only if it is convex.
    for (uint32_t i = 1; i + 1 < corners.size(); ++i) add_triangle(mesh, first, first + i, first + i + 1);
}

// A point on a path the track's cross-section is swept along: the section's x runs along `right`,
// its y along `up`.
struct PathFrame {
    glm::vec3 origin;
    glm::vec3 right;
    glm::vec3 up;
    glm::vec3 forward;
    float distance;  // metres along the path, for texture coordinates
};

using Section = std::vector<glm::vec2>;  // convex, counter-clockwise with x right and y up

glm::vec3 section_point(const PathFrame& f, glm::vec2 p) {
    return f.origin + f.right * p.x + f.up * p.y;
}

// Side walls of one section edge along the whole path; normals vary smoothly along a curve.
void sweep_edge(Mesh& mesh, const std::vector<PathFrame>& path, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 dir = glm::normalize(b - a);
    // The edge direction turned a quarter clockwise, which points out of a counter-clockwise
    // section. The deck's underside runs along (1, 0), giving (0, -1), straight down.
    const glm::vec2 outward(dir.y, -dir.x);
    // Texture u is the position along the edge measured from the section's origin, so an 8 m wide
    // deck top runs from -4 to 4 and the centre line stays at 0.
    const float ua = glm::dot(a, dir), ub = glm::dot(b, dir);
    uint32_t prev_a = 0, prev_b = 0;
    for (size_t k = 0; k < path.size(); ++k) {
        const PathFrame& f = path[k];
        const glm::vec3 n = f.right * outward.x + f.up * outward.y;
        // Each edge gets vertices of its own, so corners between neighbouring edges stay sharp
        // while frames along the path share a normal and shade smoothly.
        const uint32_t va = add_vertex(mesh, section_point(f, a), n, {ua, f.distance});
        const uint32_t vb = add_vertex(mesh, section_point(f, b), n, {ub, f.distance});
        if (k > 0) {
            add_triangle(mesh, prev_a, prev_b, vb);
            add_triangle(mesh, prev_a, vb, va);
        }
        prev_a = va;
        prev_b = vb;
    }
}

void sweep_section(Mesh& mesh, const std::vector<PathFrame>& path, const Section& section) {
    // The modulo joins the last point back to the first, closing the section.
    for (size_t i = 0; i < section.size(); ++i) {
        sweep_edge(mesh, path, section[i], section[(i + 1) % section.size()]);
    }
    // The walls leave both ends open, so each is capped with the section itself, facing backward
    // at the start and forward at the finish. The path must not be empty.
    for (const PathFrame* end : {&path.front(), &path.back()}) {
        std::vector<glm::vec3> corners;
        for (const auto& p : section) corners.push_back(section_point(*end, p));
        add_polygon(mesh, corners, end == &path.front() ? -end->forward : end->forward);
    }
}

std::vector<Section> track_sections(const TrackProfile& profile) {
    const float hw = profile.width / 2, t = profile.thickness;
    std::vector<Section> sections;
    // The driving surface is at y = 0 and the slab hangs below it, so a frame's origin lies on the
    // surface.
    if (profile.deck) sections.push_back({{-hw, 0}, {-hw, -t}, {hw, -t}, {hw, 0}});
    if (profile.rails) {
        const float rw = profile.rail_width, rh = profile.rail_height;
        sections.push_back({{hw, rh}, {hw, -t}, {hw + rw, -t}, {hw + rw, rh}});
        sections.push_back({{-hw - rw, rh}, {-hw - rw, -t}, {-hw, -t}, {-hw, rh}});
    }
    return sections;
}

Mesh sweep_track(const std::vector<PathFrame>& path, const TrackProfile& profile) {
    Mesh mesh;
    for (const auto& section : track_sections(profile)) sweep_section(mesh, path, section);
    return mesh;
}

// Bank share at a point of the arc, t in 0..1: 1 in the middle, easing to 0 at the ends.
float bank_share(float t, float ease) {
    // Without easing the bank is full right up to both ends; returning here also avoids dividing
    // by zero.
    if (ease <= 0) return 1;
    const auto rise = [ease](float x) {
        const float s = std::clamp(x / ease, 0.0f, 1.0f);
        return s * s * (3 - 2 * s);
    };
    // With ease 0.25 and t = 0.125, the first factor is at s = 0.5 and gives 0.5, the second is
    // already 1, so half the bank applies. Above 0.5 the two eases overlap and the middle no
    // longer reaches 1.
    return rise(t) * rise(1 - t);
}

}  // namespace

Mesh make_box(glm::vec3 size) {
    Mesh mesh;
    const glm::vec3 h = size / 2.0f;
    for (int axis = 0; axis < 3; ++axis) {
        // The other two axes in cyclic order span the face; four separate corners per face keep
        // the box's edges sharp.
        const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 n(0), du(0), dv(0);
            n[axis] = side;
            du[ua] = h[ua];
            dv[va] = h[va];
            const glm::vec3 c = n * h[axis];
            add_polygon(mesh, {c - du - dv, c + du - dv, c + du + dv, c - du + dv}, n);
        }
    }
    return mesh;
}

Mesh make_ramp(glm::vec3 size) {
    Mesh mesh;
    const glm::vec3 h = size / 2.0f;
    const glm::vec3 back_l(-h.x, -h.y, -h.z), back_r(h.x, -h.y, -h.z);
    const glm::vec3 front_l(-h.x, -h.y, h.z), front_r(h.x, -h.y, h.z);
    const glm::vec3 top_l(-h.x, h.y, h.z), top_r(h.x, h.y, h.z);
    add_polygon(mesh, {back_l, back_r, front_r, front_l}, {0, -1, 0});
    add_polygon(mesh, {front_l, front_r, top_r, top_l}, {0, 0, 1});
    // The slope runs along (0, size.y, size.z); this normal is perpendicular to it, as the
    // products cancel, and points up and back. add_polygon brings it to unit length.
    add_polygon(mesh, {back_l, top_l, top_r, back_r}, {0, size.z, -size.y});
    add_polygon(mesh, {back_l, front_l, top_l}, {-1, 0, 0});
    add_polygon(mesh, {back_r, top_r, front_r}, {1, 0, 0});
    return mesh;
}

Mesh make_cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Mesh mesh;
    const float hh = height / 2;
    const float step = glm::two_pi<float>() / static_cast<float>(segments);
    std::vector<glm::vec3> top, bottom;
    uint32_t prev_lo = 0, prev_hi = 0;
    // One step more than there are segments: the last column repeats the first position with u at
    // the full circumference, so the texture does not run backwards across the seam.
    for (int i = 0; i <= segments; ++i) {
        const float a = step * static_cast<float>(i);
        const glm::vec3 n(std::cos(a), 0, std::sin(a));
        const float u = radius * a;
        const uint32_t lo = add_vertex(mesh, n * radius - glm::vec3(0, hh, 0), n, {u, 0});
        const uint32_t hi = add_vertex(mesh, n * radius + glm::vec3(0, hh, 0), n, {u, height});
        if (i > 0) {
            add_triangle(mesh, prev_lo, lo, hi);
            add_triangle(mesh, prev_lo, hi, prev_hi);
        }
        // The caps leave out the repeated seam column, which would add a triangle without area.
        if (i < segments) {
            top.push_back(mesh.positions[hi]);
            bottom.push_back(mesh.positions[lo]);
        }
        prev_lo = lo;
        prev_hi = hi;
    }
    add_polygon(mesh, top, {0, 1, 0});
    add_polygon(mesh, bottom, {0, -1, 0});
    return mesh;
}

Mesh make_plane(float size_x, float size_z) {
    Mesh mesh;
    const float hx = size_x / 2, hz = size_z / 2;
    add_polygon(mesh, {{-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}}, {0, 1, 0});
    return mesh;
}

Mesh make_sphere(float radius, int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    Mesh mesh;
    // Each ring keeps a seam vertex so the texture wraps once around.
    const int row = segments + 1;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float polar = v * glm::pi<float>();
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float az = u * glm::two_pi<float>();
            const glm::vec3 n(std::sin(polar) * std::cos(az), std::cos(polar),
                              std::sin(polar) * std::sin(az));
            add_vertex(mesh, n * radius, n, {u, v});
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Vertices lie row by row: a and b are neighbours on this ring, c and d the ones below
            // them on the next.
            const auto a = static_cast<uint32_t>(r * row + s), b = a + 1;
            const auto c = static_cast<uint32_t>(a + row), d = c + 1;
            // The pole rows collapse to a point: one triangle per step there, not a flat quad.
            if (r > 0) add_triangle(mesh, a, b, d);
            if (r < rings - 1) add_triangle(mesh, a, d, c);
        }
    }
    return mesh;
}

// Lifts each frame by an eased share of `rise` over the path's `length` and pitches it to the slope there,
// so a climb leaves and meets level deck without a kink.
void climb(std::vector<PathFrame>& path, float rise, float length) {
    // A level path needs no change, and the negated test also turns away a NaN length as well as
    // zero or less.
    if (rise == 0 || !(length > 0)) return;
    for (PathFrame& f : path) {
        const float t = std::clamp(f.distance / length, 0.0f, 1.0f);
        // The height share t²(3 - 2t) has slope 6t(1 - t). For a rise of 2 over 10 m, the middle
        // is 1 m up with slope 2 · 1.5 / 10 = 0.3, and both ends have slope 0.
        const float pitch = std::atan(rise * 6 * t * (1 - t) / length);
        // Kept apart until up is worked out, because that still needs the old forward.
        const glm::vec3 forward = f.forward * std::cos(pitch) + f.up * std::sin(pitch);
        f.up = f.up * std::cos(pitch) - f.forward * std::sin(pitch);
        f.forward = forward;
        f.origin.y += rise * t * t * (3 - 2 * t);
    }
}

Mesh make_straight_track(float length, const TrackProfile& profile, float rise) {
    const glm::vec3 right(1, 0, 0), up(0, 1, 0), forward(0, 0, 1);
    constexpr float climb_step = 2.5f;  // metres between the sections of a climbing straight
    // A level straight needs only its two ends. A climbing one of 12 m gets ceil(4.8) = 5 steps,
    // and at least 2 so that the S has a point between its ends.
    const int steps = rise == 0 ? 1 : std::max(2, static_cast<int>(std::ceil(length / climb_step)));
    std::vector<PathFrame> path;
    for (int k = 0; k <= steps; ++k) {
        const float d = length * static_cast<float>(k) / static_cast<float>(steps);
        path.push_back({forward * d, right, up, forward, d});
    }
    climb(path, rise, length);
    return sweep_track(path, profile);
}

Mesh make_curved_track(const CurveShape& curve, const TrackProfile& profile) {
    const float side = curve.angle < 0 ? -1.0f : 1.0f;
    const float sweep = std::abs(curve.angle);
    // Rounding up keeps each step within segment_angle: 90 degrees at 5 gives 18 steps. The floor
    // of 0.1 prevents a division by zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(sweep / std::max(curve.segment_angle, 0.1f))));
    const float bank = glm::radians(curve.bank);
    std::vector<PathFrame> path;
    for (int k = 0; k <= steps; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        const float a = glm::radians(sweep) * t;
        const glm::vec3 forward(side * std::sin(a), 0, std::cos(a));
        const glm::vec3 right(std::cos(a), 0, -side * std::sin(a));
        // A right turn of 90 degrees at radius 20 ends at (20, 0, 20) heading +X; `side` mirrors x
        // for a left turn.
        const glm::vec3 origin(side * curve.radius * (1 - std::cos(a)), 0, curve.radius * std::sin(a));
        // Banking turns the section about the centre line so the surface leans into the bend.
        const float b = bank * bank_share(t, curve.bank_ease);
        const glm::vec3 up(0, 1, 0);
        const glm::vec3 banked_up = up * std::cos(b) + right * (side * std::sin(b));
        const glm::vec3 banked_right = right * std::cos(b) - up * (side * std::sin(b));
        path.push_back({origin, banked_right, banked_up, forward, curve.radius * a});
    }
    // The length must equal the last frame's distance, so that the climb reaches its full rise
    // exactly at the end.
    climb(path, curve.rise, curve.radius * glm::radians(sweep));
    return sweep_track(path, profile);
}

MeshId MeshLibrary::add(std::string name, Mesh mesh) {
    meshes_.push_back(std::move(mesh));
    // The size after the push is the id, so the first mesh gets 1 and 0 remains free to mean no
    // mesh.
    const MeshId id{static_cast<uint32_t>(meshes_.size())};
    // A repeated name moves to the new id; the older mesh stays reachable through its own.
    names_[std::move(name)] = id;
    return id;
}

MeshId MeshLibrary::find(std::string_view name) const {
    const auto it = names_.find(std::string(name));
    return it == names_.end() ? MeshId{} : it->second;
}

const Mesh* MeshLibrary::get(MeshId id) const {
    if (!id.valid() || id.value > meshes_.size()) return nullptr;
    return &meshes_[id.value - 1];
}

void MeshLibrary::clear() {
    meshes_.clear();
    names_.clear();
    // Ids begin at 1 again after a clear, so an old id can come to match a new mesh; holders of
    // ids or GPU copies must compare the generation.
    ++generation_;
}

}  // namespace skyramp::render
