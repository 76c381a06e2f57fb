/*
 * Tests the mesh builders by measuring their geometry rather than comparing stored vertices.
 * Closed shapes go through one parameterised test, where expect_well_formed checks indices,
 * normals and windings and signed_volume is then compared with a volume worked out by formula.
 * Where a track piece ends, how wide it is and how it banks are read from bounds and vertex
 * normals. Two shared profiles, with and without rails, serve the track tests. The last test
 * covers the library that hands out mesh ids.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh.h"

namespace skyramp::render {
namespace {

// Volume enclosed by a closed mesh, positive when its triangles face outward.
double signed_volume(const Mesh& m) {
    double v = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const glm::dvec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                         c = m.positions[m.indices[i + 2]];
        // Each triangle forms a tetrahedron with the origin, of signed volume a . (b x c) / 6. In
        // a closed mesh the parts outside the shape cancel, so the origin may lie anywhere.
        // Reversing every winding negates the sum.
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

// Structural faults: ranges, sizes, unit normals, degenerate triangles, windings that disagree with
// the normals the lighting uses.
void expect_well_formed(const Mesh& m, const std::string& name) {
    ASSERT_FALSE(m.indices.empty()) << name;
    ASSERT_EQ(m.indices.size() % 3, 0u) << name;
    ASSERT_EQ(m.normals.size(), m.positions.size()) << name;
    ASSERT_EQ(m.uvs.size(), m.positions.size()) << name;
    // Has to come before the triangle loop, which uses the indices without a check.
    for (uint32_t index : m.indices) ASSERT_LT(index, m.positions.size()) << name;
    for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f) << name;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // The cross product's length is twice the triangle's area, so this rejects collapsed
        // corners and zero-width slivers.
        ASSERT_GT(glm::length(face), 1e-7f) << name << ": degenerate triangle " << i / 3;
        for (uint32_t corner : {a, b, c}) {
            // Only the sign matters: smooth normals may lean away from the flat face, but by less
            // than 90 degrees.
            ASSERT_GT(glm::dot(face, m.normals[corner]), 0)
                << name << ": triangle " << i / 3 << " faces away";
        }
    }
}

const TrackProfile deck_only{.width = 6, .thickness = 0.5f, .rails = false};
const TrackProfile railed{
    .width = 6, .thickness = 0.5f, .rails = true, .rail_height = 0.8f, .rail_width = 0.3f};

double section_area(const TrackProfile& p) {
    // Each rail runs from the underside of the deck to rail_height above it, hence the sum of the
    // two heights. For railed this is 6 * 0.5 + 2 * 0.3 * (0.8 + 0.5) = 3.78; for deck_only it is
    // 3.
    return p.width * p.thickness + (p.rails ? 2.0 * p.rail_width * (p.rail_height + p.thickness) : 0.0);
}

// A polygonal arc of `steps` chords runs slightly inside the true one.
double chord_factor(double degrees, int steps) {
    // Half the angle of one chord: 90 degrees in 18 steps gives 5 degrees each, so half is 0.0436
    // radians and the factor about 0.9997.
    const double half = glm::radians(degrees) / steps / 2;
    return std::sin(half) / half;
}

struct ClosedCase {
    std::string name;
    // A function rather than a finished mesh, so the builder runs inside the test body and not
    // while the cases are being listed.
    std::function<Mesh()> build;
    double volume;
    double tolerance;  // relative
};

class ClosedMeshes : public testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedMeshes, AreWellFormedAndEncloseTheirVolumeFacingOut) {
    const ClosedCase& c = GetParam();
    const Mesh mesh = c.build();
    expect_well_formed(mesh, c.name);
    // The tolerance is a share of the volume: for the box, 24 * 1e-5 allows an error of 0.00024.
    EXPECT_NEAR(signed_volume(mesh), c.volume, c.volume * c.tolerance) << c.name;
}

const double curve_length = 20 * glm::radians(90.0);

// Expected volumes follow the faceted shape where a formula is easy: a 32-sided prism of radius 1
// and height 2 holds 32 * sin(2 pi / 32) = 6.243, not the true cylinder's 6.283. The sphere is
// compared with the ideal one, so it gets a wide 2 percent.
INSTANTIATE_TEST_SUITE_P(
    Builders, ClosedMeshes,
    testing::Values(
        ClosedCase{"box",
                   [] {
                       return make_box({2, 3, 4});
                   },
                   24, 1e-5},
        ClosedCase{"ramp",
                   [] {
                       // A ramp is half of its bounding box: 2 * 3 * 4 / 2 = 12.
                       return make_ramp({2, 3, 4});
                   },
                   12, 1e-5},
        ClosedCase{"cylinder", [] { return make_cylinder(1, 2, 32); },
                   32 * std::sin(glm::two_pi<double>() / 32), 1e-4},
        ClosedCase{"sphere", [] { return make_sphere(1, 24, 48); }, 4.0 / 3.0 * glm::pi<double>(), 0.02},
        ClosedCase{"straight deck", [] { return make_straight_track(10, deck_only); },
                   10 * section_area(deck_only), 1e-5},
        ClosedCase{"straight railed", [] { return make_straight_track(10, railed); },
                   10 * section_area(railed), 1e-5},
        ClosedCase{"right curve", [] { return make_curved_track({.radius = 20, .angle = 90}, railed); },
                   curve_length* section_area(railed) * chord_factor(90, 18), 1e-3},
        ClosedCase{"left curve", [] { return make_curved_track({.radius = 20, .angle = -90}, railed); },
                   curve_length* section_area(railed) * chord_factor(90, 18), 1e-3},
        ClosedCase{"banked curve",
                   [] { return make_curved_track({.radius = 20, .angle = 90, .bank = 25}, deck_only); },
                   // Banking turns the slab about its top centre line, swinging its middle (0.25 m below)
                   // outward by 0.25 m * sin(bank).
                   glm::radians(90.0) * (20 + 0.25 * std::sin(glm::radians(25.0))) * section_area(deck_only) *
                       chord_factor(90, 18),
                   1e-3},
        ClosedCase{"mirrored box",
                   [] {
                       Mesh m;
                       // A scale of -1 on one axis reverses every winding. append() has to turn
                       // the triangles back, or the volume would come out as -24 and the faces
                       // would disagree with their normals.
                       m.append(make_box({2, 3, 4}), glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1)));
                       return m;
                   },
                   24, 1e-5}),
    [](const testing::TestParamInfo<ClosedCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            // Test names may hold only letters, digits and underscores, so "straight deck" becomes
            // "straight_deck".
            if (ch == ' ') ch = '_';
        }
        return name;
    });

TEST(Plane, FacesUpAtGroundLevel) {
    const Mesh plane = make_plane(4, 6);
    // A plane encloses nothing, so it gets the structural checks but no volume check.
    expect_well_formed(plane, "plane");
    for (const glm::vec3& n : plane.normals) EXPECT_EQ(n, glm::vec3(0, 1, 0));
    const auto [lo, hi] = plane.bounds();
    EXPECT_EQ(lo, glm::vec3(-2, 0, -3));
    EXPECT_EQ(hi, glm::vec3(2, 0, 3));
}

TEST(Ramp, SlopeRisesTowardPlusZ) {
    const Mesh ramp = make_ramp({2, 1, 4});
    for (size_t i = 0; i < ramp.positions.size(); ++i) {
        const glm::vec3 n = ramp.normals[i];
        if (n.y <= 0.1f) continue;  // the slope is the only face looking up
        EXPECT_LT(n.z, 0) << "a slope rising along +Z faces back toward -Z";
        // Rising 1 over a run of 4, the slope has a normal along (0, 4, -1), so y over -z is run
        // over rise, 4.
        EXPECT_NEAR(n.y / -n.z, 4.0f, 1e-4f);
    }
}

// Where pieces start and end decides whether they join up in a level.
TEST(TrackPieces, StartAtTheOriginAndRunWhereTheyPoint) {
    struct Case {
        const char* name;
        Mesh mesh;
        glm::vec3 lo, hi;
    };
    const float w = deck_only.width / 2, t = deck_only.thickness;
    // Pieces start at the origin heading +Z with the driving surface at y = 0 and the slab below
    // it. The right turn circles (20, 0, 0) and ends at (20, 0, 20). Its outer edge, at radius 20
    // + 3, starts at x = -3 and ends at z = 23, which gives the bounds; the left turn mirrors them
    // in x.
    const Case cases[] = {
        {"straight", make_straight_track(12, deck_only), {-w, -t, 0}, {w, 0, 12}},
        {"right turn ends heading +X",
         make_curved_track({.radius = 20, .angle = 90}, deck_only),
         {-w, -t, 0},
         {20, 0, 20 + w}},
        {"left turn ends heading -X",
         make_curved_track({.radius = 20, .angle = -90}, deck_only),
         {-20, -t, 0},
         {w, 0, 20 + w}},
    };
    for (const Case& c : cases) {
        const auto [lo, hi] = c.mesh.bounds();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(lo[axis], c.lo[axis], 1e-3f) << c.name << " axis " << axis;
            EXPECT_NEAR(hi[axis], c.hi[axis], 1e-3f) << c.name << " axis " << axis;
        }
    }
}

TEST(TrackPieces, RailsStandOutsideTheDrivingWidth) {
    const auto [lo, hi] = make_straight_track(5, railed).bounds();
    // The width covers the deck alone, so the rails add to it: 6 / 2 + 0.3 = 3.3 on each side.
    EXPECT_NEAR(hi.x, railed.width / 2 + railed.rail_width, 1e-5f);
    EXPECT_NEAR(lo.x, -railed.width / 2 - railed.rail_width, 1e-5f);
    EXPECT_NEAR(hi.y, railed.rail_height, 1e-5f);
    TrackProfile rails_alone = railed;
    rails_alone.deck = false;
    // Without the deck's 6 * 0.5, the section is 3.78 - 3 = 0.78, and 5 long gives 3.9.
    EXPECT_NEAR(signed_volume(make_straight_track(5, rails_alone)), 5 * (section_area(railed) - 6 * 0.5),
                1e-4);
}

// Upward faces of the driving surface, with how far round the arc they are (0..1).
struct SurfacePoint {
    glm::vec3 position, normal;
    float along;
};
std::vector<SurfacePoint> surface_points(const Mesh& m, float radius, float degrees) {
    std::vector<SurfacePoint> points;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        // Keeps faces tilted up to 60 degrees. The sides of a slab banked by 20 degrees have a
        // normal y of at most sin(20) = 0.34 and are dropped, as is the underside.
        if (m.normals[i].y < 0.5f) continue;
        // The second texture coordinate is read as the distance along the centre line, so dividing
        // by the arc length, 20 * 1.571 = 31.4 here, gives 0 to 1. Pass the size of the turn
        // without its sign, or the fraction turns negative.
        points.push_back({m.positions[i], m.normals[i], m.uvs[i].y / (radius * glm::radians(degrees))});
    }
    return points;
}

TEST(TrackPieces, BankTiltsTheSurfaceIntoTheBend) {
    for (const float turn : {90.0f, -90.0f}) {
        const float bank = 20;
        const Mesh m = make_curved_track({.radius = 20, .angle = turn, .bank = bank}, deck_only);
        // The bend's centre lies 20 to the side of the start: +X for a right turn, -X for a left
        // one.
        const glm::vec3 centre(turn > 0 ? 20 : -20, 0, 0);
        const auto points = surface_points(m, 20, 90);
        ASSERT_FALSE(points.empty());
        for (const SurfacePoint& p : points) {
            EXPECT_NEAR(glm::degrees(std::acos(p.normal.y)), bank, 0.01f) << "turn " << turn;
            const glm::vec3 inward =
                glm::normalize(glm::vec3(centre.x - p.position.x, 0, centre.z - p.position.z));
            // A surface banked 20 degrees into the bend gives sin(20) = 0.34; banked outward it
            // would give -0.34, which the tilt check above cannot tell apart.
            EXPECT_GT(glm::dot(p.normal, inward), 0.3f)
                << "turn " << turn << ": the surface must lean into the bend";
            // The outer half of the surface is above the centre line, the inner half below.
            const float from_centre =
                glm::length(glm::vec2(p.position.x - centre.x, p.position.z - centre.z));
            // Points near the centre line have a height close to 0, where rounding could decide
            // the sign, so they are skipped.
            if (std::abs(from_centre - 20) > 0.5f) {
                EXPECT_EQ(p.position.y > 0, from_centre > 20) << "turn " << turn;
            }
        }
    }
}

TEST(TrackPieces, BankEasesInFromFlatEnds) {
    const Mesh m = make_curved_track({.radius = 20, .angle = 90, .bank = 20, .bank_ease = 0.25f}, deck_only);
    for (const SurfacePoint& p : surface_points(m, 20, 90)) {
        // Rounding can push a unit normal's y just above 1, for which acos returns NaN.
        const float tilt = glm::degrees(std::acos(std::min(p.normal.y, 1.0f)));
        if (p.along < 0.01f || p.along > 0.99f) {
            EXPECT_NEAR(tilt, 0, 0.01f) << "ends join flat pieces";
        } else if (p.along > 0.25f && p.along < 0.75f) {
            // With an ease of 0.25 the full bank must hold over the middle half. Points within the
            // easing stretches are not checked, so the shape of the transition is left open.
            EXPECT_NEAR(tilt, 20, 0.01f);
        }
    }
}

TEST(MeshLibrary, HandsOutStableIdsUntilCleared) {
    MeshLibrary library;
    const MeshId box = library.add("box", make_box(glm::vec3(1)));
    const Mesh* first = library.get(box);
    // Enough additions to make growing storage reallocate; meshes held directly in a vector would
    // move and leave first dangling.
    for (int i = 0; i < 100; ++i) library.add("filler " + std::to_string(i), make_box(glm::vec3(1)));
    EXPECT_EQ(library.get(box), first) << "pointers stay valid as meshes are added";
    EXPECT_EQ(library.find("box"), box);
    EXPECT_FALSE(library.find("nothing").valid());
    EXPECT_EQ(library.get(MeshId{}), nullptr);

    // Adding under a name already in use gives a new id, and the name then finds the newer mesh.
    const MeshId newer = library.add("box", make_plane(1, 1));
    EXPECT_NE(newer, box);
    EXPECT_EQ(library.find("box"), newer);

    const uint32_t generation = library.generation();
    library.clear();
    // The number changes on clear(), so a holder of old ids can notice that they no longer count.
    EXPECT_NE(library.generation(), generation);
    EXPECT_EQ(library.get(box), nullptr);
    EXPECT_FALSE(library.find("box").valid());
}

}  // namespace
}  // namespace skyramp::render
