/*
 * Drives a PhysicsWorld through its public calls and compares the result with values worked out by
 * hand. Tests create bodies from descriptions, step the world at a fixed rate, then read poses,
 * velocities, contact events or ray hits. Contact events are gathered after each step, since a
 * later step replaces them. The fixture supplies a fresh world per test, while parameterised tests
 * build their own. Refused or altered bodies are observed through a log sink attached for the
 * length of the test.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>

#include "platform/store/log.h"
#include "tests/platform/physics/tracks.h"

namespace skyramp::physics {
namespace {

// Seconds per game step, so one simulated second is 50 steps.
constexpr double step = 0.02;

// The last argument holds half extents, so the default is a cube with edges of 1. A mass of 0
// makes the body static, as the ground uses it.
BodyDesc box_at(glm::vec3 position, float mass = 1.0f, glm::vec3 half = glm::vec3(0.5f)) {
    BodyDesc desc;
    desc.shape = Shape::box(half);
    desc.mass = mass;
    desc.pose.position = position;
    return desc;
}

// Centre at -1 plus half height 1 puts the top face at y = 0, so a resting body's height can be
// read straight from its y. The user value 100 identifies the ground in ray hits.
BodyDesc ground() {
    BodyDesc desc = box_at({0.0f, -1.0f, 0.0f}, 0.0f, {50.0f, 1.0f, 50.0f});
    desc.user = 100;
    return desc;
}

class World : public ::testing::Test {
protected:
    // Rounding instead of truncating keeps a quotient just below a whole number from losing a
    // step: 0.1 s gives 5 steps.
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / step)); ++i) world.step(step);
    }
    /// Steps for `seconds` and keeps every contact event, in order.
    std::vector<ContactEvent> record(double seconds) {
        std::vector<ContactEvent> all;
        for (int i = 0; i < static_cast<int>(std::lround(seconds / step)); ++i) {
            world.step(step);
            all.insert(all.end(), world.contacts().begin(), world.contacts().end());
        }
        return all;
    }
    PhysicsWorld world;
};

std::size_t count(const std::vector<ContactEvent>& events, ContactChange change) {
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(),
                                                  [&](const ContactEvent& e) { return e.change == change; }));
}

// [SECTION] ids

TEST_F(World, DestroyedBodyReadsAsMissingEvenWhenItsSlotIsReused) {
    // The second body takes over the first one's index, yet the two ids compare unequal. That
    // difference is what lets a stale id be refused in reads, writes and destruction instead of
    // reaching the new occupant.
    const BodyId first = world.create_body(box_at({0, 5, 0}));
    world.destroy_body(first);
    const BodyId second = world.create_body(box_at({3, 5, 0}));

    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second, first);
    EXPECT_FALSE(world.exists(first));
    EXPECT_FALSE(world.pose(first).has_value());
    EXPECT_FALSE(world.linear_velocity(first).has_value());
    EXPECT_FALSE(world.user(first).has_value());
    EXPECT_FALSE(world.set_pose(first, {}));
    EXPECT_FALSE(world.add_velocity(first, {1, 0, 0}));
    EXPECT_FALSE(world.set_linear_drag(first, 3.0f));
    world.destroy_body(first);  // a second destroy of the stale id must not touch the new body
    ASSERT_TRUE(world.exists(second));
    EXPECT_FLOAT_EQ(world.pose(second)->position.x, 3.0f);
    // A default id names no body, even while the world holds one.
    EXPECT_FALSE(world.exists(BodyId{}));
}

struct BadBody {
    const char* name;
    BodyDesc desc;
};

class RefusedBody : public ::testing::TestWithParam<BadBody> {};

TEST_P(RefusedBody, IsLoggedAndReadsAsMissing) {
    auto capture = std::make_shared<CaptureSink>();
    const auto attached = log::attach(capture);
    PhysicsWorld world;

    const BodyId id = world.create_body(GetParam().desc);

    EXPECT_FALSE(world.exists(id));
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_EQ(capture->lines[0].level, LogLevel::error);
    // A reverse search limited to position 0 is a prefix test: the message has to begin with this
    // text.
    EXPECT_EQ(capture->lines[0].text.rfind("physics: ", 0), 0u) << capture->lines[0].text;
    world.step(step);  // the world goes on without it
}

BodyDesc with_shape(Shape shape) {
    BodyDesc desc;
    desc.shape = std::move(shape);
    return desc;
}

BodyDesc with_layer(std::uint32_t layer) {
    BodyDesc desc;
    desc.layer = layer;
    return desc;
}

// Each row breaks one rule. The out-of-range mesh has two vertices but uses index 2; the mesh
// without area has three vertices on one line; layer 32 lies one past the last bit of a 32-bit
// layer mask.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, RefusedBody,
    ::testing::Values(
        BadBody{"flat_box", with_shape(Shape::box({1, 0, 1}))}, BadBody{"negative_mass", box_at({}, -1.0f)},
        BadBody{"sphere_without_radius", with_shape(Shape::sphere(0))},
        BadBody{"mesh_index_out_of_range", with_shape(Shape::mesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}))},
        BadBody{"mesh_without_area", with_shape(Shape::mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}))},
        BadBody{"empty_compound", with_shape(Shape::compound({}))},
        BadBody{"layer_out_of_range", with_layer(32)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(World, DynamicMeshIsMadeStaticWithAnError) {
    auto capture = std::make_shared<CaptureSink>();
    const auto attached = log::attach(capture);
    BodyDesc desc = with_shape(testing::road({{0, 0}, {10, 0}}, 4));
    // A nonzero mass asks for a moving body, which a mesh cannot be. The body is kept rather than
    // refused, so after a second it must still stand at y = 0, with one error logged.
    desc.mass = 5.0f;

    const BodyId mesh = world.create_body(desc);
    run(1.0);

    ASSERT_TRUE(world.exists(mesh));
    EXPECT_FLOAT_EQ(world.pose(mesh)->position.y, 0.0f);
    EXPECT_EQ(capture->lines.size(), 1u);
}

struct RestingShape {
    const char* name;
    Shape shape;
    float height;  // of the body's origin once at rest on the ground
};

class ShapeOnGround : public ::testing::TestWithParam<RestingShape> {};

TEST_P(ShapeOnGround, RestsAtItsSize) {
    PhysicsWorld world;
    world.create_body(ground());
    BodyDesc desc = box_at({0, 3, 0}, 2.0f);
    desc.shape = GetParam().shape;
    const BodyId body = world.create_body(desc);
    // 150 steps are 3 s, enough for the drop from y = 3 and for settling.
    for (int i = 0; i < 150; ++i) world.step(step);
    EXPECT_NEAR(world.pose(body)->position.y, GetParam().height, 0.03f);
}

// The expected height is the distance from the origin to the lowest point. The capsule's length 2
// includes its round ends, giving 1. The compound's lower box reaches down to -0.5 - 0.2 = -0.7,
// so its origin rests at 0.7 even though no box is centred there.
INSTANTIATE_TEST_SUITE_P(Kinds, ShapeOnGround,
                         ::testing::Values(RestingShape{"box", Shape::box({1, 0.25f, 1}), 0.25f},
                                           RestingShape{"sphere", Shape::sphere(0.4f), 0.4f},
                                           RestingShape{"capsule_standing", Shape::capsule(0.3f, 2.0f), 1.0f},
                                           RestingShape{
                                               "compound_below_its_origin",
                                               Shape::compound({{{1, 0.2f, 1}, {{0, -0.5f, 0}}},
                                                                {{0.2f, 0.2f, 0.2f}, {{0, 0.5f, 0}}}}),
                                               0.7f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Boxes sliding over a mesh cut into many small triangles glide as on a single plane.
TEST_F(World, SlidingOverInnerMeshEdgesDoesNotBump) {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
    // 80 cells of 0.5 make a strip from x = -5 to 35, long enough for the slide of about 16 that
    // follows.
    constexpr std::uint32_t cells = 80;
    for (std::uint32_t i = 0; i <= cells; ++i) {
        for (std::uint32_t j = 0; j <= 4; ++j)
            vertices.push_back({0.5f * static_cast<float>(i) - 5, 0, 0.5f * static_cast<float>(j) - 1});
    }
    for (std::uint32_t i = 0; i < cells; ++i) {
        for (std::uint32_t j = 0; j < 4; ++j) {
            // Each column along x holds 5 vertices, so adding 5 reaches the same z in the next
            // column. The order a, a + 1, b goes along +z and then +x, which makes the triangles
            // face up.
            const std::uint32_t a = i * 5 + j, b = a + 5;
            indices.insert(indices.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    }
    BodyDesc floor = with_shape(Shape::mesh(vertices, indices));
    // With friction at zero on both bodies, a loss of speed points to a bump at an inner edge.
    floor.friction = 0.0f;
    world.create_body(floor);
    BodyDesc slider = box_at({0, 0.25f, 0}, 1.0f, {0.25f, 0.25f, 0.25f});
    slider.friction = 0.0f;
    const BodyId box = world.create_body(slider);
    // The box settles before it is launched, so landing movement does not count towards the
    // highest point.
    run(0.5);
    world.set_linear_velocity(box, {8, 0, 0});

    float highest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        world.step(step);
        highest = std::max(highest, world.pose(box)->position.y);
    }
    // The centre rests at 0.25, which leaves 0.02 for a bump. At speed 8, 100 steps cover 16, so
    // 15.5 allows very little braking.
    EXPECT_LT(highest, 0.27f);
    EXPECT_GT(world.pose(box)->position.x, 15.5f);
}

// [SECTION] motion

class Drag : public ::testing::TestWithParam<float> {};

// Each game step scales the velocity by 1/(1 + drag·dt), linear and angular alike.
TEST_P(Drag, ScalesVelocityOncePerGameStep) {
    PhysicsWorld world;
    BodyDesc desc = box_at({0, 10, 0});
    // Without gravity, drag is the one thing that changes the velocities.
    desc.gravity = false;
    desc.linear_drag = GetParam();
    desc.angular_drag = GetParam();
    const BodyId body = world.create_body(desc);
    world.set_linear_velocity(body, {10, 0, 0});
    world.set_angular_velocity(body, {0, 2, 0});

    constexpr int steps = 50;
    for (int i = 0; i < steps; ++i) world.step(step);

    // For drag 2 a step keeps 1/1.04 of the velocity, and 50 steps keep about 0.141, so 10 falls
    // to about 1.41. Applying the drag once per sub-step instead would give another result.
    const float kept = std::pow(1.0f / (1.0f + GetParam() * static_cast<float>(step)), steps);
    EXPECT_NEAR(world.linear_velocity(body)->x, 10.0f * kept, 1e-3f);
    EXPECT_NEAR(world.angular_velocity(body)->y, 2.0f * kept, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Values, Drag, ::testing::Values(0.0f, 0.5f, 2.0f, 30.0f));

TEST_F(World, RaisingLinearDragSlowsAFallingBody) {
    const BodyId plain = world.create_body(box_at({0, 50, 0}));
    const BodyId raised = world.create_body(box_at({5, 50, 0}));
    // Both bodies fall alike for the first half second, so the later difference comes from the
    // raised drag. Falling speeds are negative in y, hence the minus signs in the comparison.
    run(0.5);
    ASSERT_TRUE(world.set_linear_drag(raised, 4.0f));
    run(0.5);

    EXPECT_FLOAT_EQ(*world.linear_drag(raised), 4.0f);
    EXPECT_LT(-world.linear_velocity(raised)->y, 0.8f * -world.linear_velocity(plain)->y);
    EXPECT_GT(world.pose(raised)->position.y, world.pose(plain)->position.y);
}

TEST_F(World, VelocityChangesIgnoreMassAndInertia) {
    // The masses lie far apart and the box has three different half extents, so a call that
    // divided by mass or inertia would miss the exact values. No step runs in between, so the two
    // bodies sharing one position never push each other.
    for (float mass : {0.5f, 2000.0f}) {
        BodyDesc desc = box_at({0, 10, 0}, mass, {0.5f, 1.0f, 2.0f});
        desc.gravity = false;
        const BodyId body = world.create_body(desc);
        ASSERT_TRUE(world.add_velocity(body, {1, 2, 3}));
        ASSERT_TRUE(world.add_velocity(body, {1, 0, 0}));
        ASSERT_TRUE(world.add_angular_velocity(body, {0, 0.5f, 0}));
        EXPECT_EQ(*world.linear_velocity(body), glm::vec3(2, 2, 3)) << mass;
        EXPECT_EQ(*world.angular_velocity(body), glm::vec3(0, 0.5f, 0)) << mass;
    }
}

TEST_F(World, KinematicBodyGlidesToItsTargetAndPushesWhatIsInTheWay) {
    world.create_body(ground());
    BodyDesc pusher = box_at({-3, 0.5f, 0}, 10.0f);
    pusher.kinematic = true;
    const BodyId kinematic = world.create_body(pusher);
    const BodyId loose = world.create_body(box_at({0, 0.5f, 0}));

    // The target is set before each step and must be reached by its end. Moving 0.1 per step takes
    // the pusher from -3 to 2, its front face to 2.5, and the loose box ahead of that face.
    for (int i = 1; i <= 50; ++i) {
        ASSERT_TRUE(world.move_kinematic(kinematic, {{-3.0f + 0.1f * static_cast<float>(i), 0.5f, 0}}));
        world.step(step);
        EXPECT_NEAR(world.pose(kinematic)->position.x, -3.0f + 0.1f * static_cast<float>(i), 1e-4f);
    }

    EXPECT_NEAR(world.pose(kinematic)->position.y, 0.5f, 1e-5f);  // gravity leaves it alone
    EXPECT_GT(world.pose(loose)->position.x, 2.5f);
    EXPECT_FALSE(world.move_kinematic(loose, {}));  // only kinematic bodies glide
}

TEST_F(World, GravityFlagAndKinematicSwitch) {
    BodyDesc floating = box_at({0, 10, 0});
    floating.gravity = false;
    const BodyId weightless = world.create_body(floating);
    const BodyId held = world.create_body(box_at({5, 10, 0}));
    // The body is created dynamic and switched afterwards, so the switch has to take effect on a
    // live body. Once released it must drop more than 4 within a second.
    ASSERT_TRUE(world.set_kinematic(held, true));
    run(1.0);
    EXPECT_FLOAT_EQ(world.pose(weightless)->position.y, 10.0f);
    EXPECT_FLOAT_EQ(world.pose(held)->position.y, 10.0f);

    ASSERT_TRUE(world.set_kinematic(held, false));
    run(1.0);
    EXPECT_LT(world.pose(held)->position.y, 6.0f);
}

TEST_F(World, DisabledBodyTakesNoPart) {
    world.create_body(ground());
    const BodyId body = world.create_body(box_at({0, 3, 0}));
    ASSERT_TRUE(world.set_enabled(body, false));
    run(1.0);

    EXPECT_FLOAT_EQ(world.pose(body)->position.y, 3.0f);
    // The ray passes through the disabled box at y = 3 and reports the ground, so disabling
    // removes a body from queries as well as from motion.
    EXPECT_EQ(world.raycast({0, 10, 0}, {0, -1, 0}, 20)->user, 100u);
    EXPECT_FALSE(*world.enabled(body));

    ASSERT_TRUE(world.set_enabled(body, true));
    run(1.5);
    EXPECT_NEAR(world.pose(body)->position.y, 0.5f, 0.05f);
}

TEST_F(World, LayersThatDoNotCollidePassThroughEachOther) {
    BodyDesc floor = ground();
    floor.layer = 2;
    world.create_body(floor);
    BodyDesc ghost = box_at({0, 2, 0});
    ghost.layer = 1;
    const BodyId passing = world.create_body(ghost);
    const BodyId resting = world.create_body(box_at({3, 2, 0}));
    // The pair is switched off after the bodies exist, so the setting must apply to them too. The
    // second box keeps its default layer and still lands on the same floor.
    world.set_layers_collide(1, 2, false);
    run(2.0);

    EXPECT_LT(world.pose(passing)->position.y, -3.0f);
    EXPECT_NEAR(world.pose(resting)->position.y, 0.5f, 0.05f);
}

// [SECTION] contacts

struct Crossing {
    const char* name;
    bool kinematic_visitor;
};

class TriggerZone : public ::testing::TestWithParam<Crossing> {};

// A body crossing a trigger zone reports one enter and one exit, however many steps it spends inside.
TEST_P(TriggerZone, ReportsEnterAndExitOnceEach) {
    PhysicsWorld world;
    BodyDesc zone = box_at({0, 0, 0}, 0.0f, {2, 2, 2});
    zone.trigger = true;
    zone.user = 7;
    const BodyId trigger = world.create_body(zone);
    BodyDesc visitor_desc = box_at({-5, 0, 0});
    visitor_desc.gravity = false;
    visitor_desc.kinematic = GetParam().kinematic_visitor;
    visitor_desc.user = 8;
    const BodyId visitor = world.create_body(visitor_desc);
    world.set_linear_velocity(visitor, {4, 0, 0});

    std::vector<ContactEvent> events;
    for (int i = 1; i <= 150; ++i) {
        // 0.08 per step equals speed 4 over 0.02 s, so both kinds of visitor cross at the same
        // pace and end near x = 7.
        if (GetParam().kinematic_visitor)
            world.move_kinematic(visitor, {{-5.0f + 0.08f * static_cast<float>(i), 0, 0}});
        world.step(step);
        events.insert(events.end(), world.contacts().begin(), world.contacts().end());
    }

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].change, ContactChange::enter);
    EXPECT_EQ(events[1].change, ContactChange::exit);
    for (const ContactEvent& e : events) {
        EXPECT_TRUE(e.trigger);
        // Which body comes as a and which as b is left open, so ids are compared as sorted pairs
        // and user values by their sum, 7 + 8 = 15.
        EXPECT_EQ(std::minmax(e.a, e.b), std::minmax(trigger, visitor));
        EXPECT_EQ(e.user_a + e.user_b, 15u);
    }
    ASSERT_FALSE(events[0].points.empty());
    // The zone's near face is at x = -2, where the first touch is expected.
    EXPECT_NEAR(events[0].points[0].position.x, -2.0f, 0.3f);
    EXPECT_GT(world.pose(visitor)->position.x, 6.5f);  // the zone never held it back
}

INSTANTIATE_TEST_SUITE_P(Visitors, TriggerZone,
                         ::testing::Values(Crossing{"dynamic", false}, Crossing{"kinematic", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(World, RestingBodyEntersOnceAndExitsWhenLiftedOrDestroyed) {
    const BodyId floor = world.create_body(ground());
    const BodyId lifted = world.create_body(box_at({0, 1, 0}));
    const BodyId destroyed = world.create_body(box_at({3, 1, 0}));

    // Two enters and nothing else in 3 s means that a resting contact does not flicker between
    // touching and apart. The boxes stand 3 apart and so touch the ground but not each other.
    const std::vector<ContactEvent> landing = record(3.0);
    ASSERT_EQ(landing.size(), 2u);
    EXPECT_EQ(count(landing, ContactChange::enter), 2u);
    for (const ContactEvent& e : landing) {
        EXPECT_FALSE(e.trigger);
        ASSERT_FALSE(e.points.empty());
        const glm::vec3 up =
            e.a == floor ? glm::vec3(0, -1, 0) : glm::vec3(0, 1, 0);  // normal points toward a
        EXPECT_GT(glm::dot(e.points[0].normal, up), 0.99f);
    }

    // Both changes happen between steps, and their exits arrive through the following steps. The
    // event for the destroyed body still carries its id, although the body no longer exists.
    world.set_pose(lifted, {{0, 5, 0}});
    world.destroy_body(destroyed);
    const std::vector<ContactEvent> leaving = record(0.1);
    ASSERT_EQ(leaving.size(), 2u);
    EXPECT_EQ(count(leaving, ContactChange::exit), 2u);
    EXPECT_TRUE(std::any_of(leaving.begin(), leaving.end(),
                            [&](const ContactEvent& e) { return e.a == destroyed || e.b == destroyed; }));
}

// A body too fast to be inside the zone at the end of any sub-step still meets it in one of them.
TEST_F(World, ContactWithinOneGameStepIsReportedOnce) {
    BodyDesc zone = box_at({0, 0, 0}, 0.0f, {0.5f, 3, 3});
    zone.trigger = true;
    world.create_body(zone);
    BodyDesc bullet = box_at({-1.2f, 0, 0}, 1.0f, glm::vec3(0.2f));
    bullet.gravity = false;
    const BodyId fast = world.create_body(bullet);
    // Speed 150 covers 3 per game step, taking the body from -1.2 to 1.8 in the first one. It
    // overlaps the zone while its centre is within 0.5 + 0.2 = 0.7 of the origin, so both ends of
    // that step lie outside, yet enter and exit must each be reported.
    world.set_linear_velocity(fast, {150, 0, 0});

    const std::vector<ContactEvent> events = record(0.1);
    EXPECT_EQ(count(events, ContactChange::enter), 1u);
    EXPECT_EQ(count(events, ContactChange::exit), 1u);
}

// [SECTION] queries

TEST_F(World, RaycastFindsTheClosestBodyItMayHit) {
    world.create_body(ground());
    BodyDesc zone = box_at({0, 2, 0}, 0.0f, {1, 1, 1});
    zone.trigger = true;
    zone.user = 1;
    world.create_body(zone);
    BodyDesc top = box_at({0, 5, 0}, 0.0f);
    top.layer = 3;
    top.user = 3;
    const BodyId roof = world.create_body(top);

    // The direction has length 2, yet the distance is 10 - 5.5 = 4.5: it is measured in world
    // units, not in multiples of the direction.
    const std::optional<RayHit> first = world.raycast({0, 10, 0}, {0, -2, 0}, 20);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body, roof);
    EXPECT_NEAR(first->distance, 4.5f, 1e-4f);
    EXPECT_NEAR(first->normal.y, 1.0f, 1e-5f);

    RayFilter filter;
    // With the roof's layer masked out the ray reaches the ground, passing the trigger zone
    // because triggers are skipped by default.
    filter.layer_mask = all_layers & ~(1u << 3);
    EXPECT_EQ(world.raycast({0, 10, 0}, {0, -1, 0}, 20, filter)->user, 100u);
    // The second field names a body to ignore, another way past the roof; turning triggers on then
    // makes the zone the closest hit.
    filter = RayFilter{all_layers, roof, false};
    EXPECT_EQ(world.raycast({0, 10, 0}, {0, -1, 0}, 20, filter)->user, 100u);
    filter.hit_triggers = true;
    EXPECT_EQ(world.raycast({0, 10, 0}, {0, -1, 0}, 20, filter)->user, 1u);
    // Length 4 stops short of the roof at 4.5, and a zero direction hits nothing.
    EXPECT_FALSE(world.raycast({0, 10, 0}, {0, -1, 0}, 4));
    EXPECT_FALSE(world.raycast({0, 10, 0}, {0, 0, 0}, 20));
}

// The result is used without a check, so x and z must lie over a surface. On a road rising along
// +z the normal leans back, giving a negative z.
float normal_z_at(const PhysicsWorld& world, float x, float z) {
    return world.raycast({x, 10, z}, {0, -1, 0}, 20)->normal.z;
}

// A road bending up by 20° at z = 10: ray normals turn over half a metre each side of the crease.
TEST_F(World, RayNormalsBendSmoothlyOverGentleCreases) {
    // Profile points are distance along z and height. On the crease the normal is expected
    // halfway, at 10°, so its z is about -0.174 between 0 and -0.342.
    const testing::Profile bend{{0, 0}, {10, 0}, {30, 20 * std::tan(testing::degrees(20))}};
    testing::add_road(world, bend, 8);
    const float slope = -std::sin(testing::degrees(20));

    EXPECT_NEAR(normal_z_at(world, 0.5f, 5.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(normal_z_at(world, 0.5f, 20.0f), slope, 1e-4f);
    EXPECT_NEAR(normal_z_at(world, 0.5f, 10.0f), -std::sin(testing::degrees(10)), 1e-3f);
    float previous = 0.0f;
    for (float z = 9.4f; z < 10.6f; z += 0.1f) {
        const float now = normal_z_at(world, 0.5f, z);
        EXPECT_LE(now, previous + 1e-5f) << z;
        // Spread over one metre, the change of 0.342 is about 0.034 per 0.1 of z. The limit 0.06
        // lets that pass but catches a sudden jump.
        EXPECT_GT(now, previous - 0.06f) << z;
        previous = now;
    }
}

// The same surface cut into triangles along the other diagonal gives the same normals, so wheels on the
// left and right of a car feel the same ground.
TEST_F(World, RayNormalsDoNotDependOnHowTheSurfaceIsCut) {
    const Shape left_cut = testing::road({{0, 0}, {10, 0}, {20, 3}}, 8);
    Shape right_cut = left_cut;
    for (std::size_t t = 0; t < right_cut.indices.size(); t += 6) {
        // Each quad comes as (l, nl, r) (r, nl, nr); cut it along l..nr instead.
        const std::uint32_t l = left_cut.indices[t], nl = left_cut.indices[t + 1],
                            r = left_cut.indices[t + 2];
        const std::uint32_t nr = left_cut.indices[t + 5];
        // Both triangles keep the winding of the original quad, so the surface still faces up.
        const std::uint32_t cut[] = {l, nr, r, l, nl, nr};
        std::copy(std::begin(cut), std::end(cut), right_cut.indices.begin() + static_cast<std::ptrdiff_t>(t));
    }
    // The two cuts occupy the same place, so each needs its own world.
    PhysicsWorld other;
    world.create_body(with_shape(left_cut));
    other.create_body(with_shape(right_cut));

    // These points lie within half a metre of the crease, where normals are blended and the choice
    // of diagonal could show. A nonzero x would mean a sideways tilt.
    for (float z : {9.7f, 9.9f, 10.1f, 10.3f}) {
        for (float x : {-1.0f, 1.0f}) {
            const glm::vec3 a = world.raycast({x, 10, z}, {0, -1, 0}, 20)->normal;
            const glm::vec3 b = other.raycast({x, 10, z}, {0, -1, 0}, 20)->normal;
            EXPECT_NEAR(glm::dot(a, b), 1.0f, 1e-5f) << x << ", " << z;
            EXPECT_NEAR(a.x, 0.0f, 1e-5f);
        }
    }
}

TEST_F(World, SharpEdgesKeepTheirFaceNormals) {
    // A floor meeting a wall at 90°: a ray near the foot of the wall still sees a flat floor.
    const Shape corner =
        Shape::mesh({{-5, 0, 0}, {5, 0, 0}, {5, 0, 10}, {-5, 0, 10}, {-5, 5, 10}, {5, 5, 10}},
                    {0, 3, 2, 0, 2, 1, 3, 4, 5, 3, 5, 2});
    world.create_body(with_shape(corner));
    // At 0.1 from the wall this ray is well inside the range in which a gentle crease would bend
    // the normal.
    EXPECT_NEAR(world.raycast({0, 3, 9.9f}, {0, -1, 0}, 5)->normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(world.raycast({0, 3, 5}, {0, 0, 1}, 10)->normal.z, -1.0f, 1e-5f);
}

TEST_F(World, ParticleHitsReportEachBodyOncePerStep) {
    BodyDesc first = box_at({0, 0, 0}, 0.0f);
    first.user = 1;
    BodyDesc second = box_at({4, 0, 0}, 0.0f);
    second.user = 2;
    BodyDesc zone = box_at({8, 0, 0}, 0.0f);
    zone.trigger = true;
    BodyDesc hidden = box_at({12, 0, 0}, 0.0f);
    hidden.layer = 5;
    for (const BodyDesc& desc : {first, second, zone, hidden}) world.create_body(desc);

    std::vector<ParticleSegment> segments;
    // Particles 0 to 2 cross the first box, 3 and 4 the second, 5 the trigger zone and 6 the
    // hidden box. Each box reports its first particle in list order, hence 0 and 3, with the hit
    // on the top face at y = 0.5.
    for (float x : {0.0f, 0.1f, -0.2f, 4.0f, 4.3f, 8.0f, 12.0f}) segments.push_back({{x, 2, 0}, {x, -2, 0}});
    // It sits inside the first box, which has already been reported, so it must not add a hit.
    segments.push_back({{0, 0, 0}, {0, 0, 0}});  // a particle that did not move

    const std::vector<ParticleHit> hits = world.particle_hits(segments, all_layers & ~(1u << 5));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].user, 1u);
    EXPECT_EQ(hits[0].particle, 0u);
    EXPECT_NEAR(hits[0].point.y, 0.5f, 1e-4f);
    EXPECT_EQ(hits[1].user, 2u);
    EXPECT_EQ(hits[1].particle, 3u);
    // Even with all layers included the trigger zone stays out, which leaves three bodies.
    EXPECT_EQ(world.particle_hits(segments).size(), 3u);  // every layer: the hidden box too
}

}  // namespace
}  // namespace skyramp::physics
