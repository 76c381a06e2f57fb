// Effects the view draws from game time: marks that fade on the ground, a blob shadow, a camera shake.

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/view/camera.h"
#include "platform/view/ground_marks.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

// The marks differ only in x, so a test can tell which one was dropped. The alpha of 0.6 is the
// full strength that fading is measured against.
render::Decal mark_at(float x) {
    return {.centre = {x, 0, 0}, .colour = {0, 0, 0, 0.6f}};
}

class ViewEffects : public EngineTest {
protected:
    void SetUp() override { ASSERT_TRUE(h.load_json("Effects", R"({"objects": [{"name": "Holder"}]})")); }
    GameObject& object() { return *h.find("Holder"); }

    struct Drawn {
        std::vector<render::Decal> marks, shadows;
    };
    // Starts from empty lists on each call, so a test sees what this one draw added and nothing
    // from earlier ones.
    static Drawn drawn(const GroundMarks& g) {
        Drawn d;
        g.draw(d.marks, d.shadows);
        return d;
    }
};

TEST_F(ViewEffects, MarksHoldThenFadeAndGoAndTheOldestMakesRoom) {
    GroundMarks& g = object().add_component<GroundMarks>();
    g.fadeTime = 4;
    g.maxMarks = 3;
    g.lay(mark_at(0));
    h.advance_game(1.5);
    ASSERT_EQ(drawn(g).marks.size(), 1u);
    EXPECT_FLOAT_EQ(drawn(g).marks[0].colour.a, 0.6f) << "full strength for the first half of its time";
    // Now 3 of 4 seconds have passed, midway through the fading half. A straight fade would give
    // 0.3, and the bounds of 0.1 and 0.4 leave room for other curves.
    h.advance_game(1.5);
    ASSERT_EQ(drawn(g).marks.size(), 1u);
    EXPECT_GT(drawn(g).marks[0].colour.a, 0.1f);
    EXPECT_LT(drawn(g).marks[0].colour.a, 0.4f) << "fading three quarters in";
    // The mark at 0 is still alive, so these make four against a limit of 3.
    for (float x : {1.0f, 2.0f, 3.0f}) g.lay(mark_at(x));
    EXPECT_EQ(g.mark_count(), 3u);
    EXPECT_FLOAT_EQ(drawn(g).marks.front().centre.x, 1) << "the oldest went for the newest";
    h.advance_game(4.1);
    EXPECT_EQ(g.mark_count(), 0u);
    EXPECT_TRUE(drawn(g).marks.empty());
}

TEST_F(ViewEffects, TheBlobShadowStaysAsPlacedUntilMovedOrHidden) {
    GroundMarks& g = object().add_component<GroundMarks>();
    EXPECT_TRUE(drawn(g).shadows.empty());
    g.hold_shadow(render::Decal{.centre = {0, 2, 0}, .round = true});
    h.advance_game(20);
    ASSERT_EQ(drawn(g).shadows.size(), 1u);
    EXPECT_FLOAT_EQ(drawn(g).shadows[0].centre.y, 2) << "no fading: its owner places it each frame";
    g.hold_shadow(std::nullopt);
    EXPECT_TRUE(drawn(g).shadows.empty());
}

TEST_F(ViewEffects, AShakeMovesThePictureNotTheCameraAndDiesAway) {
    Camera& camera = object().add_component<Camera>();
    EXPECT_EQ(camera.shake_offset(), Vec3(0));
    camera.shake(0.4f, 0.5f);
    float largest = 0;
    // Ten steps of 0.02 s cover 0.2 of the 0.5 s, so the shake is still running at each sample.
    for (int i = 0; i < 10; ++i) {
        h.advance_game(0.02);
        const Vec3 offset = camera.shake_offset();
        largest = std::max(largest, glm::length(offset));
        // The bound lets two axes reach full strength at once: 0.4 * 1.414, about 0.57.
        EXPECT_LE(glm::length(offset), 0.4f * std::sqrt(2.0f));
        EXPECT_EQ(camera.view().position, camera.transform().position() + offset);
    }
    EXPECT_GT(largest, 0.05f);
    EXPECT_EQ(camera.transform().position(), Vec3(0)) << "the object stays where its owner put it";
    // A small knock on top of a big one leaves the big one running.
    camera.shake(0.01f, 2);
    // With the 0.2 s above this reaches the end of the big shake's 0.5 s. Had the small knock
    // replaced it, its 2 s would still be running.
    h.advance_game(0.3);
    EXPECT_EQ(camera.shake_offset(), Vec3(0)) << "over half a second after the big one began";
}

}  // namespace
}  // namespace skyramp::testing
