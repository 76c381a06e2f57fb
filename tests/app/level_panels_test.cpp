// The level's panels in the shipped levels where a player meets them at a bad moment: a story tip open when
// the level ends, a revive after a police catch, the countdown's first frame, a revive the coins do not
// cover, the back key while a full-screen ad is up, and what of the driving lies under the end panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "ads/ads_wrapper.h"
#include "app/window_keys.h"
#include "level/count_down_timer.h"
#include "menu/menu_controllers.h"
#include "platform/anim/ui_open_close.h"
#include "platform/render/mesh.h"
#include "platform/view/frame_builder.h"
#include "story/in_game_instructions.h"
#include "tests/app/shipped_level.h"
#include "world/car_trigger.h"
#include "world/police_trigger.h"

namespace skyramp::testing {
namespace {

constexpr const char* tip = "Tip/Card";
constexpr const char* task_line = "LevelHUD/InGame/TaskLine/Txt_Task";
constexpr const char* fail_panel = "LevelHUD/Level_Fail";
constexpr const char* revive_button = "LevelHUD/Level_Fail/Panel/Btn_Revive";
constexpr const char* revive_offer = "LevelHUD/Level_Fail/RevivePanel";
constexpr const char* revive_coins = "LevelHUD/Level_Fail/RevivePanel/Panel/Btn_Coins";

class LevelPanelsTest : public ShippedLevelTest {
protected:
    /// Starts level `n` and lets its driver drive until the story tip opens.
    void drive_to_the_tip(int n) {
        ASSERT_NO_FATAL_FAILURE(start_level(n));
        drive();
        for (int i = 0; i < 1200 && !h.shown(tip); ++i) h.advance_game(0.1);
        ASSERT_TRUE(h.shown(tip)) << "the driver never reached the tip's zone";
    }
    /// The first of the mode's components of type T, as the scene has it.
    template <typename T>
    T& first_in_mode() {
        auto all = h.find("EasyMode")->get_components_in_children<T>();
        EXPECT_FALSE(all.empty());
        return *all.front();
    }
    /// A catch by the level's first patrol car, through its own trigger.
    void police_catch() { first_in_mode<PoliceTrigger>().Trigger(); }
    void run_to_the_failure_panel() {
        for (int i = 0; i < 50 && !h.shown(fail_panel); ++i) h.advance_game(0.1);
        ASSERT_TRUE(h.shown(fail_panel));
    }
    /// A finger on the middle of a UI element, down and up.
    void tap(std::string_view path) {
        const Vec2 at = screen_middle(path);
        h.pointer(0, PointerPhase::press, at);
        h.frame();
        h.pointer(0, PointerPhase::release, at);
        h.frame();
    }
    /// The finish zone's own event, as the car entering it fires it.
    void cross_the_finish() { enter_zone("Finish Zone"); }
    /// A zone's own event, as the car entering it fires it.
    void enter_zone(std::string_view name) {
        for (CarTrigger* zone : h.find("EasyMode")->get_components_in_children<CarTrigger>())
            if (zone->game_object().name == name) return zone->TriggerEnterEvent.invoke();
        ADD_FAILURE() << "no " << name;
    }
    /// Whether the frame drawn now lays the minimap on the screen.
    bool minimap_drawn() {
        render::MeshLibrary meshes;
        return build_frame(h.engine(), meshes, {1600, 900}).minimap.enabled;
    }
};

// [Story tip] A tip still open when the level ends goes as if read: it never stays over (or under) the
// failure or the end panels, and the objective is on the task line for a revived drive.
TEST_F(LevelPanelsTest, TipOpenAtAPoliceCatchLeavesTheFailurePanel) {
    ASSERT_NO_FATAL_FAILURE(drive_to_the_tip(6));
    police_catch();
    h.frame();
    EXPECT_FALSE(h.shown(tip)) << "the tip stays up as the level fails";
    ASSERT_NO_FATAL_FAILURE(run_to_the_failure_panel());
    EXPECT_FALSE(h.shown(tip));
    ASSERT_TRUE(h.click(revive_button));
    h.advance_game(1);
    EXPECT_FALSE(h.shown(tip)) << "the tip came back with the revive";
    EXPECT_EQ(h.text(task_line), "Escape the police!");
    EXPECT_FALSE(GameManager::Level_Complete) << "a tip closed by the level's end wins nothing";
}

TEST_F(LevelPanelsTest, TipOpenAtTheFinishLeavesTheEndingAndTheCompletePanel) {
    ASSERT_NO_FATAL_FAILURE(drive_to_the_tip(10));
    cross_the_finish();
    h.frame();
    EXPECT_FALSE(h.shown(tip)) << "the tip stays up over the ending";
    for (int i = 0; i < 300 && !h.shown("LevelHUD/Claim5x_Panel"); ++i) h.advance_real(0.1);
    ASSERT_TRUE(h.shown("LevelHUD/Claim5x_Panel"));
    EXPECT_FALSE(h.shown(tip));
    ASSERT_TRUE(h.click("LevelHUD/Claim5x_Panel/Panel/ClaimUI/Btn_NoThanks"));
    h.frame();
    EXPECT_TRUE(h.shown("LevelHUD/Level_Complete"));
    EXPECT_FALSE(h.shown(tip));
}

// [Hazard tip] The band of a level's first piece closes when the level ends, as the story tip does, whether
// it was open or still to open after its delay; after a revive it opens and closes with its zones again.
TEST_F(LevelPanelsTest, HazardTipClosesAtTheLevelsEnd) {
    const float close_zone_z = 57;  // level 1's "Tip Close Zone", on the straight first piece
    const struct {
        const char* name;
        bool wait_for_the_band;
    } ends[] = {{"band open", true}, {"band still to open", false}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        ASSERT_NO_FATAL_FAILURE(start_level(1));
        auto* band = h.find("EasyMode/Tip Canvas/Tip Panel")->get_component<UiOpenClose>();
        EXPECT_FALSE(band->is_open()) << "the car starts short of the band's zone";
        enter_zone("Tip Zone");
        h.advance_game(1);
        ASSERT_TRUE(band->is_open());
        if (!end.wait_for_the_band) {
            enter_zone("Tip Close Zone");
            h.advance_game(1);
            ASSERT_FALSE(band->is_open());
            enter_zone("Tip Zone");
            h.frame();
        }
        GameManager::GM->callLevelFail("You crashed off the highway!");
        ASSERT_NO_FATAL_FAILURE(run_to_the_failure_panel());
        h.advance_game(1);
        EXPECT_FALSE(band->is_open()) << "the band lies behind the failure panel";
        ASSERT_TRUE(h.click(revive_button));
        drive();
        for (int i = 0; i < 300 && car_position().z < close_zone_z + 3; ++i) h.advance_game(0.1);
        ASSERT_GT(car_position().z, close_zone_z + 3) << "the driver never passed the band's close zone";
        EXPECT_TRUE(band->is_open()) << "the band opened again in its zone";
        h.advance_game(1);  // the band's delay
        EXPECT_FALSE(band->is_open()) << "the band's zones lost step with it";
    }
}

// [Minimap] The minimap goes with the driving controls: the end and pause panels are see-through, and
// nothing of the map shows under the pause, failure, claim or complete panels, nor over the opening
// cutscene; a resume or a revive brings it back.
TEST_F(LevelPanelsTest, MinimapLeavesWithTheDrivingControls) {
    h.engine().store().set_int("TutorialDone", 1);
    ASSERT_TRUE(h.load("2"));
    h.advance_game(3);
    ASSERT_TRUE(h.shown("CutsceneRig"));
    EXPECT_FALSE(minimap_drawn()) << "over the opening cutscene";
    ASSERT_NO_FATAL_FAILURE(start_level(1));
    ASSERT_TRUE(minimap_drawn());
    ASSERT_TRUE(h.click("LevelHUD/InGame/Btn_Pause"));
    h.advance_real(0.5);
    EXPECT_FALSE(minimap_drawn()) << "under the pause panel";
    ASSERT_TRUE(h.click("LevelHUD/Level_Pause/Panel_Anim/Btn_Resume"));
    h.advance_game(1);
    EXPECT_TRUE(minimap_drawn()) << "after the resume";
    GameManager::GM->callLevelFail("You crashed off the highway!");
    ASSERT_NO_FATAL_FAILURE(run_to_the_failure_panel());
    EXPECT_FALSE(minimap_drawn()) << "under the failure panel";
    ASSERT_TRUE(h.click(revive_button));
    h.advance_game(1);
    EXPECT_TRUE(minimap_drawn()) << "after the revive";
    GameManager::GM->callLevelComplete(0);
    for (int i = 0; i < 100 && !h.shown("LevelHUD/Claim5x_Panel"); ++i) h.advance_real(0.1);
    ASSERT_TRUE(h.shown("LevelHUD/Claim5x_Panel"));
    EXPECT_FALSE(minimap_drawn()) << "under the claim panel";
    ASSERT_TRUE(h.click("LevelHUD/Claim5x_Panel/Panel/ClaimUI/Btn_NoThanks"));
    h.frame();
    ASSERT_TRUE(h.shown("LevelHUD/Level_Complete"));
    EXPECT_FALSE(minimap_drawn()) << "under the complete panel";
}

// [Level exits] LEVELS on the pause panel loads the menu at once and leaves no paused time behind it: the
// menu comes, to its level selection after the splash has run in this run of the game, or else to the splash,
// which plays on to its account logo.
TEST_F(LevelPanelsTest, LevelsFromThePauseReachesTheMenu) {
    for (const bool splash_ran : {true, false}) {
        SCOPED_TRACE(splash_ran ? "splash ran" : "splash to run");
        MenuControllers::onceOpened = splash_ran;
        ASSERT_NO_FATAL_FAILURE(start_level(2));
        ASSERT_TRUE(h.click("LevelHUD/InGame/Btn_Pause"));
        h.advance_real(0.5);
        ASSERT_TRUE(h.click("LevelHUD/Level_Pause/Panel_Anim/Btn_LevelSelect"));
        h.frame();
        ASSERT_EQ(h.engine().scenes().active_name(), "Menu");
        EXPECT_EQ(h.engine().time().time_scale(), 1);
        EXPECT_FALSE(GameManager::levelFinished || GameManager::Level_Failed);
        h.advance_real(splash_ran ? 3 : 15);
        EXPECT_EQ(h.shown("MenuCanvas/LevelSelect/LevelsPanel"), splash_ran);
        EXPECT_EQ(h.shown("SplashCanvas/AccountLogo"), !splash_ran);
    }
}

// [Story tip] An open tip lies under the level's panels: a pause taken while it is open has all of its
// buttons to tap, and the tip's own button still takes taps while driving.
TEST_F(LevelPanelsTest, PausePanelTakesTapsOverAnOpenTip) {
    ASSERT_NO_FATAL_FAILURE(drive_to_the_tip(9));
    tap("LevelHUD/InGame/Btn_Pause");
    h.advance_real(0.5);
    ASSERT_TRUE(h.shown("LevelHUD/Level_Pause"));
    tap("LevelHUD/Level_Pause/Panel_Anim/Btn_Resume");
    h.advance_game(0.5);
    EXPECT_FALSE(h.shown("LevelHUD/Level_Pause")) << "RESUME under the tip took no tap";
    EXPECT_EQ(h.engine().time().time_scale(), 1);
    h.advance_game(3);
    ASSERT_TRUE(h.shown("Tip/Card/Btn_Next"));
    tap("Tip/Card/Btn_Next");
    EXPECT_FALSE(h.shown(tip)) << "the tip's OK took no tap";
}

// [Story tip] Every line of every shipped tip fits its card beside the OK button: the game font's bold
// letters average about half an em, so a line of n characters is about 0.52 n em wide.
TEST_F(LevelPanelsTest, EveryTipLineFitsItsCard) {
    for (int level = 1; level <= UIController::last_level; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_TRUE(h.load(std::to_string(level)));
        GameObject* card = h.find(tip);
        if (!card) continue;
        const auto& tip_text = *card->get_component<In_Game_Instructions>();
        const Text& label = *tip_text.txt;
        const Vec2 box = label.game_object().get_component<RectTransform>()->rect().size;
        for (const std::string& page : tip_text.Story) {
            int lines = 0;
            for (size_t begin = 0; begin <= page.size(); ++lines) {
                const size_t end = std::min(page.find('\n', begin), page.size());
                const std::string line = page.substr(begin, end - begin);
                EXPECT_LE(0.52f * label.fontSize * static_cast<float>(line.size()), box.x) << line;
                begin = end + 1;
            }
            EXPECT_LE(1.25f * label.fontSize * static_cast<float>(lines), box.y) << page;
        }
    }
}

// [Failure cause] A revive ends the failure it explained: a later failure shows its own cause or none,
// never the police's old one.
TEST_F(LevelPanelsTest, ReviveForgetsThePoliceCause) {
    ASSERT_NO_FATAL_FAILURE(start_level(6));
    police_catch();
    ASSERT_NO_FATAL_FAILURE(run_to_the_failure_panel());
    const std::string caught = failure_text();
    ASSERT_FALSE(caught.empty());
    ASSERT_EQ(GameManager::LevelFailed_Cause, caught);
    ASSERT_TRUE(h.click(revive_button));
    h.advance_game(1);
    EXPECT_FALSE(GameManager::LevelFailed_Cause) << "still " << *GameManager::LevelFailed_Cause;
    EXPECT_EQ(failure_text(), "");

    const struct {
        std::optional<std::string> cause;
        const char* shown;
    } failures[] = {{std::nullopt, ""}, {"You crashed off the highway!", "You crashed off the highway!"}};
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.shown);
        h.engine().store().set_int("Coins", UIController::revive_price);
        GameManager::GM->callLevelFail(failure.cause);
        ASSERT_NO_FATAL_FAILURE(run_to_the_failure_panel());
        EXPECT_EQ(failure_text(), failure.shown);
        ASSERT_TRUE(h.click(revive_button));
        ASSERT_TRUE(h.click(revive_coins));
        h.advance_game(1);
        ASSERT_FALSE(h.shown(fail_panel));
    }
}

// [Countdown] From the frame the driving controls appear, the countdown shows the level's own limit (with
// the car's bonus), never the default 02:00 of a level with another limit.
struct Limit {
    int level;
    bool expert;
    int car;
};

class CountdownFirstFrameTest : public LevelPanelsTest, public ::testing::WithParamInterface<Limit> {};

TEST_P(CountdownFirstFrameTest, LabelShowsTheLevelsLimitFromItsFirstFrame) {
    const Limit limit = GetParam();
    h.engine().store().set_int("CarOpen", limit.car);
    ASSERT_NO_FATAL_FAILURE(start_level(limit.level, limit.expert, 0));
    for (int i = 0; i < 600 && !h.shown(countdown_label); ++i) h.frame();
    ASSERT_TRUE(h.shown(countdown_label));
    const float left = screens().countTimer->totalTime;
    EXPECT_NE(left, 120.0f) << "the table names levels with another limit";
    EXPECT_EQ(h.text(countdown_label), countdown_text(left));
}

INSTANTIATE_TEST_SUITE_P(Levels, CountdownFirstFrameTest,
                         ::testing::Values(Limit{1, false, 0}, Limit{6, false, 0}, Limit{2, true, 0},
                                           Limit{7, false, 0}, Limit{9, true, 0}, Limit{9, false, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.level) +
                                    (info.param.expert ? "Expert" : "Easy") + "Car" +
                                    std::to_string(info.param.car);
                         });

// [Revive offer] Short of 300 coins the paid revive charges nothing and changes nothing: the offer stays,
// with the balance the player holds.
TEST_F(LevelPanelsTest, PaidReviveShortOfCoinsKeepsTheOfferAndTheBalance) {
    ASSERT_NO_FATAL_FAILURE(start_level(3));
    for (const char* revive : {"free", "offer"}) {
        SCOPED_TRACE(revive);
        h.engine().store().set_int("Coins", UIController::revive_price - 1);
        GameManager::GM->callLevelFail(std::string("You fell into the street!"));
        ASSERT_NO_FATAL_FAILURE(run_to_the_failure_panel());
        ASSERT_TRUE(h.click(revive_button));
        h.frame();
    }
    ASSERT_TRUE(h.shown(revive_offer));
    ASSERT_TRUE(h.click(revive_coins));
    h.advance_game(1);
    EXPECT_EQ(h.engine().store().get_int("Coins", 0), UIController::revive_price - 1);
    EXPECT_TRUE(h.shown(revive_offer));
    EXPECT_TRUE(GameManager::GameOver) << "revived without the coins";
    EXPECT_EQ(h.text("LevelHUD/Level_Fail/Coins/coinsText"), std::to_string(UIController::revive_price - 1));
}

// [Back key] Over a full-screen ad the back key is the ad's, as on a phone: it closes an interstitial and
// does nothing to a rewarded video before its close control is up; the game under the ad never sees it.
// Without an ad it is the game's.
enum class Over { pause, interstitial, claim_video };

class BackKeyOverAdTest : public LevelPanelsTest, public ::testing::WithParamInterface<Over> {
protected:
    static constexpr const char* exit_panel = "ExitCanvas/ExitPanel";

    [[nodiscard]] bool full_screen_ad() { return h.ads().on_screen({400, 400}).full_screen.has_value(); }
    void wait_for_the_ad() {
        for (int i = 0; i < 180 && !full_screen_ad(); ++i) h.frame();
        ASSERT_TRUE(full_screen_ad());
    }
    /// The panel the key is pressed over.
    const char* open_panel() {
        if (GetParam() != Over::claim_video) {
            EXPECT_TRUE(h.click("LevelHUD/InGame/Btn_Pause"));
            return "LevelHUD/Level_Pause";
        }
        GameManager::GM->callLevelComplete(0);
        h.advance_real(3);
        while (full_screen_ad() && h.ads().press_close()) h.frame();  // the level's own interstitial
        EXPECT_TRUE(h.click("LevelHUD/Claim5x_Panel/Panel/ClaimUI/Btn_Claim5x"));
        return "LevelHUD/Claim5x_Panel";
    }
};

TEST_P(BackKeyOverAdTest, BackKeyActsOnTheAdOrTheGame) {
    MenuControllers::onceOpened = true;
    h.engine().store().set_int("showConsent", 1);
    ASSERT_TRUE(h.load("Menu"));
    h.advance_real(2);
    ASSERT_NE(AdsWrapper::Instance(), nullptr);
    ASSERT_NO_FATAL_FAILURE(start_level(2));
    const char* panel = open_panel();
    const bool ad = GetParam() != Over::pause;
    if (ad) {
        ASSERT_NO_FATAL_FAILURE(wait_for_the_ad());
    }
    WindowKeys keys(h);
    keys.key_down(WindowKeys::back_key);
    h.frame();
    keys.key_up(WindowKeys::back_key);
    h.frames(2);
    EXPECT_EQ(h.shown(exit_panel), !ad) << "the back key went to the game";
    EXPECT_EQ(full_screen_ad(), GetParam() == Over::claim_video) << "the ad's close control";
    EXPECT_TRUE(h.shown(panel));
}

INSTANTIATE_TEST_SUITE_P(Cases, BackKeyOverAdTest,
                         ::testing::Values(Over::pause, Over::interstitial, Over::claim_video),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Over::pause:
                                     return std::string("NoAd");
                                 case Over::interstitial:
                                     return std::string("Interstitial");
                                 case Over::claim_video:
                                     return std::string("RewardedBeforeItsClose");
                             }
                             return std::string();
                         });

}  // namespace
}  // namespace skyramp::testing
