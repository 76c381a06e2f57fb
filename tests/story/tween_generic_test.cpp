// Entrance animations of screen elements: replayed from the same start values on every show, in real time.
#include <gtest/gtest.h>

#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_elements.h"
#include "story/tween_generic.h"
#include "tests/story/story_fixture.h"

namespace skyramp::testing {
namespace {

/// One element under a canvas, hidden until a test shows it, with `tween` as TweenGeneric fields.
std::string element_scene(const std::string& tween, const std::string& extra = "") {
    // The element starts with scale 1, alpha 1 and position (10, 20), so a tween that begins from
    // zero is visible as a change at the moment of showing. `extra` is spliced in right behind the
    // Image component, so it must be empty or begin with a comma.
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
      "children": [{"name": "Element", "active": false, "transform": {"scale": [1, 1, 1]}, "components": [
        {"type": "RectTransform", "fields": {"anchoredPosition": [10, 20]}},
        {"type": "Image", "fields": {"color": [1, 1, 1, 1]}})" +
           extra + R"(, {"type": "TweenGeneric", "fields": )" + tween + "}]}]}]}";
}

class TweenGenericTest : public StoryTest {
protected:
    // ASSERT_TRUE returns from the function it stands in, so a failed load ends open() and not the
    // test that called it.
    void open(const std::string& tween, const std::string& extra = "") {
        ASSERT_TRUE(h.load_json("Tween", element_scene(tween, extra)));
    }
    GameObject& element() { return at("Canvas/Element"); }
    void show() { element().set_active(true); }
    void hide() { element().set_active(false); }
    Image& image() { return component<Image>("Canvas/Element"); }
};

TEST_F(TweenGenericTest, ScaleGrowsFromNothingOnEveryShow) {
    open(R"({"scaleIt": true, "scaleTo": [1, 1, 1], "duration": 0.5})");
    for (int show_count = 0; show_count < 2; ++show_count) {
        show();
        EXPECT_FLOAT_EQ(element().transform().local_scale.x, 0);
        h.advance_real(0.25);
        EXPECT_GT(element().transform().local_scale.x, 0.1f);
        EXPECT_LT(element().transform().local_scale.x, 1);
        h.advance_real(0.3);
        EXPECT_FLOAT_EQ(element().transform().local_scale.x, 1);
        hide();
    }
}

// With `once` the tween starts from the element's own scale 1 and position (10, 20) instead of
// from zero. The first show ends at scale 1.2 and position (100, 200), so the second show passes
// only if the values from before the first tween were kept and not read again.
TEST_F(TweenGenericTest, OnceTakesTheStartValuesFromTheElement) {
    open(R"({"scaleIt": true, "scaleTo": [1.2, 1.2, 1.2], "moveIt": true, "moveTo": [100, 200, 0],
             "duration": 0.3, "once": true})");
    show();
    EXPECT_FLOAT_EQ(element().transform().local_scale.x, 1);
    h.advance_real(0.35);
    EXPECT_FLOAT_EQ(element().transform().local_scale.x, 1.2f);
    EXPECT_EQ(component<RectTransform>("Canvas/Element").anchoredPosition, Vec2(100, 200));
    hide();
    show();
    EXPECT_FLOAT_EQ(element().transform().local_scale.x, 1) << "back to the start values on the next show";
    EXPECT_EQ(component<RectTransform>("Canvas/Element").anchoredPosition, Vec2(10, 20));
}

struct FadeCase {
    float fadeVal;
    float alpha;
};

// TweenGenericTest already brings in the gtest Test base, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class TweenFadeTest : public TweenGenericTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(TweenFadeTest, FadesInFromClearToItsTarget) {
    open(R"({"fadeIt": true, "fadeDuration": 0.4, "fadeVal": )" + std::to_string(GetParam().fadeVal) + "}");
    show();
    EXPECT_FLOAT_EQ(image().alpha(), 0);
    h.advance_real(0.45);
    EXPECT_FLOAT_EQ(image().alpha(), GetParam().alpha);
}

INSTANTIATE_TEST_SUITE_P(Targets, TweenFadeTest, ::testing::Values(FadeCase{0, 1}, FadeCase{0.5f, 0.5f}));

// The scene sets no duration, so this relies on the component's own 0.4 s; 0.45 s is just past it.
TEST_F(TweenGenericTest, FillRunsFromEmptyToItsValueInPointFourSeconds) {
    open(R"({"fillIt": true, "fillVal": 0.7})");
    show();
    EXPECT_FLOAT_EQ(image().fillAmount, 0);
    h.advance_real(0.45);
    EXPECT_FLOAT_EQ(image().fillAmount, 0.7f);
}

// A time scale of 0 stops scaled game time, so the scale reaches 1 only if the tween counts real
// time.
TEST_F(TweenGenericTest, EffectsPlayWhileTheGameIsPaused) {
    open(R"({"scaleIt": true, "scaleTo": [1, 1, 1], "duration": 0.3})");
    h.engine().time().set_time_scale(0);
    show();
    h.advance_real(0.35);
    EXPECT_FLOAT_EQ(element().transform().local_scale.x, 1);
}

// [Typed text] One character per delay, in real time; the full text is taken once, so hiding mid-way
// loses nothing.
class TweenTextTest : public TweenGenericTest {
protected:
    // The Text component is passed as `extra`, hence the leading comma. Its text has 20
    // characters, which at 0.05 s each take 1.0 s to type.
    void SetUp() override {
        open(R"({"TextIt": true, "textDelay": 0.05})",
             R"(, {"type": "Text", "fields": {"text": "Twenty characters!!!"}})");
    }
    std::string text() { return h.text("Canvas/Element"); }
};

// After 0.06 s one delay has passed and one letter shows; after 0.06 + 0.96 = 1.02 s the 20 delays
// are over.
TEST_F(TweenTextTest, TypesTheWholeTextInItsLengthTimesTheDelayEvenWhilePaused) {
    h.engine().time().set_time_scale(0);
    show();
    EXPECT_EQ(text(), "");
    h.advance_real(0.06);
    EXPECT_EQ(text(), "T");
    h.advance_real(0.96);
    EXPECT_EQ(text(), "Twenty characters!!!");
}

// Hiding at 0.3 s leaves only part of the text on screen. If the second show took that part as its
// source, the rest would be lost; 1.1 s is enough to type the whole text again from the start.
TEST_F(TweenTextTest, HidingWhileTypingLosesNothing) {
    show();
    h.advance_real(0.3);
    hide();
    show();
    h.advance_real(1.1);
    EXPECT_EQ(text(), "Twenty characters!!!");
}

// In UTF-8 "é" takes two bytes and "€" three, so typing byte by byte would show a broken character
// after the first delay.
TEST_F(TweenGenericTest, TypingKeepsMultiByteCharactersWhole) {
    open(R"({"TextIt": true, "textDelay": 0.05})", R"(, {"type": "Text", "fields": {"text": "é€"}})");
    show();
    h.advance_real(0.06);
    EXPECT_EQ(h.text("Canvas/Element"), "é");
    h.advance_real(0.05);
    EXPECT_EQ(h.text("Canvas/Element"), "é€");
}

// Prop has no RectTransform. The test expects a log entry that mentions the rotation, and also
// that the turn to 90 degrees still happens.
TEST_F(TweenGenericTest, RotationWithoutAScreenRectangleIsNamedInTheLog) {
    ASSERT_TRUE(h.load_json("Tween", R"({"objects": [{"name": "Prop", "active": false, "components": [
        {"type": "TweenGeneric", "fields": {"rotateIt": true, "rotateTo": [0, 90, 0], "duration": 0.2}}]}]})"));
    at("Prop").set_active(true);
    h.advance_real(0.25);
    EXPECT_TRUE(h.log().contains("rotate"));
    EXPECT_NEAR(at("Prop").transform().local_euler().y, 90, 0.01);
}

}  // namespace
}  // namespace skyramp::testing
