// How a shipped level ends and holds still: one win per level entry, the countdown stopped at the finish
// line, and the back key's exit panel standing the level still behind it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "level/count_down_timer.h"
#include "menu/menu_controllers.h"
#include "platform/store/analytics.h"
#include "tests/app/shipped_level.h"

namespace skyramp::testing {
namespace {

class LevelEndTest : public ShippedLevelTest {
protected:
    [[nodiscard]] size_t completed_events() const {
        size_t n = 0;
        for (const auto& e : events_->events) n += e.name == "LevelProgression" && e.parameter == "Completed";
        return n;
    }

    std::shared_ptr<analytics::CaptureSink> events_ = std::make_shared<analytics::CaptureSink>();
    std::shared_ptr<void> events_handle_ = analytics::attach(events_);
};

// [Level_Complete] A level a scripted object has won completes once, though the exits clear levelFinished
// while the flag is still up.
class RaisedWinTest : public LevelEndTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RaisedWinTest, CompletesOnceThroughTheExit) {
    ASSERT_NO_FATAL_FAILURE(start_level(3));
    GameManager::Level_Complete = true;
    h.advance_real(3);
    ASSERT_TRUE(h.click("LevelHUD/Claim5x_Panel/Panel/ClaimUI/Btn_NoThanks"));
    h.frame();
    ASSERT_TRUE(h.click(std::string("LevelHUD/Level_Complete/Panel/") + GetParam()));
    ASSERT_FALSE(GameManager::levelFinished) << "the exit clears the guard";
    // The exit waits behind the loading overlay before the next scene loads.
    h.advance_real(2.5);
    EXPECT_EQ(h.log().count("Level 3 complete"), 1u);
    EXPECT_EQ(completed_events(), 1u);
    EXPECT_EQ(h.log().count("Level Complete ad"), 1u) << "a second interstitial";
    EXPECT_FALSE(h.shown("LevelHUD/Claim5x_Panel")) << "the claim panel opened again";
}

INSTANTIATE_TEST_SUITE_P(Exits, RaisedWinTest, ::testing::Values("Btn_Restart", "Btn_Next", "Btn_MainMenu"));

// [FinishLine] Past the finish line the time limit is over, even when the driving controls show again.
TEST_F(LevelEndTest, CountdownStopsAtTheFinishLine) {
    ASSERT_NO_FATAL_FAILURE(start_level(2));
    screens().countTimer->SetTime(3);
    h.advance_game(0.5);
    GameManager::GM->FinishLine();
    const std::string frozen = h.text(countdown_label);
    screens().OnBtnPause();
    h.advance_real(0.5);
    ASSERT_TRUE(h.click("LevelHUD/Level_Pause/Panel_Anim/Btn_Resume"));
    h.advance_game(5);
    EXPECT_EQ(h.text(countdown_label), frozen);
    EXPECT_FALSE(screens().countTimer->isFinished);
    EXPECT_FALSE(GameManager::Level_Failed) << "the time ran out after the finish line";
}

// [Back key] The exit panel comes from the menu into every level; while it is open the level stands still,
// and closing it gives back the pause it found.
class LevelBackKeyTest : public LevelEndTest {
protected:
    static constexpr const char* exit_panel = "ExitCanvas/ExitPanel";
    static constexpr const char* stay = "ExitCanvas/ExitPanel/Window/Btn_Stay";

    void start_from_the_menu(int n) {
        MenuControllers::onceOpened = true;
        h.engine().store().set_int("showConsent", 1);
        ASSERT_TRUE(h.load("Menu"));
        h.frames(2);
        ASSERT_NO_FATAL_FAILURE(start_level(n));
    }

    [[nodiscard]] double time_scale() { return h.engine().time().time_scale(); }
};

TEST_F(LevelBackKeyTest, CarAndClocksStandStillWhileThePanelIsOpen) {
    ASSERT_NO_FATAL_FAILURE(start_from_the_menu(2));
    drive();
    h.advance_game(2);
    h.press_key("Escape");
    h.frames(2);
    ASSERT_TRUE(h.shown(exit_panel));
    EXPECT_EQ(time_scale(), 0);
    const Vec3 at = car_position();
    const float elapsed = GameManager::GM->elapsed();
    const float remaining = screens().countTimer->totalTime;
    h.advance_real(3);
    EXPECT_EQ(car_position(), at) << "the car drove on behind the panel";
    EXPECT_EQ(GameManager::GM->elapsed(), elapsed);
    EXPECT_EQ(screens().countTimer->totalTime, remaining);

    h.press_key("Escape");
    h.frames(2);
    EXPECT_FALSE(h.shown(exit_panel)) << "a second back press closes the panel";
    EXPECT_EQ(time_scale(), 1);
    h.advance_game(1);
    EXPECT_GT(glm::distance(car_position(), at), 1.0f) << "the drive goes on after closing";
    EXPECT_GT(GameManager::GM->elapsed(), elapsed);
}

TEST_F(LevelBackKeyTest, PausedLevelStaysPausedAfterThePanelCloses) {
    ASSERT_NO_FATAL_FAILURE(start_from_the_menu(2));
    drive();
    h.advance_game(2);
    ASSERT_TRUE(h.click("LevelHUD/InGame/Btn_Pause"));
    h.press_key("Escape");
    h.advance_real(0.5);
    ASSERT_TRUE(h.shown(exit_panel));
    ASSERT_TRUE(h.click(stay));
    EXPECT_EQ(time_scale(), 0) << "closing the panel ended the pause";
    const Vec3 at = car_position();
    h.advance_real(2);
    EXPECT_EQ(car_position(), at);
    EXPECT_TRUE(h.shown("LevelHUD/Level_Pause"));

    ASSERT_TRUE(h.click("LevelHUD/Level_Pause/Panel_Anim/Btn_Resume"));
    EXPECT_EQ(time_scale(), 1);
}

}  // namespace
}  // namespace skyramp::testing
