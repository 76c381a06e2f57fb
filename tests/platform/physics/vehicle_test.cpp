/*
 * Runs whole vehicles in a simulated world and checks how they drive, jump, steer, shift, brake
 * and behave in the air. A test builds a road, puts a Vehicle above it and hands both to drive,
 * which sets the input, steps the world and calls back so that the test can record extremes or
 * stop early. Tunings come from the car prefabs, so editing a prefab can change these results.
 * Limits are mostly loose bounds on behaviour, while the determinism test compares poses exactly.
 * A Vehicle owns its chassis body, so several cars can use one world in turn.
 */
#include "platform/physics/vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <set>
#include <string>

#include "platform/store/log.h"
#include "platform/physics/car_controller.h"
#include "tests/platform/physics/tracks.h"

namespace skyramp::physics {

// GoogleTest finds this by argument-dependent lookup, which does not look into unnamed namespaces,
// so it has to stay outside the one below. Failures then show the car's name instead of raw bytes.
void PrintTo(const VehicleTuning& tuning, std::ostream* out) {
    *out << tuning.name;
}

namespace {

using testing::add_road;
using testing::degrees;

constexpr float step = 0.02f;
// The roads here start at height 0, so a car placed at 0.9 drops onto its wheels first. Checks on
// wheel contact have to allow for that settling.
const glm::vec3 start{0.0f, 0.9f, 0.0f};

VehicleInput throttle(float accelerator = 1.0f) {
    VehicleInput input;
    input.accelerator = accelerator;
    return input;
}

// The rotated axes are unit vectors, so their components read as sines: a car pitched up by 22
// degrees has a forward y of about 0.37.
glm::vec3 forward_of(const Pose& pose) {
    return pose.rotation * glm::vec3(0, 0, 1);
}
glm::vec3 up_of(const Pose& pose) {
    return pose.rotation * glm::vec3(0, 1, 0);
}
glm::vec3 right_of(const Pose& pose) {
    return pose.rotation * glm::vec3(1, 0, 0);
}

/// Steps `seconds` with `input`, calling `each` after every step; stops early once it returns false.
void drive(
    PhysicsWorld& world, Vehicle& car, const VehicleInput& input, float seconds,
    const std::function<bool()>& each = [] { return true; }) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / step)); ++i) {
        // The input is held by reference and read again before each step, so a callback that
        // changes the caller's object affects the next step, not the one just finished.
        car.set_input(input);
        world.step(step);
        if (!each()) return;
    }
}

// The result becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores and needs each name to be unique. A prefab's tuning name has to obey that.
std::string car_name(const ::testing::TestParamInfo<VehicleTuning>& info) {
    return info.param.name;
}

/// The tunings of the shipped car prefabs, car 0 first.
const std::vector<VehicleTuning>& shipped_cars() {
    // The prefabs are read on the first call only, and the returned reference stays valid for the
    // rest of the run. Order matters to callers: the first entry serves as the coupe and index 4
    // as the rally car.
    static const std::vector<VehicleTuning> cars =
        car_prefab_tunings(std::string(SKYRAMP_SOURCE_DIR) + "/scenes/prefabs");
    return cars;
}

// [SECTION] every shipped car on the peers' trouble spots

class EveryCar : public ::testing::TestWithParam<VehicleTuning> {
protected:
    PhysicsWorld world;
};

TEST_P(EveryCar, FullThrottleOnFlatGroundAcceleratesUpright) {
    add_road(world, {{-20, 0}, {2000, 0}});
    Vehicle car(world, GetParam(), {start});
    std::vector<float> speeds;
    float lowest_up = 1.0f, widest = 0.0f;
    int steps = 0;
    drive(world, car, throttle(), 6.0f, [&] {
        lowest_up = std::min(lowest_up, up_of(car.pose()).y);
        widest = std::max(widest, std::abs(car.pose().position.x));
        // The first 25 steps, half a second, are left out so that the car can drop and settle
        // before full contact is demanded.
        if (++steps > 25) {
            EXPECT_EQ(car.wheels_on_ground(), 4) << steps;
        }
        // 6 s are 300 steps, which gives three samples, at 2, 4 and 6 s. They have to be in rising
        // order for the sort check below.
        if (steps % 100 == 0) speeds.push_back(car.speed());
        return true;
    });

    EXPECT_TRUE(std::is_sorted(speeds.begin(), speeds.end())) << speeds.front() << " .. " << speeds.back();
    EXPECT_GT(speeds.back(), 18.0f);
    EXPECT_GT(lowest_up, 0.99f);
    EXPECT_LT(widest, 0.2f);
    EXPECT_GE(car.gear(), 2);
}

// A 22° ramp taken from a run-up at full throttle: from foot to crest all four wheels stay on the slope,
// the car lies along it and does not wander off its side.
TEST_P(EveryCar, FullThrottleUpAStraightRampStaysOnIt) {
    const float angle = degrees(22), foot = 60.0f, length = 50.0f;
    add_road(world, testing::ramp_profile(-20, foot, angle, length, 100), 8.0f);
    // The length runs along the slope, so the crest lies at 60 + 50 * cos(22 degrees), about z =
    // 106.4.
    const float crest = foot + length * std::cos(angle);
    Vehicle car(world, GetParam(), {start});
    int on_slope = 0;
    drive(world, car, throttle(), 20.0f, [&] {
        const Pose pose = car.pose();
        // The 3 m margins leave out the foot and the crest, where the front and rear axles stand
        // on different planes and the pitch is between the two.
        if (pose.position.z > foot + 3 && pose.position.z < crest - 3) {
            ++on_slope;
            EXPECT_EQ(car.wheels_on_ground(), 4) << pose.position.z;
            EXPECT_NEAR(std::asin(forward_of(pose).y), angle, degrees(3)) << pose.position.z;
            EXPECT_LT(std::abs(pose.position.x), 0.5f) << pose.position.z;
        }
        return pose.position.z < crest;
    });
    EXPECT_GT(car.pose().position.z, crest);
    // The checks on the slope sit inside the callback and would pass unnoticed if it never got
    // there. This count proves that they ran.
    EXPECT_GT(on_slope, 20);
}

// Off an 18° kicker over an 18 m gap onto a flat deck: airborne in flight, then down for good.
TEST_P(EveryCar, JumpOffARampLandsOnTheDeckWithoutBouncing) {
    // The kicker ends at 60 + 12 * cos(18 degrees), about z = 71.4, so the deck begins near 89.4.
    // It lies at height 0, some 3.7 m below the lip.
    const float kicker_end = 60.0f + 12.0f * std::cos(degrees(18));
    const float deck_start = kicker_end + 18.0f;
    add_road(world, testing::ramp_profile(-20, 60, degrees(18), 12, 0));
    add_road(world, {{deck_start, 0}, {deck_start + 300, 0}}, 10.0f);
    Vehicle car(world, GetParam(), {start});
    // A negative since_landing means that no landing has been reported yet. The first landing sets
    // it to zero and switches the callback from measuring the flight to watching the aftermath.
    float flight = 0.0f, since_landing = -1.0f, lowest_up_after = 1.0f;
    int started = 0, landed = 0, airborne_after = 0;
    drive(world, car, throttle(), 14.0f, [&] {
        const StuntState& stunts = car.stunts();
        started += stunts.jump_started;
        landed += stunts.jump_landed;
        if (stunts.jump_landed) since_landing = 0.0f;
        if (since_landing < 0.0f) {
            // Only air time past the lip is added, so the drop at the start and any hop on the
            // run-up do not count as flight.
            if (car.pose().position.z > kicker_end) flight += car.airborne() ? step : 0.0f;
            return true;
        }
        since_landing += step;
        // The landing step itself falls through to here, so even on that step the car must no
        // longer be airborne.
        airborne_after += car.airborne();
        lowest_up_after = std::min(lowest_up_after, up_of(car.pose()).y);
        return since_landing < 3.0f;
    });

    EXPECT_GT(flight, 0.8f);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(landed, 1);
    EXPECT_GT(car.stunts().last_jump.air_time, 0.8f);
    // Proves that the callback ended the drive after 3 s on the deck, and not the 14 s limit,
    // which would have left the aftermath only partly watched.
    ASSERT_GE(since_landing, 3.0f);
    EXPECT_EQ(airborne_after, 0);
    EXPECT_FALSE(car.airborne());
    EXPECT_GT(lowest_up_after, 0.9f);
    const Pose pose = car.pose();
    EXPECT_GT(pose.position.z, deck_start);
    EXPECT_GT(pose.position.y, 0.3f);
    EXPECT_LT(std::abs(pose.position.x), 2.0f);
}

// With the first bump at z = 40, a spacing of 6 m gives a run of ripples, while 500 m puts the
// next kerb as far off as z = 540.
struct BumpField {
    const char* name;
    float height;
    float spacing;
    float length;
};

TEST_P(EveryCar, RecoversFromSmallBumps) {
    for (const BumpField field :
         {BumpField{"ripples", 0.12f, 6.0f, 0.8f}, BumpField{"kerb", 0.18f, 500.0f, 1.0f}}) {
        // Hides the fixture's world on purpose of scope: each field needs a world of its own, or
        // both roads would overlap.
        PhysicsWorld world;
        add_road(world, testing::bumpy_profile(-20, 800, 40, field.spacing, field.height, field.length));
        Vehicle car(world, GetParam(), {start});
        float lowest_up = 1.0f, widest = 0.0f, yaw = 0.0f;
        drive(world, car, throttle(), 8.0f, [&] {
            lowest_up = std::min(lowest_up, up_of(car.pose()).y);
            widest = std::max(widest, std::abs(car.pose().position.x));
            // This holds the sideways part of the forward vector, the sine of the heading error,
            // which is why it is compared with sin(2 degrees) below.
            yaw = std::max(yaw, std::abs(forward_of(car.pose()).x));
            return true;
        });
        const float speed = car.speed();
        int settled = 0;
        // Stops at the first step with all four wheels down, since on ripples contact may come and
        // go. If that never happens the counter reaches 50 and the check below fails.
        drive(world, car, throttle(), 1.0f, [&] { return ++settled < 50 && car.wheels_on_ground() < 4; });

        EXPECT_GT(car.pose().position.z, 60.0f) << field.name;
        EXPECT_GT(speed, 15.0f) << field.name;
        EXPECT_GT(lowest_up, 0.95f) << field.name;
        EXPECT_LT(widest, 0.3f) << field.name;
        EXPECT_LT(yaw, std::sin(degrees(2))) << field.name;
        EXPECT_LT(settled, 50) << field.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryCar, ::testing::ValuesIn(shipped_cars()), car_name);

// [SECTION] controls

class Driving : public ::testing::Test {
protected:
    Driving() { add_road(world, {{-1000, 0}, {1000, 0}}, 2000.0f); }
    PhysicsWorld world;
    // A copy of car 0, so a test can derive altered tunings from it without touching the shared
    // list.
    VehicleTuning coupe = shipped_cars().front();
};

TEST_F(Driving, SteeringRightTurnsTowardPlusX) {
    for (const float steering : {1.0f, -1.0f}) {
        Vehicle car(world, coupe, {{steering * 100, 0.9f, 0}});
        VehicleInput input = throttle();
        input.steering = steering;
        drive(world, car, input, 1.5f);
        // Multiplying by the steering sign mirrors the left-hand run onto the right-hand one, so
        // one limit serves both directions.
        EXPECT_GT((car.pose().position.x - steering * 100) * steering, 1.0f) << steering;
        EXPECT_GT(forward_of(car.pose()).x * steering, 0.3f) << steering;
    }
}

TEST_F(Driving, NegativeAcceleratorBrakesThenReversesUpToReverseSpeed) {
    Vehicle car(world, coupe, {start});
    drive(world, car, throttle(), 4.0f);
    const float cruising = car.speed();
    // Half a second is short enough that the car is still rolling forward, which separates the
    // braking phase from the reversing phase tested next.
    drive(world, car, throttle(-1.0f), 0.5f);
    EXPECT_LT(car.speed(), cruising - 3.0f);
    EXPECT_GT(car.speed(), 0.0f);
    EXPECT_GE(car.gear(), 1);

    float slowest = 0.0f;
    drive(world, car, throttle(-1.0f), 10.0f, [&] {
        slowest = std::min(slowest, car.speed());
        return true;
    });
    EXPECT_EQ(car.gear(), -1);
    EXPECT_LT(car.speed(), -0.8f * coupe.reverse_speed);
    // Speed is negative in reverse, so the minimum is the fastest backward speed. The car may
    // overshoot its reverse speed by at most 0.3 m/s.
    EXPECT_GT(slowest, -coupe.reverse_speed - 0.3f);
    EXPECT_NEAR(car.speed_kmh(), car.speed() * 3.6f, 1e-4f);
}

TEST_F(Driving, BrakeStopsFarShorterThanCoastingAndHoldsTheCar) {
    // Each call builds a fresh car and brings it to speed in the same way, so the distances differ
    // only by the input. The car and its chassis are gone when the call returns, leaving the road
    // free for the next.
    auto stopping_distance = [&](const VehicleInput& input) {
        Vehicle car(world, coupe, {start});
        drive(world, car, throttle(), 4.0f);
        const float from = car.pose().position.z;
        drive(world, car, input, 60.0f, [&] { return car.speed() > 0.05f; });
        return car.pose().position.z - from;
    };
    VehicleInput braking;
    braking.brake = 1.0f;
    VehicleInput handbrake;
    handbrake.handbrake = true;
    const float braked = stopping_distance(braking);
    const float coasted = stopping_distance(VehicleInput{});
    EXPECT_LT(braked, 0.25f * coasted);
    EXPECT_LT(stopping_distance(handbrake), 0.5f * coasted);

    Vehicle car(world, coupe, {{50, 0.9f, 0}});
    drive(world, car, VehicleInput{}, 5.0f);
    EXPECT_LT(std::abs(car.speed()), 0.05f);
}

TEST_F(Driving, AutomaticGearboxShiftsUpWithSpeed) {
    Vehicle car(world, coupe, {start});
    std::vector<int> gears;
    drive(world, car, throttle(), 12.0f, [&] {
        gears.push_back(car.gear());
        return true;
    });
    // A sorted list means that no step shifted down, so the gearbox does not hunt between gears
    // while accelerating.
    EXPECT_TRUE(std::is_sorted(gears.begin(), gears.end()));
    EXPECT_EQ(gears.front(), 1);
    EXPECT_GE(gears.back(), 4);
}

TEST_F(Driving, ManualGearboxTakesPressesAndHeldShifts) {
    Vehicle car(world, coupe, {start});
    car.set_automatic(false);
    car.shift_up();
    car.shift_up();
    // One single step: both presses made before it have to be applied together, taking the gear
    // from 1 to 3.
    drive(world, car, VehicleInput{}, step);
    EXPECT_EQ(car.gear(), 3);
    // Nine presses are more than there are gears to drop, which shows that they stop at first gear
    // and do not run on into reverse.
    for (int i = 0; i < 9; ++i) car.shift_down();
    drive(world, car, VehicleInput{}, step);
    EXPECT_EQ(car.gear(), 1);

    VehicleInput holding;
    // In 1 s two periods of 0.4 s are completed, so the gear goes 1, 2, 3. A third shift would
    // need 1.2 s.
    holding.shift_up_hold = 1.0f;
    drive(world, car, holding, 1.0f);  // one shift per 0.4 s held
    EXPECT_EQ(car.gear(), 3);
    drive(world, car, throttle(), 3.0f);
    EXPECT_EQ(car.gear(), 3);
}

TEST_F(Driving, BoostPushesPastWhatTheEngineGives) {
    auto speed_after = [&](bool boost) {
        Vehicle car(world, coupe, {{boost ? 20.0f : -20.0f, 0.9f, 0}});
        VehicleInput input = throttle();
        input.boost = boost;
        drive(world, car, input, 3.0f);
        return car.speed();
    };
    EXPECT_GT(speed_after(true), speed_after(false) + 10.0f);
}

TEST_F(Driving, TopSpeedIsHeldByTheRevLimiter) {
    Vehicle car(world, coupe, {start});
    drive(world, car, throttle(), 0.5f);
    // Setting the speed directly spares a long run-up on a road that ends at z = 1000. The half
    // second before it lets the wheels settle first.
    world.set_linear_velocity(car.chassis(), {0, 0, coupe.top_speed - 1.0f});
    float fastest = 0.0f;
    drive(world, car, throttle(), 4.0f, [&] {
        fastest = std::max(fastest, car.speed());
        return true;
    });
    EXPECT_LT(fastest, coupe.top_speed + 0.2f);
    EXPECT_GT(car.speed(), coupe.top_speed - 1.5f);
    EXPECT_EQ(car.gear(), coupe.gear_count);
}

// Wheel rays pass through their own chassis and through trigger zones: neither may hold the car up.
TEST_F(Driving, WheelsRestOnTheGroundThroughTheChassisAndTriggers) {
    BodyDesc zone;
    zone.shape = Shape::box({3, 2, 4});
    zone.trigger = true;
    world.create_body(zone);
    VehicleTuning mounted_on_top = coupe;  // rays start above the chassis box and cross it
    // Raising the mounts and lengthening the suspension by the same amount cancel out in the ride
    // height below, so both cars should rest equally high.
    for (WheelPlacement& wheel : mounted_on_top.wheels) wheel.position.y = coupe.half_extents.y + 0.1f;
    mounted_on_top.suspension_rest_length +=
        mounted_on_top.wheels.front().position.y - coupe.wheels.front().position.y;

    for (const VehicleTuning& tuning : {coupe, mounted_on_top}) {
        Vehicle car(world, tuning, {start});
        drive(world, car, VehicleInput{}, 3.0f);
        // At rest each of four springs carries a quarter of the weight. Stiffness is taken per
        // unit of chassis mass, so the mass drops out: a stiffness of 20 would give 9.81 / 80,
        // about 0.12 m.
        const float sag = 9.81f / (4.0f * tuning.suspension_stiffness);
        const float ride =
            tuning.suspension_rest_length - sag + tuning.wheel_radius - tuning.wheels.front().position.y;
        EXPECT_EQ(car.wheels_on_ground(), 4);
        EXPECT_NEAR(car.pose().position.y, ride, 0.02f) << tuning.wheels.front().position.y;
    }
}

TEST_F(Driving, WheelPosesFollowSuspensionAndSteering) {
    Vehicle car(world, coupe, {start});
    VehicleInput input;
    input.steering = 1.0f;
    drive(world, car, input, 1.0f);

    ASSERT_EQ(car.wheel_count(), 4u);
    const Pose body = car.pose();
    for (std::size_t i = 0; i < car.wheel_count(); ++i) {
        const Pose wheel = car.wheel_pose(i);
        const glm::vec3 mount = body.position + body.rotation * coupe.wheels[i].position;
        EXPECT_NEAR(wheel.position.y, coupe.wheel_radius, 0.01f) << i;
        // Only the horizontal offset is compared, because the suspension may move a wheel up and
        // down below its mount but not sideways.
        EXPECT_NEAR(glm::length(glm::vec3(wheel.position.x - mount.x, 0, wheel.position.z - mount.z)), 0.0f,
                    1e-3f);
        // The axle of a steered wheel turns with it; drawing spins wheels about that same axle.
        const float axle_z = (wheel.rotation * glm::vec3(1, 0, 0)).z;
        if (coupe.wheels[i].front) {
            // An axle pointing along x gets a z part of sin(angle) when turned about the vertical.
            // The sign depends on the turning direction, so only the size is checked.
            EXPECT_NEAR(std::abs(axle_z), std::sin(coupe.steering_angle), 0.02f) << i;
        } else {
            EXPECT_NEAR(axle_z, 0.0f, 1e-3f) << i;
        }
    }
}

TEST_F(Driving, ChassisGoesWithItsVehicleAndRestsWhileDisabled) {
    auto capture = std::make_shared<CaptureSink>();
    const auto attached = log::attach(capture);
    BodyId chassis;
    {
        Vehicle car(world, coupe, {start});
        chassis = car.chassis();
        // The world refuses to destroy a chassis while its vehicle lives and logs one line
        // instead. The body goes only when the car leaves this scope.
        world.destroy_body(chassis);
        ASSERT_TRUE(world.exists(chassis));
        EXPECT_EQ(capture->lines.size(), 1u);

        drive(world, car, throttle(), 1.0f);
        ASSERT_TRUE(world.set_enabled(chassis, false));
        const Pose parked = car.pose();
        drive(world, car, throttle(), 1.0f);
        // Exact equality is intended: a disabled body must not move at all, even though throttle
        // and world steps continue.
        EXPECT_EQ(car.pose().position, parked.position);

        ASSERT_TRUE(world.set_enabled(chassis, true));
        drive(world, car, throttle(), 1.0f);
        EXPECT_GT(car.pose().position.z, parked.position.z + 3.0f);
    }
    EXPECT_FALSE(world.exists(chassis));
}

// [SECTION] in the air

struct AirInput {
    const char* name;
    VehicleInput input;
    std::function<float(const Pose&)> measure;  // grows with the wanted turn
};

VehicleInput air(float pitch, float yaw, float roll) {
    VehicleInput input;
    input.pitch = pitch;
    input.yaw = yaw;
    input.roll = roll;
    return input;
}

class AirControl : public ::testing::TestWithParam<AirInput> {};

TEST_P(AirControl, TurnsTheCarTheWayAsked) {
    // The world has no road, so the car cannot touch down, and the turn comes from the air
    // controls alone.
    PhysicsWorld world;
    Vehicle car(world, shipped_cars().front(), {{0, 100, 0}});
    drive(world, car, GetParam().input, 0.5f);
    EXPECT_TRUE(car.airborne());
    // Each measure is zero in the level starting pose. A value of 0.2 is the sine of roughly 11.5
    // degrees, a clear turn and not numeric noise.
    EXPECT_GT(GetParam().measure(car.pose()), 0.2f);
}

INSTANTIATE_TEST_SUITE_P(
    Axes, AirControl,
    ::testing::Values(
        AirInput{"pitch_lifts_the_nose", air(1, 0, 0), [](const Pose& p) { return forward_of(p).y; }},
        AirInput{"pitch_back_drops_it", air(-1, 0, 0), [](const Pose& p) { return -forward_of(p).y; }},
        AirInput{"yaw_turns_right", air(0, 1, 0), [](const Pose& p) { return forward_of(p).x; }},
        AirInput{"roll_dips_the_right_side", air(0, 0, 1), [](const Pose& p) { return -right_of(p).y; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AirAssist, SpinDiesOutAndTheCarTurnsUpright) {
    PhysicsWorld world;
    // The road is 160 m below the car. Falling for 3 s covers about 44 m, so the car is still in
    // the air at the end.
    add_road(world, {{-50, -60}, {50, -60}}, 100.0f);
    const glm::quat tilt = glm::angleAxis(degrees(40), glm::vec3(1, 0, 0));
    Vehicle car(world, shipped_cars().front(), {{0, 100, 0}, tilt});
    // The spin is written in car axes, and rotating it by the tilt converts it to the world axes
    // that the body expects.
    world.set_angular_velocity(car.chassis(), tilt * glm::vec3(2, 0, 1));  // pitching and rolling
    drive(world, car, VehicleInput{}, 3.0f);

    ASSERT_TRUE(car.airborne());
    EXPECT_LT(glm::length(*world.angular_velocity(car.chassis())), 0.3f);
    // The upward part starts at cos(40 degrees), about 0.77. Reaching 0.97 means that the car is
    // within about 14 degrees of upright.
    EXPECT_GT(up_of(car.pose()).y, 0.97f);
}

// [SECTION] determinism, shipped cars, faults

std::vector<float> scripted_drive() {
    PhysicsWorld world;
    add_road(world, testing::bumpy_profile(-20, 100, 20, 7, 0.15f, 0.8f), 30.0f);
    add_road(world, testing::ramp_profile(100, 100, degrees(15), 10, 0), 30.0f);
    for (int i = 0; i < 20; ++i) {
        BodyDesc box;
        box.shape = Shape::box(glm::vec3(0.4f));
        box.mass = 20.0f;
        // Integer division stacks the boxes in four layers of five: box 7 gets x = 0 and y = 1.4.
        // Hitting the pile brings many contacts into the comparison.
        box.pose.position = {static_cast<float>(i % 5) - 2.0f, 0.4f + static_cast<float>(i / 5), 60.0f};
        world.create_body(box);
    }
    Vehicle car(world, shipped_cars()[4], {start});  // the rally car, all-wheel drive
    std::vector<float> trace;
    int i = 0;
    VehicleInput input = throttle();
    drive(world, car, input, 8.0f, [&] {
        // Changing the input here steers the following step. The values depend on the step count
        // alone, never on the car, so both runs get identical input.
        input.steering = std::sin(0.05f * static_cast<float>(++i));
        input.boost = i % 100 < 30;
        const Pose pose = car.pose();
        trace.insert(trace.end(), {pose.position.x, pose.position.y, pose.position.z, pose.rotation.w,
                                   pose.rotation.x, pose.rotation.y, pose.rotation.z});
        return true;
    });
    return trace;
}

TEST(VehicleDeterminism, SameInputsGiveTheSameDriveBitForBit) {
    const std::vector<float> first = scripted_drive();
    const std::vector<float> second = scripted_drive();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);
    // Each step appends seven floats, position first, so the fifth from the end is the last z
    // position.
    EXPECT_GT(first[first.size() - 5], 50.0f);  // it got somewhere
}

float measured_time_to_80(const VehicleTuning& tuning) {
    PhysicsWorld world;
    add_road(world, {{-20, 0}, {1000, 0}});
    Vehicle car(world, tuning, {start});
    float time = 0.0f;
    // The step that reaches 80 km/h is still counted. A car that never gets there returns about 30
    // s.
    drive(world, car, throttle(), 30.0f, [&] {
        time += step;
        return car.speed_kmh() < 80.0f;
    });
    return time;
}

/// True when `a` is at least `b` on every measure and above it on one.
bool better(const std::vector<float>& a, const std::vector<float>& b) {
    // Equal lists yield false, and so do trade-offs: {1.0, 0.6} and {1.2, 0.5} are not better than
    // each other in either order. Both lists must have the same length.
    bool above = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] < b[i]) return false;
        above = above || a[i] > b[i];
    }
    return above;
}

/// One bar of a car and what it stands for: the measured sprint, or the tuning's values behind it.
struct RatedBar {
    const char* bar;
    float value;
    std::vector<float> measures;  ///< higher is better
};

// A car better than another on what a bar stands for shows the fuller bar: the bars follow the tunings of the
// shipped prefabs rather than sitting anywhere in their 0..1 scale.
TEST(ShippedCars, EightDistinctCarsWhoseBarsTellHowTheyDrive) {
    const std::vector<VehicleTuning>& cars = shipped_cars();
    ASSERT_EQ(cars.size(), 8u);
    std::set<std::string> names;
    std::vector<std::vector<RatedBar>> rated;
    for (const VehicleTuning& tuning : cars) {
        names.insert(tuning.name);
        const VehicleBars bars = vehicle_bars(tuning);
        const float measured = measured_time_to_80(tuning);
        EXPECT_NEAR(measured, time_to_speed(tuning, 80.0f), 0.15f * measured) << tuning.name;
        // Sprint time is negated because less is better there, while the comparison treats higher
        // values as better.
        rated.push_back({{"acceleration", bars.acceleration, {-measured}},
                         {"top speed", bars.top_speed, {tuning.top_speed}},
                         {"handling", bars.handling, {tuning.friction_slip, tuning.steering_angle}}});
    }
    EXPECT_EQ(names.size(), 8u);
    for (std::size_t a = 0; a < cars.size(); ++a) {
        for (std::size_t b = 0; b < cars.size(); ++b) {
            for (std::size_t k = 0; k < rated[a].size(); ++k) {
                // Both orders of a pair are visited, so skipping this one loses nothing. A car
                // paired with itself is skipped too.
                if (!better(rated[a][k].measures, rated[b][k].measures)) continue;
                EXPECT_GT(rated[a][k].value, rated[b][k].value)
                    << rated[a][k].bar << ": " << cars[a].name << " over " << cars[b].name;
            }
        }
    }
}

TEST(VehicleFaults, TuningWithoutWheelsIsLoggedAndLeavesNoBody) {
    auto capture = std::make_shared<CaptureSink>();
    const auto attached = log::attach(capture);
    PhysicsWorld world;
    VehicleTuning broken = shipped_cars().front();
    broken.wheels.clear();

    Vehicle car(world, broken, {start});
    // Input and a step follow the failed construction to show that a car without a body tolerates
    // them and logs nothing beyond the one error.
    car.set_input(throttle());
    world.step(step);

    EXPECT_FALSE(world.exists(car.chassis()));
    EXPECT_EQ(car.speed(), 0.0f);
    EXPECT_FALSE(car.airborne());
    EXPECT_EQ(car.wheel_count(), 0u);
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_EQ(capture->lines[0].level, LogLevel::error);
}

}  // namespace
}  // namespace skyramp::physics
