// Camera utilities: the look-at sign, billboards, the noise shake and its trigger, and the noise under it.
#include <gmock/gmock.h>

#include <cmath>

#include "platform/core/noise.h"
#include "tests/world/world_fixture.h"
#include "world/bill_board.h"
#include "world/camera_shaker.h"
#include "world/look_at_camera.h"
#include "world/shake_camera.h"

namespace skyramp::testing {
namespace {

// A rotation and its negated quaternion are the same turn, so the dot product may come out as 1 or
// -1 and only its size counts. The tolerance of 1e-5 allows about half a degree between the two.
void expect_same_rotation(const Quat& a, const Quat& b) {
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1, 1e-5f);
}

struct Aim {
    const char* name;
    Vec3 target;  ///< from the object
    // False where the offset gives no usable heading: it is zero, or it runs parallel to world up
    // and leaves the roll undefined.
    bool turns;
};

// GoogleTest finds this through the argument's namespace, so it must stay in the same one as Aim;
// failures then print the case's name.
void PrintTo(const Aim& a, std::ostream* os) {
    *os << a.name;
}

class LookAtCameraTest : public WorldTest, public ::testing::WithParamInterface<Aim> {};

TEST_P(LookAtCameraTest, FacesItsTargetOrKeepsItsRotation) {
    const Aim a = GetParam();
    const Vec3 at{4, 2, -6};
    GameObject& sign = make("Sign", at);
    // A start away from identity lets the cases that must not turn tell "kept" from "reset".
    sign.transform().set_euler({0, 30, 0});
    const Quat before = sign.transform().rotation();
    sign.add_component<LookAtCamera>().CameraObj = &make("Camera", at + a.target);
    h.frame();
    const Quat after = sign.transform().rotation();
    ASSERT_FALSE(std::isnan(after.w) || std::isnan(after.x) || std::isnan(after.y) || std::isnan(after.z));
    if (!a.turns) {
        expect_same_rotation(after, before);
        return;
    }
    const Vec3 forward = sign.transform().forward(), up = sign.transform().up();
    EXPECT_NEAR(glm::dot(forward, glm::normalize(a.target)), 1, 1e-5f) << "forward points at the target";
    // A level right axis also fits a sign hanging upside down, which is why the next check needs
    // up.y above 0.
    EXPECT_NEAR(glm::dot(sign.transform().right(), Vec3(0, 1, 0)), 0, 1e-5f) << "no roll: world up above";
    EXPECT_GT(up.y, 0);
}

INSTANTIATE_TEST_SUITE_P(World, LookAtCameraTest,
                         ::testing::Values(Aim{"Behind", {0, 0, -10}, true},
                                           Aim{"AboveAndAside", {5, 8, 3}, true},
                                           Aim{"AtItsPosition", {0, 0, 0}, false},
                                           Aim{"StraightAbove", {0, 25, 0}, false},
                                           Aim{"StraightBelow", {0, -3, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, BillboardTakesTheMainCamerasRotation) {
    GameObject& cam = make("Main Camera", {0, 5, -10});
    cam.tag = "MainCamera";
    cam.transform().set_euler({20, 140, 0});
    GameObject& parent = make("Crowd", {0, 0, 0});
    // The turned parent matters: a camera rotation written as the sprite's local one would end up
    // 90 degrees off.
    parent.transform().set_euler({0, 90, 0});
    GameObject& sprite = make("Person", {0, 1, 0}, &parent);
    sprite.add_component<BillBoard>();
    h.frame();
    expect_same_rotation(sprite.transform().rotation(), cam.transform().rotation());
    cam.transform().set_euler({5, 300, 0});
    h.frame();
    expect_same_rotation(sprite.transform().rotation(), cam.transform().rotation());
}

class CameraShakerTest : public WorldTest {
protected:
    // `rest` is declared further down but is already set when this body runs, because member
    // initialisers come first. With these times a shake runs from 0.5 s to 2.5 s after its start.
    CameraShakerTest() {
        h.engine().random().seed(12);
        GameObject& cam = make("Cutscene Camera", rest);
        cam.transform().set_euler({15, 200, 0});
        shaker = &cam.add_component<CameraShaker>();
        shaker->waitTime = 0.5f;
        shaker->ShakeTime = 2;
        trigger = &cam.add_component<ShakeCamera>();
    }
    [[nodiscard]] Vec3 position() const { return shaker->transform().position(); }
    /// Runs `seconds`, checking each frame that the camera stays in its plane and its reach.
    void shake_for(double seconds, Vec3 from) {
        const float reach = shaker->bigRadius + shaker->smallRadius;
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            h.frame();
            const Vec3 d = position() - from;
            ASSERT_EQ(d.z, 0) << "only world x and y";
            ASSERT_LE(std::abs(d.x), reach);
            ASSERT_LE(std::abs(d.y), reach);
            // Keeps the largest offset seen, not the path length, and carries over between calls.
            travelled = std::max(travelled, std::abs(d.x) + std::abs(d.y));
        }
    }

    const Vec3 rest{2, 30, -40};
    CameraShaker* shaker = nullptr;
    ShakeCamera* trigger = nullptr;
    float travelled = 0;
};

TEST_F(CameraShakerTest, ShakesInTheWorldXYPlaneWithinBothRadiiAndEndsAtRest) {
    h.advance_game(0.45);
    EXPECT_FALSE(shaker->shaking()) << "waits waitTime first";
    EXPECT_EQ(position(), rest);
    // 0.45 + 2.1 = 2.55 s, just past the shake's end at 2.5 s.
    shake_for(2.1, rest);
    EXPECT_GT(travelled, 0.5f) << "it did shake";
    EXPECT_FALSE(shaker->shaking());
    EXPECT_EQ(position(), rest) << "the end of a shake puts it back";
}

TEST_F(CameraShakerTest, ShakeRestartsFromRestWithItsWait) {
    h.advance_game(1.0);
    ASSERT_TRUE(shaker->shaking());
    // Without a real offset here, the return to rest checked below would prove nothing.
    ASSERT_NE(position(), rest);
    trigger->Shake();
    EXPECT_TRUE(h.log().contains("Shake here"));
    EXPECT_FALSE(shaker->shaking());
    EXPECT_EQ(position(), rest) << "back at rest before starting again";
    h.advance_game(0.45);
    EXPECT_FALSE(shaker->shaking()) << "waitTime applies again";
    shake_for(2.1, rest);
    EXPECT_EQ(position(), rest);
    // Each call lands 0.2 s into the previous shake, while the camera is displaced; taking that
    // position as the new rest would add up over five rounds.
    for (int i = 0; i < 5; ++i) {
        trigger->Shake();
        h.advance_game(0.7);
    }
    h.advance_game(2.5);
    EXPECT_EQ(position(), rest) << "overlapping shakes never drift the camera";
}

TEST_F(CameraShakerTest, TheSameSeedShakesTheSameWay) {
    h.advance_game(1.2);
    const Vec3 first = position();
    trigger->Shake();
    // Seeding after the call works only while the shake draws its random numbers later than
    // Shake() itself.
    h.engine().random().seed(12);
    h.advance_game(1.2);
    EXPECT_NE(first, rest);
    EXPECT_NEAR(glm::distance(position(), first), 0, 0.05f);
}

TEST_F(CameraShakerTest, HidingMidShakePutsItBackAndAHiddenShakeIsRefused) {
    h.advance_game(1.0);
    shaker->game_object().set_active(false);
    EXPECT_EQ(position(), rest);
    trigger->Shake();
    shaker->game_object().set_active(true);
    // One second lies between the 0.5 s wait and the 2.5 s end, so a shake that had started would
    // show.
    h.advance_game(1.0);
    EXPECT_FALSE(shaker->shaking()) << "the refused call started nothing";
    EXPECT_EQ(position(), rest);
}

TEST_F(WorldTest, ShakeWithoutShakerOnlyLogs) {
    GameObject& cam = make("Camera", {1, 2, 3});
    cam.add_component<ShakeCamera>().Shake();
    h.advance_game(2);
    EXPECT_TRUE(h.log().contains("Shake here"));
    EXPECT_EQ(cam.transform().position(), Vec3(1, 2, 3));
}

TEST(PerlinNoise, StaysInZeroToOneIsHalfOnTheLatticeAndIsSmooth) {
    // The bounds start reversed so that samples pull them apart.
    float low = 1, high = 0;
    for (int i = 0; i < 4000; ++i) {
        const float x = i * 0.173f - 300, y = i * 0.291f + 17;
        const float v = perlin_noise(x, y);
        low = std::min(low, v);
        high = std::max(high, v);
        // A step of 0.001 may change the value by 0.01 at most, a slope of 10.
        EXPECT_LE(std::abs(perlin_noise(x + 1e-3f, y) - v), 0.01f) << x << "," << y;
    }
    EXPECT_GE(low, 0);
    EXPECT_LE(high, 1);
    EXPECT_LT(low, 0.25f) << "it uses its range";
    EXPECT_GT(high, 0.75f);
    // Gradient noise is zero at whole coordinates, which lands on the middle of the 0 to 1 range.
    EXPECT_EQ(perlin_noise(3, -7), 0.5f);
    EXPECT_NEAR(perlin_noise(0.3f, 0.6f), perlin_noise(256.3f, 0.6f), 1e-3f) << "repeats every 256";
}

}  // namespace
}  // namespace skyramp::testing
