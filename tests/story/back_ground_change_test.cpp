// The background slideshow: 3 s on a picture, then a cross-fade at `speed` alpha per second.
#include <gtest/gtest.h>

#include "platform/ui/ui_elements.h"
#include "story/back_ground_change.h"
#include "tests/story/story_fixture.h"

namespace skyramp::testing {
namespace {

// Runs a two-picture slideshow on game time and samples it at chosen moments: 3 s still, then 2 s
// in which the front alpha falls at 0.5 per second, so a cycle lasts 5 s. The sprite list is
// pasted into the JSON unquoted, so it must be the text of a JSON array. Front follows Back among
// the children, so it covers Back until it fades.
std::string background_scene(const char* sprites) {
    return std::string(R"({"objects": [{"id": 1, "name": "Background", "components": [
        {"type": "BackGroundChange", "fields": {"sprites": )") +
           sprites + R"(, "bG1": 2, "bG2": 3, "speed": 0.5}}],
      "children": [
        {"id": 3, "name": "Back", "components": [{"type": "Image", "fields": {"sprite": "b"}}]},
        {"id": 2, "name": "Front", "components": [{"type": "Image", "fields": {"sprite": "a"}}]}]}]})";
}

class BackGroundChangeTest : public StoryTest {
protected:
    void open(const char* sprites = R"(["c"])") {
        ASSERT_TRUE(h.load_json("Background", background_scene(sprites)));
    }
    Image& front() { return component<Image>("Background/Front"); }
    Image& back() { return component<Image>("Background/Back"); }
};

TEST_F(BackGroundChangeTest, ShowsThreeSecondsThenCrossFadesInOneOverSpeedSeconds) {
    open();
    ASSERT_TRUE(h.advance_game(2.9));
    EXPECT_FLOAT_EQ(front().alpha(), 1);
    // 3.9 s in total means 0.9 s of fading: 1 - 0.9 * 0.5 = 0.55.
    ASSERT_TRUE(h.advance_game(1.0));
    EXPECT_NEAR(front().alpha(), 0.55f, 0.05f) << "fading at 0.5 per second";
    ASSERT_TRUE(h.advance_game(1.2));
    EXPECT_FLOAT_EQ(front().alpha(), 1) << "the back picture came to the front";
    // The sprites change hands, not the objects: Front now holds Back's "b", and Back takes "c",
    // the only entry in the list.
    EXPECT_EQ(front().sprite, "b");
    EXPECT_EQ(back().sprite, "c");
}

TEST_F(BackGroundChangeTest, AnEmptyPictureListKeepsTheBackPictureAndGoesOnCycling) {
    open("[]");
    ASSERT_TRUE(h.advance_game(5.1));
    EXPECT_EQ(front().sprite, "b");
    EXPECT_EQ(back().sprite, "b");
    // 8.6 s in total is past the second wait, which ends at 5 + 3 = 8 s.
    ASSERT_TRUE(h.advance_game(3.5));
    EXPECT_LT(front().alpha(), 1) << "the next cross-fade runs";
}

TEST_F(BackGroundChangeTest, ShowingAgainRestartsTheWait) {
    open();
    ASSERT_TRUE(h.advance_game(2));
    at("Background").set_active(false);
    at("Background").set_active(true);
    // This is 4.9 s after loading but 2.9 s after the second show; a wait that had carried on
    // would have the fade almost finished.
    ASSERT_TRUE(h.advance_game(2.9));
    EXPECT_FLOAT_EQ(front().alpha(), 1) << "3 s from the new show";
    ASSERT_TRUE(h.advance_game(0.5));
    EXPECT_LT(front().alpha(), 1);
}

TEST_F(BackGroundChangeTest, TheFadeStopsWhileTheGameIsPausedAndLogsNothingPerFrame) {
    open();
    ASSERT_TRUE(h.advance_game(3.5));
    const float alpha = front().alpha();
    const size_t lines = h.log().lines.size();
    h.engine().time().set_time_scale(0);
    // Game time stands still at scale 0, so the test has to advance real time.
    h.advance_real(1);
    EXPECT_FLOAT_EQ(front().alpha(), alpha);
    EXPECT_EQ(h.log().lines.size(), lines);
}

}  // namespace
}  // namespace skyramp::testing
