#pragma once
// Draws one procedural shape at its object's transform: a box, ramp, cylinder, plane, sphere, or a straight
// or curved (banked) track piece. Colliders that follow the drawn shape read its mesh from here.

#include <string>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"
#include "platform/render/render_frame.h"

namespace skyramp {

class MeshRenderer : public Component {
public:
    std::string shape = "box";  ///< box, ramp, cylinder, plane, sphere, track, curve
    Vec3 size{1, 1, 1};         ///< box and ramp: full size; plane: x and z
    float radius = 0.5f;        ///< cylinder and sphere
    float height = 1;           ///< cylinder
    float length = 20;          ///< track
    float width = 8;            ///< track and curve: driving surface between the rails
    float thickness = 0.5f;     ///< track and curve
    bool rails = true;          ///< track and curve
    float curveRadius = 20;     ///< curve: radius of the centre line
    float angle = 90;           ///< curve: degrees, positive turns right
    float bank = 0;             ///< curve: degrees, positive raises the outer edge
    float bankEase = 0.2f;      ///< curve: share of each end over which the bank eases in
    float rise = 0;             ///< track and curve: metres climbed end to end (negative drops), eased
    Color color{0.8f, 0.8f, 0.8f, 1};
    Color railColor{0.95f, 0.3f, 0.2f, 1};
    std::string pattern = "none";  ///< none, checker, stripes, grid
    float patternSize = 2;
    bool castShadows = true;

    static void describe(Describer<MeshRenderer>& d);

    /// The shape's mesh (deck and rails together), built once per distinct shape and kept in `library`.
    [[nodiscard]] render::MeshId mesh(render::MeshLibrary& library) const;
    /// Adds this renderer's draw items (rails apart, in their own colour) to a frame.
    void draw(render::MeshLibrary& library, std::vector<render::DrawItem>& out) const;

private:
    [[nodiscard]] std::string key(const char* part) const;
    [[nodiscard]] render::MeshId part_mesh(render::MeshLibrary& library, const char* part) const;
    [[nodiscard]] bool is_track() const { return shape == "track" || shape == "curve"; }
};

[[nodiscard]] render::Pattern pattern_named(const std::string& name);

}  // namespace skyramp
