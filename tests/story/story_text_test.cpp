// Typed story texts and paged instructions: the typing rule, page timings, Next and Return, end steps.
#include <gtest/gtest.h>

#include <algorithm>

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui_elements.h"
#include "story/auto_type.h"
#include "story/cut_scene_story.h"
#include "story/in_game_instructions.h"
#include "story/instructions.h"
#include "story/typing.h"
#include "tests/story/story_fixture.h"

namespace skyramp::testing {
namespace {

using namespace std::string_literals;

/// A level controller with pages for Instructions and Start_Screen, and a screens controller leading to it.
constexpr const char* controllers = R"(
  {"id": 10, "name": "GameManager", "components": [{"type": "GameManager", "fields": {
      "Story": ["One", "Two", "Three"], "Starting_Story": ["a", "b"],
      "GameStartEvent": [{"target": 30, "component": "Probe", "operation": "Ping"}]}}]},
  {"id": 20, "name": "UI", "components": [{"type": "UIController"}]},
  {"id": 30, "name": "Starts", "components": [{"type": "Probe", "fields": {"label": "start"}}]})";

// Takes top-level objects as comma-separated JSON without brackets. Ids 10, 20 and 30 are taken by
// the controllers, so callers must use others. The list must not be empty, or a trailing comma
// would be left in the array.
std::string scene(const std::string& objects) {
    return R"({"objects": [)"s + controllers + ", " + objects + "]}";
}

class StoryTextTest : public StoryTest {
protected:
    // With this step the typing delays end on frame boundaries, which is why times can be compared
    // to within 1e-6.
    void SetUp() override { h.set_frame_seconds(step); }
    void open(const std::string& objects) { ASSERT_TRUE(h.load_json("Story", scene(objects))); }
    // The GameStartEvent of the shared scene pings the probe labelled "start", and each ping
    // leaves one "start.Ping" line in the journal.
    size_t starts() const { return std::count(journal().begin(), journal().end(), "start.Ping"); }
};

// ---- AutoType

std::string auto_type(const char* pages, const char* more = "") {
    // `pages` is a JSON array as text. `more` lands inside the fields object right after it, so it
    // must begin with a comma. The Fade object always exists but stays unconnected unless `more`
    // names id 3.
    return R"({"id": 1, "name": "Story", "components": [{"type": "AutoType", "fields": {"txt": 2, "story": )"s +
           pages + more + R"(}}], "children": [{"id": 2, "name": "Text", "components": [{"type": "Text"}]}]},
           {"id": 3, "name": "Fade", "active": false})";
}

TEST_F(StoryTextTest, AutoTypeTypesAPageHoldsItASecondAndSkipDoublesTheSpeed) {
    open(auto_type(R"(["ABCDEFGHIJ", "klmnopqrst"])"));
    const auto typed = watch("Story/Text", 1.6);
    const double first = when(typed, "A");
    ASSERT_GE(first, 0);
    // The first letter needs no wait, so ten letters span nine delays: 9 * 0.05 = 0.45 s.
    EXPECT_NEAR(when(typed, "ABCDEFGHIJ") - first, 0.45, 1e-6) << "one character, then 0.05 s";
    // The last letter also has its delay before the hold: 0.45 + 0.05 + 1 = 1.5 s.
    EXPECT_NEAR(when(typed, "k") - first, 1.5, 1e-6) << "cleared and page 2 begun in the same moment";
    // The one empty entry is the starting text, which watch() records before it runs a frame.
    EXPECT_EQ(std::count_if(typed.begin(), typed.end(), [](const Change& c) { return c.text.empty(); }), 1)
        << "no frame shows the cleared field between the pages";

    component<AutoType>("Story").Btn_Skip();
    component<AutoType>("Story").Btn_Skip();
    EXPECT_DOUBLE_EQ(component<AutoType>("Story").Speed, 0.025) << "halved once";
    const auto rest = watch("Story/Text", 0.5);
    // Measured from the seventh letter on, so a delay that had already begun at the old speed
    // cannot distort the result. The three letters left take 0.075 s.
    const double n = when(rest, "klmnopq");
    ASSERT_GE(n, 0);
    EXPECT_NEAR(when(rest, "klmnopqrst") - n, 3 * 0.025, 1e-6);
    EXPECT_EQ(h.text("Story/Text").find("ABC"), std::string::npos) << "skipping never jumps over text";
}

// The first two fields choose the scene's settings, the last two give the visibility expected at
// the end.
struct AutoTypeEnd {
    bool fade_set;
    bool check_fade;
    bool story_stays;  ///< the AutoType's own object is still shown
    bool fade_shown;
};

class AutoTypeEndTest : public StoryTextTest, public ::testing::WithParamInterface<AutoTypeEnd> {};

TEST_P(AutoTypeEndTest, EndsByShowingTheFadeObjectOrHidingItself) {
    const AutoTypeEnd c = GetParam();
    std::string more = R"(, "winTrigger": true)";
    if (c.fade_set) more += R"(, "Fade_Obj": 3)";
    if (c.check_fade) more += R"(, "Check_Fade": true)";
    open(auto_type(R"(["Hi"])", more.c_str()));
    // Two letters and the hold take 2 * 0.05 + 1 = 1.1 s, and the end falls just after that. The
    // checks therefore stand on either side of it, at 1.1 s and 1.2 s.
    h.advance_game(1.1);
    EXPECT_TRUE(h.shown("Story")) << "still typing";
    EXPECT_FALSE(GameManager::Level_Complete);
    h.advance_game(0.1);
    EXPECT_EQ(h.shown("Story"), c.story_stays);
    EXPECT_EQ(h.shown("Fade"), c.fade_shown);
    EXPECT_EQ(h.text("Story/Text"), "");
    EXPECT_TRUE(GameManager::Level_Complete);
}

// Fade_Obj alone shows the fade object and leaves the story visible. With Check_Fade as well, the
// story hides itself and the fade object stays hidden. Without a fade object, Check_Fade makes no
// difference.
INSTANTIATE_TEST_SUITE_P(FadeObjAndCheckFade, AutoTypeEndTest,
                         ::testing::Values(AutoTypeEnd{false, false, false, false},
                                           AutoTypeEnd{false, true, false, false},
                                           AutoTypeEnd{true, false, true, true},
                                           AutoTypeEnd{true, true, false, false}));

TEST_F(StoryTextTest, AutoTypeWithAnEmptyStoryEndsOnItsFirstFrame) {
    open(auto_type("[]", R"(, "Fade_Obj": 3)"));
    // A single frame is enough because there is no page to type or hold; the count of 0 shows that
    // no sequence is left waiting.
    h.frame();
    EXPECT_TRUE(h.shown("Fade"));
    EXPECT_EQ(h.engine().sequences().count(), 0u);
}

// ---- Instructions

std::string instructions(const char* more = "") {
    // The null entries, one before and one after a real target, check that gaps in the lists are
    // passed over. The canvas and rectangles give the button a place on screen to be clicked.
    // `more` must begin with a comma, as it follows the last field.
    return R"({"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
      {"id": 1, "name": "Panel", "components": [{"type": "RectTransform"}, {"type": "Instructions", "fields": {
          "UC": 20, "txt": 2, "NextBtn": 3, "ObjectToActivate": [null, 4], "ObjectToDeActivate": [5, null],
          "invokeGameStart": true)"s +
           more + R"(}}], "children": [
        {"id": 2, "name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
        {"id": 3, "name": "Next", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"},
            {"type": "Button", "fields": {"onClick": [{"target": 1, "component": "Instructions",
                                                       "operation": "Btn_Next"}]}}]}]}]},
      {"id": 4, "name": "After"}, {"id": 5, "name": "Before"})";
}

// Both ways of turning a page run through the same tests and must give the same results.
enum class Press { next_button, return_key };

class InstructionsTest : public StoryTextTest, public ::testing::WithParamInterface<Press> {
protected:
    void next() {
        if (GetParam() == Press::next_button)
            ASSERT_TRUE(h.click("Canvas/Panel/Next"));
        else
            h.press_key("Return");
    }
    // Covers the longest page: "Three" needs 5 * 0.05 = 0.25 s.
    void finish_page() { h.advance_game(0.3); }
};

TEST_P(InstructionsTest, PagesTheControllersStoryAndEndsOnce) {
    open(instructions());
    // Read before any frame has run, so the first letter must be written while the panel is being
    // enabled.
    EXPECT_EQ(h.text("Canvas/Panel/Text"), "O") << "page 1 begins as the panel is shown";
    EXPECT_FALSE(h.shown("After")) << "the end objects wait for the end";
    EXPECT_FALSE(h.shown("Canvas/Panel/Next"));
    finish_page();
    EXPECT_EQ(h.text("Canvas/Panel/Text"), "One");
    ASSERT_TRUE(h.shown("Canvas/Panel/Next")) << "shown once the page is complete";
    next();
    finish_page();
    EXPECT_EQ(h.text("Canvas/Panel/Text"), "Two");
    next();
    finish_page();
    EXPECT_EQ(h.text("Canvas/Panel/Text"), "Three");
    EXPECT_TRUE(h.shown("Canvas/Panel"));
    next();
    EXPECT_FALSE(h.shown("Canvas/Panel"));
    EXPECT_TRUE(h.shown("After"));
    EXPECT_FALSE(h.shown("Before"));
    EXPECT_EQ(starts(), 1u);

    // Shown again after its end: only the end step, and the level is not started again.
    at("Before").set_active(true);
    // "Before" was shown again just above, so finding it hidden later proves that the end step ran
    // a second time.
    at("Canvas/Panel").set_active(true);
    h.frame();
    EXPECT_FALSE(h.shown("Canvas/Panel"));
    EXPECT_FALSE(h.shown("Before"));
    // The old text is still there, so the second show neither cleared the field nor typed a page.
    EXPECT_EQ(h.text("Canvas/Panel/Text"), "Three");
    EXPECT_EQ(starts(), 1u);
}

TEST_P(InstructionsTest, NextWhileTypingCutsThePageAndTheButtonStays) {
    open(instructions());
    finish_page();
    next();
    // Long enough for page 2 to begin but too short to finish "Two"; checking just its first
    // letter leaves open how many have been typed.
    h.advance_game(0.05);
    ASSERT_EQ(h.text("Canvas/Panel/Text").substr(0, 1), "T");
    next();
    finish_page();
    // "Two" and "Three" share their first letter, so the whole text is compared. A page 2 still
    // typing would mix its letters into page 3.
    EXPECT_EQ(h.text("Canvas/Panel/Text"), "Three") << "page 2 stopped, never typed into page 3";
    EXPECT_TRUE(h.shown("Canvas/Panel/Next")) << "never hidden";
}

TEST_P(InstructionsTest, WinTriggerRaisesTheFlagAndNeverHidesThePanel) {
    open(instructions(R"(, "WinTrigger": true)"));
    // Three rounds finish all of the controller's pages; the last next() is the one that reaches
    // the end.
    for (int page = 0; page < 3; ++page) {
        finish_page();
        next();
    }
    EXPECT_TRUE(GameManager::Level_Complete);
    EXPECT_TRUE(h.shown("Canvas/Panel"));
    // With WinTrigger the flag takes the place of the usual end: the object lists are left alone
    // and the level is not started, although invokeGameStart is set.
    EXPECT_FALSE(h.shown("After"));
    EXPECT_EQ(starts(), 0u);
}

INSTANTIATE_TEST_SUITE_P(NextAndReturn, InstructionsTest,
                         ::testing::Values(Press::next_button, Press::return_key));

TEST_F(StoryTextTest, ReturnDoesNothingWhileTheInstructionsAreHidden) {
    open(instructions());
    // Hidden while page 1 is still being typed, with the index at 1.
    at("Canvas/Panel").set_active(false);
    h.press_key("Return");
    at("Canvas/Panel").set_active(true);
    // The index counts the pages begun. The first show makes it 1 and the second 2; a Return heard
    // while hidden would have made it 3.
    EXPECT_EQ(component<Instructions>("Canvas/Panel").current_index(), 2)
        << "page 2 began at the second show";
}

TEST_F(StoryTextTest, InGameInstructionsClearTheObjectiveThenWriteIt) {
    open(
        R"({"id": 1, "name": "Tip", "active": false, "components": [{"type": "In_Game_Instructions", "fields": {
        "Story": ["Fire!"], "txt": 2, "NextBtn": 3, "ObjectToActivate": [4], "ObjectToDeActivate": [5],
        "Objective": "Put out the fire", "Current_Text": 6, "WinTrigger": true}}], "children": [
          {"id": 2, "name": "Text", "components": [{"type": "Text"}]}, {"id": 3, "name": "Next", "active": false}]},
        {"id": 4, "name": "After"}, {"id": 5, "name": "Before"},
        {"id": 6, "name": "Task", "components": [{"type": "Text", "fields": {"text": "Drive on"}}]})");
    at("Tip").set_active(true);
    // No frame has run since the tip was shown, so the old "Drive on" is cleared in the same call
    // that shows it.
    EXPECT_EQ(h.text("Task"), "");
    EXPECT_FALSE(h.shown("After"));
    h.advance_game(0.3);
    EXPECT_EQ(h.text("Tip/Text"), "Fire!");
    EXPECT_TRUE(h.shown("Tip/Next"));
    // Called directly because this scene has no canvas, and its Next object carries no button to
    // click.
    component<In_Game_Instructions>("Tip").Btn_Next();
    EXPECT_EQ(h.text("Task"), "Put out the fire");
    EXPECT_TRUE(h.shown("After"));
    EXPECT_FALSE(h.shown("Before"));
    EXPECT_FALSE(h.shown("Tip"));
    // Here the flag comes on top of the normal end step, whereas in Instructions it replaces that
    // step.
    EXPECT_TRUE(GameManager::Level_Complete);
}

// ---- Start_Screen

std::string start_screen(const char* more = "") {
    // The component's own lines are x and y while the controller's are a and b, so the typed text
    // shows which source was used. The object starts hidden, which lets a test choose the moment
    // typing begins.
    return R"({"id": 1, "name": "Start", "active": false, "components": [{"type": "Start_Screen", "fields": {
        "UC": 20, "txt": 2, "FadeObj": 3, "Story": ["x", "y"])"s +
           more + R"(}}], "children": [{"id": 2, "name": "Text", "components": [{"type": "Text"}]},
                                       {"id": 3, "name": "Go", "active": false}]})";
}

// `more` is JSON added to the fields, so it is empty or begins with a comma.
struct StartCase {
    const char* more;
    const char* typed;
};

class StartScreenTest : public StoryTextTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartScreenTest, TypesOneLineUnderTheOtherAndShowsTheFadeObjectAt1_6s) {
    open(start_screen(GetParam().more));
    at("Start").set_active(true);
    // Watching begins right after the show, so the times count from it. 1.575 s is one frame of
    // 0.025 s short of the 1.6 s at which the fade object is due.
    const auto typed = watch("Start/Text", 1.575);
    EXPECT_EQ(h.text("Start/Text"), GetParam().typed);
    ASSERT_EQ(typed.size(), 2u) << "the first letter as it was shown, then the break and the second letter";
    // The first letter's 0.05 s and the 0.75 s between lines make 0.8 s. The line break arrives in
    // the same frame as the second letter, so it adds no entry of its own.
    EXPECT_NEAR(typed[1].at, 0.8, 1e-6);
    EXPECT_FALSE(h.shown("Start/Go"));
    h.frame();
    EXPECT_TRUE(h.shown("Start/Go")) << "0.05 + 0.75 + 0.05 + 0.75 s";
}

INSTANTIATE_TEST_SUITE_P(ControllerOrOwnLines, StartScreenTest,
                         ::testing::Values(StartCase{"", "a\nb"}, StartCase{R"(, "Use_End": true)", "x\ny"}));

TEST_F(StoryTextTest, WithoutControllersTheStepsThatNeedThemAreSkipped) {
    // Loaded without scene(), which would add the controllers. The fields leave UC unset, and no
    // object is a car although DeactivatePlayerCar is on.
    ASSERT_TRUE(h.load_json("Bare", R"({"objects": [
      {"id": 1, "name": "Panel", "active": false, "components": [{"type": "Instructions", "fields": {
          "txt": 2, "ObjectToActivate": [4], "invokeGameStart": true}}],
       "children": [{"id": 2, "name": "Text", "components": [{"type": "Text"}]}]},
      {"id": 3, "name": "Start", "active": false, "components": [{"type": "Start_Screen", "fields": {
          "txt": 2, "FadeObj": 5}}]},
      {"id": 6, "name": "Fade Call", "active": false, "components": [{"type": "Fade_Call", "fields": {
          "DeactivatePlayerCar": true,
          "fadeEvent": [{"target": 7, "component": "GameObject", "operation": "SetActive", "argument": {"bool": true}}]}}]},
      {"id": 4, "name": "After", "active": false}, {"id": 5, "name": "Go", "active": false},
      {"id": 7, "name": "Ending", "active": false}]})"));
    at("Panel").set_active(true);
    EXPECT_FALSE(h.shown("Panel")) << "no pages without a level controller: the end step at once";
    EXPECT_TRUE(h.shown("After"));
    at("Start").set_active(true);
    h.frame();
    EXPECT_TRUE(h.shown("Go")) << "no lines to type";
    at("Fade Call").set_active(true);
    // Just past the fade's 2 s, after which the bound SetActive shows "Ending".
    h.advance_game(2.05);
    EXPECT_TRUE(h.shown("Ending")) << "the bound actions still run";
}

// ---- Dialogues_Panel

TEST_F(StoryTextTest, DialoguesPanelStaysClearWhilePausedAndShowsTheInstructionASecondAfterResuming) {
    open(R"({"id": 1, "name": "Dialogue", "active": false, "components": [{"type": "Image"},
             {"type": "Dialogues_Panel", "fields": {"_Instruction": 2}}]},
            {"id": 2, "name": "Instruction", "active": false})");
    // Paused before the panel is shown, so its very first frame already falls into the pause.
    h.engine().time().set_time_scale(0);
    at("Dialogue").set_active(true);
    // Counted in frames because game time does not move at scale 0. A fade that ran on real frames
    // would show up in the alpha below.
    h.frames(120);
    const Image& image = component<Image>("Dialogue");
    EXPECT_FLOAT_EQ(image.alpha(), 0);
    EXPECT_EQ(image.color.r, 0) << "black";
    EXPECT_FALSE(h.shown("Instruction"));
    h.engine().time().set_time_scale(1);
    h.advance_game(0.5);
    // The fade is linear over 1 s, so one frame of 0.025 s changes alpha by 0.025; the tolerance
    // of 0.03 allows for being one frame off.
    EXPECT_NEAR(image.alpha(), 0.5f, 0.03f);
    EXPECT_FALSE(h.shown("Instruction"));
    h.advance_game(0.5);
    EXPECT_FLOAT_EQ(image.alpha(), 1);
    EXPECT_TRUE(h.shown("Instruction"));
}

// ---- CutSceneStory and the typing rule

std::string captions(const char* pages, const char* start_text = "") {
    // `start_text` is what the field already holds before any typing, so a test can tell appended
    // text from replaced text.
    return R"({"id": 1, "name": "Caption", "active": false, "components": [{"type": "CutSceneStory", "fields": {
        "Story": )"s +
           pages + R"(, "txt": 2, "ObjectsToActivate": [3], "ObjectsToDeActivate": [4]}}], "children": [
          {"id": 2, "name": "Text", "components": [{"type": "Text", "fields": {"text": ")" +
           start_text + R"("}}]}]},
        {"id": 3, "name": "Next Shot", "active": false}, {"id": 4, "name": "This Shot"})";
}

TEST_F(StoryTextTest, CutSceneStoryHiddenMidPageTypesThatPageAgainWithoutDoubling) {
    open(captions(R"(["Hello", "World"])", "> "));
    at("Caption").set_active(true);
    // The letters come at 0, 0.05 and 0.1 s, which makes "Hel" behind the text that was already
    // there.
    h.advance_game(0.1);
    ASSERT_EQ(h.text("Caption/Text"), "> Hel");
    at("Caption").set_active(false);
    h.advance_game(1);
    EXPECT_EQ(h.text("Caption/Text"), "> Hel") << "a hide stops the typing where it stands";
    at("Caption").set_active(true);
    h.advance_game(0.2);
    // The page starts over from the text the field held before it, "> ". Appending to what the
    // hide left behind would give "> HelHello".
    EXPECT_EQ(h.text("Caption/Text"), "> Hello");
    // The fifth letter came at 0.2 s. Its delay of 0.05 s and the 1 s hold end exactly now, as
    // page 2 writes its first letter; the clearing takes the "> " away too.
    h.advance_game(1.05);
    EXPECT_EQ(h.text("Caption/Text"), "W") << "cleared 1 s after the page";
    EXPECT_FALSE(h.shown("Next Shot"));
    // "World" is complete with its delays after 0.25 s. The next shot is already visible at 0.3 s,
    // so the last page is not held for a second.
    h.advance_game(0.3);
    EXPECT_EQ(h.text("Caption/Text"), "World") << "the last page stays";
    EXPECT_TRUE(h.shown("Next Shot"));
    EXPECT_FALSE(h.shown("This Shot"));

    // Hidden again by hand, so that a repeated end step would be noticed.
    at("Next Shot").set_active(false);
    at("Caption").set_active(false);
    at("Caption").set_active(true);
    h.advance_game(1);
    EXPECT_EQ(h.text("Caption/Text"), "World") << "nothing left to type";
    EXPECT_FALSE(h.shown("Next Shot")) << "and nothing done";
}

// No pages means no end step here, unlike AutoType, which still shows its fade object for an empty
// story.
TEST_F(StoryTextTest, CutSceneStoryWithNoPagesDoesNothing) {
    open(captions("[]"));
    at("Caption").set_active(true);
    h.advance_game(1);
    EXPECT_FALSE(h.shown("Next Shot"));
    EXPECT_TRUE(h.shown("This Shot"));
}

TEST_F(StoryTextTest, MixedScriptsAndAnEmojiTypeOneWholeCharacterPerStep) {
    // The characters take 1, 2, 3, 4 and 1 bytes in UTF-8. Typing by byte would need 11 steps and
    // show broken characters on the way; typing by character needs 5.
    open(captions(R"(["Aé日😀!"])"));
    at("Caption").set_active(true);
    const auto typed = watch("Caption/Text", 0.5);
    const std::vector<std::string> expected{"A", "Aé", "Aé日", "Aé日😀", "Aé日😀!"};
    ASSERT_EQ(typed.size(), expected.size());
    for (size_t k = 0; k < typed.size(); ++k) {
        EXPECT_EQ(typed[k].text, expected[k]);
        // Entry k is due after k delays, so the "!" at index 4 appears at 0.2 s, no later for the
        // four-byte character before it.
        EXPECT_NEAR(typed[k].at, 0.05 * static_cast<double>(k), 1e-6) << "one step each";
    }
}

TEST(CharacterLength, CountsWholeSequencesAndStrayBytesAsOne) {
    struct Case {
        std::string text;
        size_t length;
    };
    // The first four are complete UTF-8 characters. The others are a three-byte sequence cut off
    // after two bytes, a continuation byte without a lead, and a four-byte lead followed by plain
    // letters. Each counts as 1, so typing always moves forward. The last literal is split because
    // a, b and c would otherwise be read as part of the hex escape.
    const Case cases[] = {{"a", 1},
                          {"é", 2},
                          {"日", 3},
                          {"😀", 4},
                          {"\xE6\x97", 1},
                          {"\x80x", 1},
                          {"\xF0"
                           "abc",
                           1}};
    for (const Case& c : cases) EXPECT_EQ(story::character_length(c.text, 0), c.length) << c.text;
}

}  // namespace
}  // namespace skyramp::testing
