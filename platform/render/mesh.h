#pragma once
// CPU meshes and the procedural shapes the levels are built from.
// Axes follow the scene: +X right, +Y up, +Z forward. Lengths in metres, angles in degrees.
// Triangles wind so that the cross product of their edges (b - a) x (c - a) points out of the solid.
// Texture coordinates are in metres along the surface (spheres: 0..1 around and up), so surface
// patterns keep one size on every piece.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace skyramp::render {

struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;  ///< one unit normal per position
    std::vector<glm::vec2> uvs;      ///< one per position
    std::vector<uint32_t> indices;   ///< three per triangle

    /// Appends another mesh with its positions and normals moved by `transform`.
    void append(const Mesh& other, const glm::mat4& transform = glm::mat4(1));
    [[nodiscard]] size_t triangle_count() const { return indices.size() / 3; }
    /// Smallest and largest corner of the box around all positions; zero for an empty mesh.
    [[nodiscard]] std::pair<glm::vec3, glm::vec3> bounds() const;
};

/// Box of the given full size, centred on the origin.
[[nodiscard]] Mesh make_box(glm::vec3 size);
/// Wedge inside the box of the given size centred on the origin: its slope rises along +Z from the
/// bottom of the back face (-Z) to the top of the front face (+Z).
[[nodiscard]] Mesh make_ramp(glm::vec3 size);
/// Upright cylinder along Y, centred on the origin, with capped ends; `segments` >= 3 around.
[[nodiscard]] Mesh make_cylinder(float radius, float height, int segments = 24);
/// Flat rectangle in the XZ plane at y = 0, facing +Y, centred on the origin.
[[nodiscard]] Mesh make_plane(float size_x, float size_z);
/// Sphere centred on the origin; `rings` >= 2 from pole to pole, `segments` >= 3 around.
[[nodiscard]] Mesh make_sphere(float radius, int rings = 12, int segments = 24);

/// Cross-section shared by track pieces: a slab (the deck) with side rails outside its edges, from the
/// slab's underside to `rail_height` above the surface. Deck and rails can be built apart, to colour each.
struct TrackProfile {
    float width = 8;  ///< of the driving surface, between the rails
    float thickness = 0.5f;
    bool deck = true;
    bool rails = true;
    float rail_height = 0.6f;
    float rail_width = 0.3f;
};

/// Straight piece: the driving surface's centre line runs from the origin to (0, 0, length),
/// top of the surface at y = 0, climbing `rise` metres (negative drops) on an eased S so both ends are level.
[[nodiscard]] Mesh make_straight_track(float length, const TrackProfile& profile, float rise = 0);

struct CurveShape {
    float radius = 20;        ///< of the centre line
    float angle = 90;         ///< positive turns right (toward +X), negative left
    float bank = 0;           ///< tilt across the surface; positive raises the outer edge
    float bank_ease = 0;      ///< 0..0.5: share of the arc at each end over which the bank eases in from flat
    float rise = 0;           ///< metres climbed over the arc on an eased S (a spiral); negative drops
    float segment_angle = 5;  ///< the arc is cut into steps of at most this many degrees
};

/// Curved piece: starts at the origin heading +Z with the surface top at y = 0 on the centre line,
/// and bends around a centre at (±radius, 0, 0).
[[nodiscard]] Mesh make_curved_track(const CurveShape& curve, const TrackProfile& profile);

/// Handle of a mesh in a MeshLibrary; 0 is no mesh.
struct MeshId {
    uint32_t value = 0;
    [[nodiscard]] bool valid() const { return value != 0; }
    bool operator==(const MeshId&) const = default;
};

/// Owns the meshes a scene draws. Ids stay valid until clear(); a renderer keeps GPU copies per id
/// and drops them when the generation changes.
class MeshLibrary {
public:
    /// Stores a mesh under a name and returns its id; a name given again replaces nothing and gets
    /// a new id, and find() then answers the newest.
    MeshId add(std::string name, Mesh mesh);
    /// The id stored under `name`, or an invalid id.
    [[nodiscard]] MeshId find(std::string_view name) const;
    /// The mesh of an id, or nullptr for an invalid or cleared id. The pointer lives until clear().
    [[nodiscard]] const Mesh* get(MeshId id) const;
    [[nodiscard]] size_t size() const { return meshes_.size(); }
    /// Drops every mesh and starts a new generation.
    void clear();
    [[nodiscard]] uint32_t generation() const { return generation_; }

private:
    std::deque<Mesh> meshes_;  // a deque keeps handed-out pointers valid as meshes are added
    std::unordered_map<std::string, MeshId> names_;
    uint32_t generation_ = 1;
};

}  // namespace skyramp::render
