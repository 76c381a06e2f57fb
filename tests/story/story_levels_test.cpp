// The story of the shipped levels 1 and 2: the tutorial's instructions and start panel, the opening
// cutscene to the 3-2-1, and the ending fade; the level starts once and its clocks wait for the start.
#include <gtest/gtest.h>

#include <optional>

#include "level/count_down_timer.h"
#include "platform/anim/animator.h"
#include "platform/ui/touch_button.h"
#include "platform/view/camera.h"
#include "story/instructions.h"
#include "tests/app/shipped_level.h"

namespace skyramp::testing {
namespace {

// Loads shipped levels into the harness, moves them on with clicks, key presses and game time, and
// reads back visibility, texts and the GameManager's state. open() hooks a counter to the start
// event after each load, and the clock checks and waiting loops read that counter. The parameter,
// false or true, goes into isExpertMode before a test body loads its level. The cutscene fixture
// derives from the level fixture and so shares its counter and checks.
constexpr const char* next_button = "Dialogue/Instructions/Btn_Next";
constexpr const char* start_story = "StartStory/Level_Start";
constexpr const char* rig = "CutsceneRig";
constexpr const char* countdown_321 = "LevelHUD/Countdown321";

class StoryLevelTest : public ShippedLevelTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        h.engine().store().set_int("TutorialDone", 1);
        GameManager::isExpertMode = GetParam();
    }
    void open(int level) {
        ASSERT_TRUE(h.load(std::to_string(level)));
        // Added once load() has returned, so a start raised during the load itself would not be
        // counted.
        GameManager::GM->GameStartEvent.add_listener([this] { ++starts_; });
    }
    /// The clocks of the drive stand still: no elapsed time, the countdown out of sight at its full time.
    void expect_clocks_waiting(const char* when) {
        EXPECT_EQ(starts_, 0) << when;
        EXPECT_FALSE(GameManager::GM->startTimer) << when;
        EXPECT_FLOAT_EQ(GameManager::GM->elapsed(), 0) << when;
        EXPECT_FALSE(h.shown("LevelHUD/InGame")) << when;
        // The first call stores the value and so compares it with itself; a running countdown
        // shows up from the second call on. The cutscene test keeps the value across its two
        // loads.
        if (!countdown_) countdown_ = screens().countTimer->totalTime;
        EXPECT_FLOAT_EQ(screens().countTimer->totalTime, *countdown_) << when << ": the countdown ran";
    }
    /// Runs until the driving starts (the start event), at most `seconds`.
    void run_until_driving(double seconds) {
        // Steps of 0.1 s stop the run at most one step after the start event, so callers can time
        // what follows from there.
        for (double t = 0; t < seconds && starts_ == 0; t += 0.1) h.advance_game(0.1);
        ASSERT_EQ(starts_, 1) << "the driving never started";
    }
    int starts_ = 0;
    std::optional<float> countdown_;  ///< the countdown's remaining time at the first look
};

// ---- level 1

TEST_P(StoryLevelTest, TutorialPagesTheInstructionsThenTypesTheStartPanelAndStartsOnce) {
    // open() has its own ASSERT, which leaves only open(); this wrapper makes the failure end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(open(1));
    EXPECT_TRUE(h.shown("Dialogue/Backdrop"));
    EXPECT_FALSE(h.shown("LevelHUD/Level_Start")) << "the start panel comes after the instructions";
    h.advance_game(1.1);
    ASSERT_TRUE(h.shown("Dialogue/Instructions")) << "1 s after the backdrop";
    const auto& pages = GameManager::GM->Story;
    ASSERT_EQ(pages.size(), 3u);
    for (size_t page = 0; page < pages.size(); ++page) {
        // size() counts bytes, so the wait is long enough even if a page holds characters of
        // several bytes. A page of 40 bytes gets 40 * 0.05 + 0.1 = 2.1 s.
        h.advance_game(0.05 * static_cast<double>(pages[page].size()) + 0.1);
        EXPECT_EQ(h.text("Dialogue/Instructions/Text"), pages[page]);
        expect_clocks_waiting("while the instructions are read");
        // Each press moves to the next page, and the press on the third page closes the dialogue.
        h.press_key("Return");
    }
    EXPECT_FALSE(h.shown("Dialogue"));
    ASSERT_TRUE(h.shown(start_story));
    EXPECT_FALSE(h.clickable(story_start_button)) << "START waits for the lines";
    h.advance_game(4.2);
    EXPECT_EQ(h.text("StartStory/Level_Start/Panel_Anim/Description"),
              GameManager::GM->Starting_Story[0] + "\n" + GameManager::GM->Starting_Story[1]);
    expect_clocks_waiting("on the start panel");
    ASSERT_TRUE(h.click(story_start_button));
    h.advance_game(1.05);
    EXPECT_FALSE(h.shown(start_story));
    EXPECT_TRUE(h.shown(countdown_321));
    expect_clocks_waiting("during the 3-2-1");
    ASSERT_NO_FATAL_FAILURE(run_until_driving(5));
    EXPECT_TRUE(h.shown("LevelHUD/InGame"));

    // The instructions shown again after their end start nothing.
    h.advance_game(5);
    // The parent is shown first, since the instructions cannot be visible under a hidden parent.
    h.find("Dialogue")->set_active(true);
    h.find("Dialogue/Instructions")->set_active(true);
    // As long as the limit given to run_until_driving(), so a second start would have time to
    // arrive.
    h.advance_game(5);
    EXPECT_EQ(starts_, 1);
    EXPECT_FALSE(h.shown(countdown_321)) << "no second 3-2-1";
}

TEST_P(StoryLevelTest, TutorialTipWritesTheObjectiveIntoTheTaskLine) {
    ASSERT_NO_FATAL_FAILURE(start_level(1, GetParam()));
    drive(GetParam());
    // Gives the driver up to 600 * 0.1 = 60 s of game time to reach the zone.
    for (int i = 0; i < 600 && !h.shown("Tip/Card"); ++i) h.advance_game(0.1);
    ASSERT_TRUE(h.shown("Tip/Card")) << "the driver never reached the tip's zone";
    EXPECT_EQ(h.text("LevelHUD/InGame/TaskLine/Txt_Task"), "") << "cleared while the tip is read";
    h.advance_game(3);
    ASSERT_TRUE(h.click("Tip/Card/Btn_Next"));
    EXPECT_FALSE(h.shown("Tip/Card"));
    EXPECT_EQ(h.text("LevelHUD/InGame/TaskLine/Txt_Task"), "Put out the fire!");
}

// ---- level 2

/// What the level looks like once the cutscene has handed over and the driving has begun.
struct HandOver {
    bool rig, captions, skip, main_camera, in_game;
    int starts;
    // The defaulted comparison lets the played and the skipped result be checked as a whole, field
    // by field.
    bool operator==(const HandOver&) const = default;
};

// Tests belong to the fixture they name, so deriving from StoryLevelTest does not run the level 1
// tests again here.
class CutsceneLevelTest : public StoryLevelTest {
protected:
    /// Whether a shown full-screen camera draws the frame.
    bool a_camera_films() {
        // A camera with a target texture draws into that texture and not to the screen, so it does
        // not count.
        for (const Camera* camera : h.engine().find_components<Camera>())
            if (camera->enabled() && camera->game_object().shown() && camera->full_screen() &&
                camera->targetTexture.empty())
                return true;
        return false;
    }
    HandOver hand_over() {
        return {h.shown(rig),           h.shown("Captions"),        h.shown("Skip"),
                h.shown("Main Camera"), h.shown("LevelHUD/InGame"), starts_};
    }
};

TEST_P(CutsceneLevelTest, TheOpeningCutscenePlaysItsChainToTheThreeTwoOneAndADriveAndASkipLandsTheSame) {
    HandOver played{}, skipped{};
    // Both runs share one test so that their end states can be compared directly.
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "played");
        // The counter outlives a load; without the reset the second run would begin at 1 and fail
        // its first clock check.
        starts_ = 0;
        ASSERT_NO_FATAL_FAILURE(open(2));
        EXPECT_FALSE(h.shown("LevelHUD/Level_Start")) << "the cutscene replaces the start panel";
        EXPECT_FALSE(h.shown("Main Camera"));
        EXPECT_TRUE(h.shown("CutsceneRig/Shot 1/Camera"));
        h.advance_game(5);
        EXPECT_FALSE(h.find("CutsceneRig/Shot 1")->get_component<Animator>()->enabled())
            << "shot 1 handed on";
        EXPECT_TRUE(h.find("CutsceneRig/Shot 2")->get_component<Animator>()->enabled());
        EXPECT_NE(h.text("Captions/Bar/Text"), "");
        expect_clocks_waiting("during the cutscene");
        if (skip) {
            ASSERT_TRUE(h.click(cutscene_skip));
        }
        // A skip needs about a second to hand over; the untouched cutscene runs on to 5 + 7.2 =
        // 12.2 s after the load.
        h.advance_game(skip ? 1.05 : 7.2);
        EXPECT_FALSE(h.shown(rig)) << "the rig hides at the hand-over";
        EXPECT_TRUE(h.shown(countdown_321));
        expect_clocks_waiting("during the 3-2-1");
        ASSERT_NO_FATAL_FAILURE(run_until_driving(5));
        h.advance_game(3);
        (skip ? skipped : played) = hand_over();
        // Driving begins after the snapshot, so it cannot alter the compared state.
        drive(GetParam());
        h.advance_game(3);
        EXPECT_GT(glm::length(body().velocity()), 3) << "the car drives";
    }
    EXPECT_EQ(played, (HandOver{false, false, false, true, true, 1}));
    EXPECT_EQ(skipped, played);
}

// Every frame from the load to the driving is filmed by a shot or the main camera: a frame without one
// would be drawn from the world's origin, under the deck.
TEST_P(CutsceneLevelTest, EveryFrameFromTheFirstShotToTheDrivingHasACamera) {
    ASSERT_NO_FATAL_FAILURE(open(2));
    int unfilmed = 0, frames = 0;
    // The limit of 1200 frames ends the loop if the start never comes; the ASSERT below tells the
    // two exits apart.
    for (; frames < 60 * 20 && starts_ == 0; ++frames) {
        h.frame();
        if (!a_camera_films()) ++unfilmed;
    }
    ASSERT_EQ(starts_, 1) << "the driving never started";
    EXPECT_EQ(unfilmed, 0) << "frames of " << frames;
}

TEST_P(CutsceneLevelTest, PedalsAnswerAClickAfterTheEndingFadeAndTheClosingLinesCompleteTheLevel) {
    ASSERT_NO_FATAL_FAILURE(start_level(2, GetParam()));
    // Shown directly, so the test need not drive to the end of the level.
    h.find("Ending Fade")->set_active(true);
    h.advance_game(2.05);
    EXPECT_FALSE(car()->shown()) << "the car is gone at black";
    EXPECT_TRUE(h.shown("Ending"));
    h.advance_game(2.05);
    // The press goes in by screen position, so an image that still caught input above the pedal
    // would take it.
    h.pointer(1, PointerPhase::press, screen_middle("LevelHUD/InGame/RaceBtn"));
    h.frame();
    EXPECT_TRUE(h.find("LevelHUD/InGame/RaceBtn")->get_component<TouchButton>()->held())
        << "the faded-out image stays shown but lets the press through";
    h.pointer(1, PointerPhase::release, screen_middle("LevelHUD/InGame/RaceBtn"));
    h.advance_game(6);
    EXPECT_FALSE(h.shown("Ending")) << "the closing lines are done";
    EXPECT_TRUE(GameManager::levelFinished) << "their raised flag completes the level";
}

INSTANTIATE_TEST_SUITE_P(Modes, StoryLevelTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Expert" : "Easy"; });
// A derived fixture is a suite of its own and does not inherit the instantiation above.
INSTANTIATE_TEST_SUITE_P(Modes, CutsceneLevelTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Expert" : "Easy"; });

}  // namespace
}  // namespace skyramp::testing
