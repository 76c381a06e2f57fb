// Screen layout and pointers: anchors, scaling to the screen, hit tests, clicks and drags.
#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_elements.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

// Sends pointer input and layout queries to one small canvas described in JSON and counts the
// button clicks that result. The fixture loads the scene before each test; a click on Pause runs
// its onClick binding, which calls Ping on object 9, and the tests count that call in the journal.
// Rectangles are in canvas units with y growing upward, while pointer positions have y growing
// downward, so on a 1600 by 900 screen the pointer (1530, 70) is the canvas point (1530, 830).
constexpr const char* hud = R"({"objects": [{"id": 1, "name": "Canvas", "components": [
    {"type": "Canvas", "fields": {"referenceResolution": [1600, 900]}}, {"type": "RectTransform"}],
  "children": [
    {"id": 2, "name": "Pause", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                             "anchoredPosition": [-20, -20], "sizeDelta": [100, 100]}},
        {"type": "Image"}, {"type": "Button", "fields": {"onClick": [
            {"target": 9, "component": "Probe", "operation": "Ping"}]}}]},
    {"name": "Bar", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                             "sizeDelta": [0, 80]}}]},
    {"name": "Cover", "active": false, "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image"}]}]},
  {"id": 9, "name": "Sink", "components": [{"type": "Probe"}]}]})";

class UiTest : public EngineTest {
protected:
    void SetUp() override { ASSERT_TRUE(h.load_json("Hud", hud)); }
    RectTransform& rect(std::string_view path) { return *h.find(path)->get_component<RectTransform>(); }
    // Press and release get a frame each, so the press is handled before the release is queued.
    void tap(Vec2 at) {
        h.pointer(0, PointerPhase::press, at);
        h.frame();
        h.pointer(0, PointerPhase::release, at);
        h.frame();
    }
    size_t pings() const { return std::count(journal().begin(), journal().end(), "probe.Ping"); }
};

TEST_F(UiTest, AnchorsPlaceElementsAndStretchWithTheParent) {
    const Rect pause = rect("Canvas/Pause").rect();
    // The pivot sits at (1600 - 20, 900 - 20) = (1580, 880), the top-right corner, so the minimum
    // is 100 less on both axes.
    EXPECT_EQ(pause.min, Vec2(1480, 780));
    EXPECT_EQ(pause.size, Vec2(100, 100));
    const Rect bar = rect("Canvas/Bar").rect();
    EXPECT_EQ(bar.min, Vec2(0, 0));
    // The anchors span the full width, so a sizeDelta of 0 leaves 1600; vertically they coincide,
    // so the height is sizeDelta's 80 alone.
    EXPECT_EQ(bar.size, Vec2(1600, 80));
}

TEST_F(UiTest, CanvasScalesToAWiderScreenKeepingCornersAnchored) {
    h.engine().device().screen_width = 2340;
    h.engine().device().screen_height = 1080;
    // No frame runs after the resize, so size() must already follow the new screen here.
    const Vec2 canvas = h.find("Canvas")->get_component<Canvas>()->size();
    EXPECT_NEAR(canvas.x / canvas.y, 2340.0 / 1080.0, 1e-4);
    EXPECT_NEAR(rect("Canvas/Pause").rect().max().x, canvas.x - 20, 1e-3);
}

TEST_F(UiTest, PointerTapClicksTheButtonUnderItOnly) {
    tap({1600 - 70, 70});  // inside Pause, screen origin top left
    EXPECT_EQ(pings(), 1u);
    tap({800, 450});
    EXPECT_EQ(pings(), 1u);
}

TEST_F(UiTest, PressThenReleaseOutsideDoesNotClick) {
    h.pointer(0, PointerPhase::press, {1530, 70});
    h.frame();
    h.pointer(0, PointerPhase::drag, {800, 450});
    h.pointer(0, PointerPhase::release, {800, 450});
    h.frame();
    EXPECT_EQ(pings(), 0u);
}

TEST_F(UiTest, ElementDrawnAboveBlocksTheButtonBelow) {
    // Cover stretches over the whole canvas and comes after Pause among the children, so its Image
    // takes the tap although it has no Button.
    h.find("Canvas/Cover")->set_active(true);
    tap({1530, 70});
    EXPECT_EQ(pings(), 0u);
}

TEST_F(UiTest, ScaledAndRotatedElementsHitTestAsDrawn) {
    GameObject& pause = *h.find("Canvas/Pause");
    pause.transform().local_scale = {2, 2, 1};  // grows about its top-right pivot, leftward and down
    // Doubled about (1580, 880), the square spans 1380 to 1580 by 680 to 880.
    EXPECT_TRUE(rect("Canvas/Pause").contains({1400, 700}));
    pause.transform().local_scale = {1, 1, 1};
    pause.transform().set_local_euler({0, 0, 90});
    // A quarter turn counterclockwise about (1580, 880) moves the square to x 1580 to 1680, which
    // leaves its old centre (1530, 830) outside.
    EXPECT_TRUE(rect("Canvas/Pause").contains({1620, 830}));
    EXPECT_FALSE(rect("Canvas/Pause").contains({1530, 830}));
}

TEST_F(UiTest, ClickByPathHonoursShownAndInteractable) {
    EXPECT_TRUE(h.click("Canvas/Pause"));
    h.find("Canvas/Pause")->get_component<Button>()->interactable = false;
    EXPECT_FALSE(h.click("Canvas/Pause"));
    EXPECT_FALSE(h.clickable("Canvas/Pause"));
    EXPECT_FALSE(h.click("Canvas/Missing"));
    EXPECT_EQ(pings(), 1u);
}

}  // namespace
}  // namespace skyramp::testing
