// The menu scene end to end: first start, the splash, the screens a level returns to, the quality rule,
// starting levels, the exit panel and the links.
#include <gtest/gtest.h>

#include "level/game_manager.h"
#include "progress/player_progress.h"
#include "level/ui_controller.h"
#include "menu/exit_panel.h"
#include "menu/menu_controllers.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tree.h"
#include "platform/view/light.h"
#include "tests/menu/menu_fixture.h"

namespace skyramp::testing {
namespace {

// Adds access to the menu's controller and to screen positions. Both look the object up again at
// each call, so they find the current one after a scene load.
class MenuFlowTest : public MenuTest {
protected:
    MenuControllers& menu() { return component<MenuControllers>("MenuCanvas/MenuController"); }
    /// Screen pixels of an element's pivot (the canvas matches the 1600 x 900 screen).
    Vec2 screen_point(std::string_view path) {
        // The pivot's y is measured from the bottom and the hit test wants it from the top: on a
        // 900 pixel high screen a pivot at y 200 becomes 700.
        const Vec2 p = component<RectTransform>(path).pivot_position();
        return {p.x, static_cast<float>(h.engine().device().screen_height) - p.y};
    }
};

// [First start] Splash, consent with the game paused, then the main menu and the first daily gift.
TEST_F(MenuFlowTest, FreshInstallRunsSplashThenPausedConsentThenMenuWithTheFirstGift) {
    open_menu();
    // 13.7 s stops just short of the 13.8 s at which the button starts to take presses; the 0.2 s
    // further down carries the test past it to 13.9 s.
    ASSERT_TRUE(h.advance_game(13.7));
    EXPECT_TRUE(h.shown(continue_button));
    EXPECT_FALSE(h.clickable(continue_button)) << "the account logo's button waits 13.8 s";
    ASSERT_TRUE(h.advance_game(0.2));
    ASSERT_TRUE(h.click(continue_button));

    h.advance_real(1.1);
    EXPECT_TRUE(h.shown(consent_dialog));
    EXPECT_EQ(time_scale(), 0);
    EXPECT_TRUE(h.log().contains("Initailizing start called..."));
    EXPECT_FALSE(h.log().contains("Consent Given as"));
    // With the time scale at 0, three real seconds bring no game time. A hand-off that waited by
    // real time instead of for the answer would show the main menu here.
    h.advance_real(3);
    EXPECT_FALSE(h.shown(main_menu)) << "the hand-off waits for an answer";

    ASSERT_TRUE(h.click(consent_yes));
    EXPECT_EQ(time_scale(), 1);
    ASSERT_TRUE(h.advance_game(0.6));
    EXPECT_TRUE(h.shown(main_menu));
    EXPECT_FALSE(h.shown(splash));
    EXPECT_EQ(h.text(std::string(main_menu) + "/Coins/Amount"), "0");
    EXPECT_EQ(store().get_text("totalCar"), "0");

    EXPECT_TRUE(h.shown(daily_panel)) << "the very first start opens the daily reward";
    EXPECT_EQ(store().get_int("OpenOnce"), 1);
    EXPECT_TRUE(h.clickable(day_tile(1)));
    EXPECT_FALSE(h.clickable(day_tile(2)));
    EXPECT_EQ(store().get_int("M_Day"), 1);
    // The fixture's wall clock is frozen, so the stored time is exactly noon despite the seconds
    // advanced above.
    EXPECT_EQ(store().get_text("M_time"), "2026-06-10 12:00:00");
}

TEST_F(MenuFlowTest, FreshInstallOwnsOnlyTheFirstCarAndOpensOnlyEasyLevelOne) {
    start_app();
    ASSERT_TRUE(h.click(std::string(daily_panel) + "/Window/Btn_Close"));
    open_car_selection();
    EXPECT_TRUE(h.shown(std::string(car_select) + "/NextButton"));
    EXPECT_FALSE(h.shown(std::string(car_select) + "/BuyButton"));
    EXPECT_FALSE(h.shown(std::string(car_select) + "/PriceBadge"));
    // The screen opens on car 0, so car_count - 1 presses visit the other cars one by one.
    for (int car = 1; car < progress::car_count; ++car) {
        ASSERT_TRUE(h.click(std::string(car_select) + "/Btn_Right"));
        EXPECT_TRUE(h.shown(std::string(car_select) + "/BuyButton")) << "car " << car << " is locked";
    }

    // One more press goes from the last car round to car 0, which is owned, so the next button is
    // there to be clicked.
    ASSERT_TRUE(h.click(std::string(car_select) + "/Btn_Right"));
    ASSERT_TRUE(h.click(std::string(car_select) + "/NextButton"));
    h.frames(3);
    ASSERT_TRUE(h.shown(mode_panel));
    EXPECT_TRUE(h.shown(std::string(expert_card) + "/Lock"));
    // The locked press leaves isExpertMode true. The easy card pressed afterwards has to set the
    // mode back, or the panel would show the Expert levels.
    ASSERT_TRUE(h.click(expert_card));
    EXPECT_TRUE(h.shown(expert_popup));
    EXPECT_TRUE(GameManager::isExpertMode);
    EXPECT_TRUE(h.shown(mode_panel)) << "a locked Expert stays on the mode panel";

    ASSERT_TRUE(h.click(std::string(expert_popup) + "/Window/Btn_Ok"));
    ASSERT_TRUE(h.click(easy_card));
    ASSERT_TRUE(h.advance_game(0.55));
    ASSERT_TRUE(h.shown(levels_panel));
    EXPECT_TRUE(h.clickable(level_button(1)));
    for (int n = 2; n <= 10; ++n) {
        EXPECT_FALSE(h.clickable(level_button(n))) << "level " << n;
        EXPECT_TRUE(h.shown(level_button(n) + "/Lock")) << "level " << n;
    }
}

// [Returns from a level] The level-select button opens the levels of the mode just played.
TEST_F(MenuFlowTest, LevelSelectReturnShowsTheOverlayThenTheLevelsOfTheModePlayed) {
    // The two counts differ on purpose: with equal ones the final loop could not tell whether the
    // panel took the Expert or the Easy count.
    store().set_int("LevelsUnlockedEasy", 6);
    store().set_int("LevelsUnlockedExpert", 3);
    GameManager::MenuScreen = "LevelSelect";
    GameManager::isExpertMode = true;
    open_menu_again();

    EXPECT_TRUE(h.shown("MenuCanvas/Loading_1"));
    // The request is cleared as soon as it is taken up, so a later load of the menu does not
    // repeat it.
    EXPECT_EQ(GameManager::MenuScreen, "");
    // The overlay must still be up at 2.2 s and gone at 2.35 s, with the level select opening in
    // between.
    ASSERT_TRUE(h.advance_game(2.2));
    EXPECT_TRUE(h.shown("MenuCanvas/Loading_1"));
    EXPECT_FALSE(h.shown(level_select));
    ASSERT_TRUE(h.advance_game(0.15));
    EXPECT_FALSE(h.shown("MenuCanvas/Loading_1"));
    EXPECT_TRUE(h.shown(levels_panel));
    EXPECT_FALSE(h.shown(mode_panel));
    EXPECT_FALSE(h.shown(main_menu)) << "the main menu must not stay clickable beneath";
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(h.clickable(level_button(n)), n <= 3) << "Expert level " << n;
}

TEST_F(MenuFlowTest, MainMenuReturnOpensTheMainMenuAndClearsTheRequest) {
    GameManager::MenuScreen = "MainMenu";
    open_menu_again();
    EXPECT_EQ(GameManager::MenuScreen, "");
    EXPECT_TRUE(h.shown(main_menu));
    EXPECT_FALSE(h.shown("MenuCanvas/Loading_1"));
    EXPECT_FALSE(h.shown(splash));
}

// [Splash] Once per run: the second menu load goes straight to the main menu.
TEST_F(MenuFlowTest, SplashRunsOncePerRun) {
    start_app();
    // Loads the scene directly rather than through open_menu_again, which would set onceOpened
    // itself. Here the first run of the menu has to have left the flag set.
    h.engine().scenes().load("Menu");
    h.frame();
    EXPECT_TRUE(h.shown(main_menu));
    EXPECT_FALSE(h.shown(splash));
    EXPECT_FALSE(h.shown("SplashCanvas/AccountLogo"));
    EXPECT_FALSE(h.shown("ConsentCanvas/Consent"));
}

TEST_F(MenuFlowTest, AnsweredConsentLetsTheMenuFollowTheButtonAfterOneAndAHalfSeconds) {
    // Consent already answered and the first start already past: without the first key the dialog
    // would pause the game, and without the second the daily reward would open.
    store().set_int("showConsent", 1);
    store().set_int("OpenOnce", 1);
    run_splash();
    // 1.45 s and then 1.55 s after the button enclose the 1.5 s wait.
    ASSERT_TRUE(h.advance_game(1.45));
    EXPECT_FALSE(h.shown(main_menu));
    ASSERT_TRUE(h.advance_game(0.1));
    EXPECT_TRUE(h.shown(main_menu));
    EXPECT_FALSE(h.shown(consent_dialog));
    EXPECT_FALSE(h.shown(daily_panel)) << "\"OpenOnce\" is already 1";
}

// [Consent] Drawn and hit-tested above the fade overlay, which is black while the dialog pauses the game.
TEST_F(MenuFlowTest, ConsentButtonsTakePressesOverTheBlackFade) {
    run_splash();
    h.advance_real(1.1);
    ASSERT_TRUE(h.shown(consent_dialog));
    ASSERT_TRUE(h.shown("FadeCanvas/FadeScreen"));
    // The fade runs in game time, so the pause holds it at full black for as long as the dialog is
    // open.
    EXPECT_FLOAT_EQ(component<Image>("FadeCanvas/FadeScreen").alpha(), 1) << "frozen at black while paused";
    h.advance_real(0.5);  // the dialog's entrance runs in real time
    // Asks for the topmost element at the button's own position. A fade overlay that took the
    // press would be returned here in place of the button.
    const Component* hit = hit_test(h.engine(), screen_point(consent_yes));
    EXPECT_EQ(hit, h.find(consent_yes)->get_component<Button>());
}

// [Quality] 3072 MB or less: car pictures and no shadows; more: 3D cars and soft shadows.
struct QualityCase {
    int memory_mb;
    bool pictures;
};

class MenuQualityTest : public MenuFlowTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(MenuQualityTest, MemoryPicksPicturesOrModels) {
    // The memory size is set before the menu opens, because the choice between pictures and models
    // is checked right after the load.
    h.engine().device().memory_mb = GetParam().memory_mb;
    open_menu_again();
    EXPECT_EQ(at("MenuCanvas/CarSelect/CarPictures").active_self(), GetParam().pictures);
    EXPECT_EQ(at("CarModels").active_self(), !GetParam().pictures);
    const Light& sun = component<Light>("Sun");
    EXPECT_EQ(sun.shadows, !GetParam().pictures);
    EXPECT_EQ(sun.softShadows, !GetParam().pictures);

    // Moves on to car 1 to show that the car selection drives whichever set is active, while the
    // other set stays hidden.
    open_car_selection();
    ASSERT_TRUE(h.click(std::string(car_select) + "/Btn_Right"));
    EXPECT_EQ(h.shown("MenuCanvas/CarSelect/CarPictures/Holder/Car1"), GetParam().pictures);
    EXPECT_EQ(h.shown("CarModels/Holder/Car1"), !GetParam().pictures);
}

INSTANTIATE_TEST_SUITE_P(Threshold, MenuQualityTest,
                         ::testing::Values(QualityCase{3072, true}, QualityCase{3073, false}));

// [Starting a level] Expert with the first car warns for one frame; every start loads the level 2.6 s later.
struct StartCase {
    bool expert;
    int car;
    int level;
    bool warning;
};

class LevelStartTest : public MenuFlowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LevelStartTest, LoadsTheLevelSceneBehindTheOverlayAndAds) {
    const StartCase c = GetParam();
    const std::string scene = std::to_string(c.level);
    // An empty scene under the level's name lets the load succeed without bringing in the level's
    // own objects, so what is checked is the menu's part alone.
    h.memory_scenes().put(scene, R"({"objects": []})");
    store().set_int("CarOpen", c.car);
    GameManager::isExpertMode = c.expert;
    open_menu_again();

    // The warning is checked before any frame has run, so LevelLoader must show it within the
    // call. One frame later it has given way to the loading overlay.
    menu().LevelLoader(c.level);
    EXPECT_EQ(h.shown("MenuCanvas/CarWarning"), c.warning);
    EXPECT_EQ(analytics_events("LevelProgression"), std::vector<std::string>{"Started=Level" + scene});
    h.frame();
    EXPECT_FALSE(h.shown("MenuCanvas/CarWarning"));
    EXPECT_TRUE(h.shown("MenuCanvas/Loading_2"));
    // The steps add up to 0.25, 0.35, 2.45 and 2.65 s. The first pair encloses the ad request at
    // 0.3 s, the second the scene load at 2.6 s.
    ASSERT_TRUE(h.advance_game(0.25));
    EXPECT_FALSE(h.log().contains("Which AD : Admob"));
    ASSERT_TRUE(h.advance_game(0.1));
    EXPECT_TRUE(h.log().contains("Which AD : Admob")) << "the interstitial is asked for 0.3 s in";
    ASSERT_TRUE(h.advance_game(2.1));
    EXPECT_EQ(h.engine().scenes().active_name(), "Menu");
    ASSERT_TRUE(h.advance_game(0.2));
    EXPECT_EQ(h.engine().scenes().active_name(), scene);
}

// The warning needs both conditions: Expert with car 2 and Easy with car 0 each meet just one and
// start without it.
INSTANTIATE_TEST_SUITE_P(Starts, LevelStartTest,
                         ::testing::Values(StartCase{true, 0, 7, true}, StartCase{true, 2, 7, false},
                                           StartCase{false, 0, 10, false}));

TEST_F(MenuFlowTest, LevelLoaderRefusesANumberWithoutALevel) {
    open_menu_again();
    // 11 is the first number past the last level. The refusal must come before the overlay is
    // shown, since no load would follow to take it away.
    menu().LevelLoader(11);
    EXPECT_TRUE(h.log().contains("LevelLoader: there is no level 11"));
    EXPECT_FALSE(h.shown("MenuCanvas/Loading_2"));
}

// [Exit panel] The back key opens it and stops the game behind it; a second press closes it as its close
// button does.
TEST_F(MenuFlowTest, BackKeyOpensTheExitPanelStoppedAndASecondPressClosesIt) {
    open_menu_again();
    h.press_key("Escape");
    h.frames(2);
    EXPECT_TRUE(h.shown(exit_panel));
    EXPECT_EQ(time_scale(), 0) << "the menu runs on behind the panel";
    // Counts the log line rather than looking for it, so a panel that opened twice on one key
    // press would fail.
    EXPECT_EQ(h.log().count("ExitAd"), 1u);

    // The key toggles the panel. Closing has to put the time scale back to 1, and the third press
    // shows that the panel can be opened again after that.
    h.press_key("Escape");
    h.frames(2);
    EXPECT_FALSE(h.shown(exit_panel));
    EXPECT_EQ(time_scale(), 1);
    h.press_key("Escape");
    h.frames(2);
    EXPECT_TRUE(h.shown(exit_panel)) << "a third press opens it again";
}

// [Exit panel] Opened over the unanswered consent dialog, or just before it comes up, the panel never lets
// the menu start before the player has answered.
TEST_F(MenuFlowTest, ExitPanelOverTheConsentDialogClosesBackToTheConsentWait) {
    run_splash();
    h.advance_real(1.1);
    ASSERT_TRUE(h.shown(consent_dialog));
    h.press_key("Escape");
    // The panel opens in real time, so it gets 0.4 real seconds before its button is pressed; game
    // time is stopped.
    h.advance_real(0.4);
    ASSERT_TRUE(h.click(std::string(exit_panel) + "/Window/Btn_Stay"));
    // The dialog had already paused the game when the panel opened, so closing the panel goes back
    // to 0 and not to 1. Resuming here would let the splash go on to the menu without an answer.
    EXPECT_EQ(time_scale(), 0);
    h.advance_real(3);
    EXPECT_FALSE(h.shown(main_menu)) << "the menu started with the consent unanswered";
    EXPECT_TRUE(h.shown(consent_dialog));

    ASSERT_TRUE(h.click(consent_yes));
    ASSERT_TRUE(h.advance_game(0.6));
    EXPECT_TRUE(h.shown(main_menu));
}

TEST_F(MenuFlowTest, ExitPanelOpenedBeforeTheConsentDialogHoldsTheSplashUntilClosed) {
    run_splash();
    // Pressed right after the splash button, before the dialog has come up. The 3 real seconds are
    // well beyond the 1.1 s it normally needs, so its absence shows that the panel stopped the
    // sequence.
    h.press_key("Escape");
    h.advance_real(3);
    EXPECT_FALSE(h.shown(consent_dialog)) << "the splash ran on behind the panel";
    ASSERT_TRUE(h.click(std::string(exit_panel) + "/Window/Btn_Stay"));
    // This time the game was running when the panel opened, so closing it restores 1. The sequence
    // then continues and the dialog sets its own pause.
    EXPECT_EQ(time_scale(), 1);
    h.advance_real(1.1);
    ASSERT_TRUE(h.shown(consent_dialog));
    EXPECT_EQ(time_scale(), 0);
    h.advance_real(3);
    EXPECT_FALSE(h.shown(main_menu)) << "the menu started with the consent unanswered";
}

TEST_F(MenuFlowTest, ExitPanelOpensInRealTimeWhilePausedAndClosesBackToThePause) {
    open_menu_again();
    h.engine().time().set_time_scale(0);
    h.press_key("Escape");
    h.advance_real(0.4);
    // A scale of 1 means the opening animation has finished. Run in game time it would be stuck at
    // its start, because the time scale is 0.
    EXPECT_FLOAT_EQ(at(exit_panel).transform().local_scale.x, 1) << "opened though the game is paused";
    ASSERT_TRUE(h.click(std::string(exit_panel) + "/Window/Btn_Stay"));
    EXPECT_FALSE(h.shown(exit_panel));
    EXPECT_EQ(time_scale(), 0) << "closing must not end the pause";
}

TEST_F(MenuFlowTest, ExitButtonOfTheMainMenuOpensThePanelAndReportsIt) {
    open_menu_again();
    ASSERT_TRUE(h.click(std::string(main_menu) + "/Btn_Exit"));
    EXPECT_TRUE(h.shown(exit_panel));
    // One entry holding "" means the event was sent exactly once and without a parameter; an empty
    // list would mean it was not sent.
    EXPECT_EQ(analytics_events("MainMenu Exit"), std::vector<std::string>{""});
    ASSERT_TRUE(h.click(std::string(exit_panel) + "/Window/Btn_Quit"));
    EXPECT_TRUE(h.engine().device().quit_requested);
}

// Goes from the menu to an empty scene and back. A count of one rules out both a panel lost with
// the first scene and a second one added by the new load, and the key press shows that the one
// left still works.
TEST_F(MenuFlowTest, ExitPanelIsKeptOnceAcrossLoads) {
    open_menu_again();
    h.memory_scenes().put("1", R"({"objects": []})");
    h.engine().scenes().load("1");
    h.frame();
    h.engine().scenes().load("Menu");
    h.frames(2);
    EXPECT_EQ(h.engine().find_components<ExitPanel>().size(), 1u);
    h.press_key("Escape");
    EXPECT_TRUE(h.shown(exit_panel));
}

// [Links] Store pages of package ids and web addresses, through the platform.
TEST_F(MenuFlowTest, LinksOpenStorePagesAndWebAddresses) {
    std::vector<std::string> opened;
    // Collects the addresses instead of opening them, so their order and exact text can be
    // compared with the list below.
    h.engine().device().open_url = [&](const std::string& url) { opened.push_back(url); };
    open_menu_again();
    menu().Rateus();
    // The space must arrive as "%20", which shows that OpenLink encodes the id before it joins the
    // address.
    menu().OpenLink("com.example.other game");
    menu().Moregames();
    menu().Policy_Btn();
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "https://play.google.com/store/apps/details?id=com.skyrampgames.stuntcars",
                          "https://play.google.com/store/apps/details?id=com.example.other%20game",
                          "https://play.google.com/store/apps/developer?id=Skyramp+Games",
                          "https://www.skyrampgames.com/privacy"}));
    EXPECT_EQ(store().get_int("RateClicked"), 1);
    EXPECT_EQ(analytics_events("MainMenu=MoreGames"), std::vector<std::string>{""});
}

TEST_F(MenuFlowTest, LinksThatAreNotWebAddressesAreRefused) {
    std::vector<std::string> opened;
    h.engine().device().open_url = [&](const std::string& url) { opened.push_back(url); };
    open_menu_again();
    // Replaces the link the scene supplies, so the check has to happen when the button is pressed,
    // not when the scene is loaded.
    menu().Privacy_Link = "file:///etc/passwd";
    menu().Policy_Btn();
    // An empty id is refused with its own message, so no store page with a blank id reaches the
    // platform.
    menu().OpenLink("");
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(h.log().contains(
        "Policy_Btn: refused to open \"file:///etc/passwd\", only http and https addresses are opened"));
    EXPECT_TRUE(h.log().contains("OpenLink: no package id for the store page"));
}

// [End to end] First start to level 1 and back to the levels panel with level 2 open; the finish is the
// call its finish zone makes.
TEST_F(MenuFlowTest, FirstStartThroughLevelOneBackToTheLevelsPanel) {
    start_app();
    ASSERT_TRUE(h.click(day_tile(1)));
    EXPECT_EQ(store().get_int("Coins"), 100);
    ASSERT_TRUE(h.click(std::string(daily_panel) + "/Window/Btn_Close"));
    open_car_selection();
    ASSERT_TRUE(h.click(std::string(car_select) + "/NextButton"));
    h.frames(3);
    ASSERT_TRUE(h.click(easy_card));
    // The levels panel is up after 0.5 s, but the overlay covers it until 3.3 s, so the level
    // button is pressed only after that.
    ASSERT_TRUE(h.advance_game(3.5));
    ASSERT_TRUE(h.click(level_button(1)));
    // Just past the 2.6 s from the press to the scene load.
    ASSERT_TRUE(h.advance_game(2.7));
    ASSERT_EQ(h.engine().scenes().active_name(), "1");
    // Both are set by the level that has just loaded and are used through pointers below, so the
    // test stops here if either is missing.
    ASSERT_NE(GameManager::GM.get(), nullptr);
    ASSERT_NE(GameManager::UC.get(), nullptr);

    GameManager::GM->callLevelComplete(0);
    h.advance_real(3);
    // Finishing level 1 raises the Easy count from 1 to 2, and it must be stored before the level
    // scene is left, because the menu reads it afresh.
    EXPECT_EQ(store().get_int("LevelsUnlockedEasy"), 2);
    GameManager::UC->Btn_LevelSelect();
    h.frame();
    ASSERT_EQ(h.engine().scenes().active_name(), "Menu");
    // The return overlay is gone by 2.35 s, so 2.4 s is enough for the panel. With a count of 2,
    // levels 1 and 2 take presses and level 3 stays locked.
    ASSERT_TRUE(h.advance_game(2.4));
    ASSERT_TRUE(h.shown(levels_panel));
    EXPECT_TRUE(h.clickable(level_button(1)));
    EXPECT_TRUE(h.clickable(level_button(2)));
    EXPECT_FALSE(h.clickable(level_button(3)));
    EXPECT_FALSE(h.shown(main_menu));
}

}  // namespace
}  // namespace skyramp::testing
