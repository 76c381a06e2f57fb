/*
 * Plays levels through their HUD, mostly by pressing buttons and stepping time, and checks the
 * panels, coins, unlocks, logs and analytics events that result. A test opens a level, usually
 * starts the driving, then brings it to a pause, a failure or the claim panel. GameManager and
 * UIController are reached through static pointers that follow the loaded level, so references
 * into a level must be fetched again after each open_level. The store, the log and the static
 * flags outlive a load, so tests that loop over cases set their inputs anew in each pass.
 */
#include <gtest/gtest.h>

#include <climits>

#include "ads/ads_wrapper.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/physics/rigidbody.h"
#include "platform/anim/ui_open_close.h"
#include "platform/view/light.h"
#include "tests/level/level_fixture.h"

namespace skyramp::testing {
namespace {

using analytics::Event;

class LevelScreensTest : public LevelTest {
protected:
    /// Completes the level and runs until the claim panel is up.
    void reach_claim_panel() {
        // Steps 2 s plus two frames, about 2.033 s, so that a two-second wait ending on a frame
        // boundary is over before the panel is checked. The callers start the driving first.
        gm().callLevelComplete(0);
        h.advance_real(2.0 + 2 * frame);
        ASSERT_TRUE(h.shown(hud("Claim5x_Panel")));
    }
    /// Runs until a rewarded video has played and paid.
    void watch_video() { h.advance_real(8.0); }
    /// A looping sound already playing on a new object of that name.
    AudioSource& playing_loop(const std::string& object) {
        // The object is created in the active scene, so a level must be open already and the next
        // load takes the sound away with it. Looping keeps the clip from ending by itself during
        // the seconds a test steps through, so a later silence means that something stopped it.
        AudioSource& source = h.engine().scenes().active().create(object).add_component<AudioSource>();
        source.clip = "siren";
        source.loop = true;
        source.Play();
        return source;
    }
};

// [Creation] shadows by memory, only for a light named Directional...
TEST_F(LevelScreensTest, SoftShadowsOnlyAboveThreeGigabytes) {
    // The middle value is the edge: 3072 > 3072 is false, so exactly three gigabytes still gets no
    // shadows, while 4096 does. The memory is set before the level opens, so that the load already
    // sees it.
    for (int memory : {2048, 3072, 4096}) {
        SCOPED_TRACE(memory);
        h.engine().device().memory_mb = memory;
        open_level(3);
        // Looked up inside the loop because each pass loads the scene anew, and a light from the
        // previous pass would be gone.
        const Light& light = *h.find("Directional Light")->get_component<Light>();
        EXPECT_EQ(light.shadows, memory > 3072);
        EXPECT_EQ(light.softShadows, memory > 3072);
    }
    EXPECT_TRUE(h.log().contains("UI"));
}

// [Start] the start panel closes 1 s after the press; the 3-2-1 then fires the start event once.
TEST_F(LevelScreensTest, StartButtonPlaysTheCountdownWhichFiresTheStartEventOnce) {
    open_level(3);
    ASSERT_TRUE(h.click(hud("Level_Start/Panel_Anim/Btn_Start")));
    // The result of the second press is left unchecked: the button may refuse it or take it, but
    // the timeline below must come out the same.
    h.click(hud("Level_Start/Panel_Anim/Btn_Start"));
    // The two steps bracket the closing time: at 0.9 s the start panel is still up, at 1.1 s it
    // has given way to the countdown.
    h.advance_game(0.9);
    EXPECT_TRUE(h.shown(hud("Level_Start")));
    EXPECT_FALSE(h.shown(hud("Countdown321")));
    h.advance_game(0.2);
    EXPECT_FALSE(h.shown(hud("Level_Start")));
    EXPECT_TRUE(h.shown(hud("Countdown321")));
    EXPECT_FALSE(gm().startTimer);
    EXPECT_FALSE(h.shown(hud("InGame")));
    // Checks the panel's own open state as well, since a hidden parent screen would not tell
    // whether the panel inside it was closed.
    EXPECT_FALSE(ui().Level_Start->find_child("Panel_Anim")->get_component<UiOpenClose>()->is_open());
    // Now 4.1 s after the press: one second for the panel to close and about three for the count.
    h.advance_game(3.0);
    EXPECT_TRUE(gm().startTimer);
    EXPECT_TRUE(h.shown(hud("InGame")));
    h.advance_game(1.0);
    EXPECT_FALSE(h.shown(hud("Countdown321"))) << "GO pops and the count clears the screen";
}

TEST_F(LevelScreensTest, CountdownWithoutItsAnimationStartsTheDrivingAtOnce) {
    open_level(3);
    // The frame after the removal lets the engine finish it before the press, so the countdown
    // object is still there but has no Animator left to play.
    h.engine().destroy(*ui()._321->get_component<Animator>());
    h.frame();
    ASSERT_TRUE(h.click(hud("Level_Start/Panel_Anim/Btn_Start")));
    // The closing second of the start panel still applies; what falls away is the three-second
    // count after it.
    h.advance_game(1.0 + frame);
    EXPECT_TRUE(gm().startTimer);
    EXPECT_TRUE(h.shown(hud("InGame")));
    EXPECT_TRUE(h.log().contains("UIController: no 3-2-1 animation; the driving starts at once"));
}

TEST_F(LevelScreensTest, TutorialPanelShowsUntilTheTutorialIsDone) {
    // The order matters: the pass with 0 comes last and leaves the tutorial panel on screen for
    // the button press after the loop.
    for (int done : {1, 0}) {
        SCOPED_TRACE(done);
        h.engine().store().set_int("TutorialDone", done);
        open_level(3);
        start_driving();
        EXPECT_EQ(h.shown(hud("Tutorial")), done == 0);
        EXPECT_EQ(h.shown(hud("InGame")), done != 0);
    }
    ASSERT_TRUE(h.click(hud("Tutorial/Panel/Btn_GotIt"))) << "the tutorial panel leads on to the driving";
    EXPECT_FALSE(h.shown(hud("Tutorial")));
    EXPECT_TRUE(h.shown(hud("InGame")));
}

// Both halves run in one test with the flag at 0 throughout the first, so the final 1 can come
// from nothing but completing level 1. Menu holds build index 0, which gives the scene named 1 the
// index 1.
TEST_F(LevelScreensTest, CompletingTheTutorialSceneMarksTheTutorialDone) {
    h.engine().store().set_int("TutorialDone", 0);
    open_level(3);
    start_driving();
    reach_claim_panel();
    EXPECT_EQ(h.engine().store().get_int("TutorialDone", 0), 0) << "only build index 1 is the tutorial";
    open_level(1);
    start_driving();
    reach_claim_panel();
    EXPECT_EQ(h.engine().store().get_int("TutorialDone", 0), 1);
}

// [Pause] time scale 0; the ads come 0.3 s of real time later, unless the player resumed before.
TEST_F(LevelScreensTest, PauseStopsTheGameAndShowsItsAdsAfterPointThreeSecondsOfRealTime) {
    open_level(3);
    start_driving();
    ASSERT_TRUE(h.click(hud("InGame/Btn_Pause")));
    EXPECT_EQ(h.engine().time().time_scale(), 0.0);
    EXPECT_TRUE(ui().paused());
    EXPECT_FALSE(gm().startTimer);
    EXPECT_FALSE(h.shown(hud("InGame")));
    EXPECT_TRUE(h.shown(hud("Level_Pause")));
    // Real time is the clock to measure with here, because at time scale 0 the game time no longer
    // moves.
    const double paused = now();
    h.advance_real(0.5);
    ASSERT_TRUE(logged_at("Level Pause ad"));
    // A wait can end only on a frame, so the log line may come up to one frame late: 0.3 s to
    // about 0.317 s is accepted. The assertion before it guards the dereference of an empty
    // optional.
    EXPECT_NEAR(*logged_at("Level Pause ad") - paused, 0.3, frame + 1e-6);
    EXPECT_TRUE(h.log().contains("BigBanner and Interstitial"));
    EXPECT_TRUE(h.log().contains("Which AD : Corvane"));
    // whichAd is read after the pick was logged, and it holds a different network from the one in
    // that log line.
    EXPECT_EQ(AdsWrapper::whichAd, AdPriority::Admob);
}

TEST_F(LevelScreensTest, ResumeBeforeThePauseAdStopsItAndBringsTheControlsBack) {
    open_level(3);
    start_driving();
    ASSERT_TRUE(h.click(hud("InGame/Btn_Pause")));
    // 0.2 s is short of the 0.3 s delay, so the ad is still pending when the player resumes.
    h.advance_real(0.2);
    ASSERT_TRUE(h.click(hud("Level_Pause/Panel_Anim/Btn_Resume")));
    EXPECT_EQ(h.engine().time().time_scale(), 1.0);
    EXPECT_FALSE(ui().paused());
    EXPECT_TRUE(gm().startTimer);
    EXPECT_TRUE(h.shown(hud("InGame")));
    // The driving controls return at once but the pause button stays away for another 0.1 s of
    // game time, so a pause cannot follow the resume immediately.
    EXPECT_FALSE(h.shown(hud("InGame/Btn_Pause")));
    h.advance_game(0.1 + frame);
    EXPECT_TRUE(h.shown(hud("InGame/Btn_Pause")));
    EXPECT_FALSE(h.shown(hud("Level_Pause")));
    EXPECT_TRUE(h.log().contains("Banner"));
    // Runs far past the 0.3 s mark; a pending ad that the resume had failed to cancel would show
    // up in this stretch.
    h.advance_real(2.0);
    EXPECT_FALSE(h.log().contains("Level Pause ad"));
    EXPECT_FALSE(h.ads().on_screen(phone()).full_screen) << "no interstitial over the driving";
    EXPECT_EQ(AdsWrapper::Instance()->currentBanner(), AdsWrapper::CurrentBanner::Smart);
}

// [Claim] 400 or 2000 coins, never both.
TEST_F(LevelScreensTest, NoThanksPaysTheLevelRewardOnce) {
    h.engine().store().set_int("Coins", 50);
    open_level(3);
    start_driving();
    reach_claim_panel();
    ASSERT_TRUE(h.click(hud("Claim5x_Panel/Panel/ClaimUI/Btn_NoThanks")));
    // 50 in the store plus the level reward of 400.
    EXPECT_EQ(coins(), 450);
    EXPECT_FALSE(h.shown(hud("Claim5x_Panel")));
    EXPECT_TRUE(h.shown(hud("Level_Complete")));
    // The handlers are called directly because the claim panel is hidden and its buttons can no
    // longer be pressed. The refusal must therefore come from the handlers themselves, for the
    // same reward and for the other one.
    ui().Btn_NoThanks();
    ui().Btn_Collect();
    EXPECT_EQ(coins(), 450);
}

TEST_F(LevelScreensTest, VideoClaimPaysTwoThousandAndTheLevelRewardNoLonger) {
    open_level(3);
    start_driving();
    reach_claim_panel();
    // Half a second is enough for the interstitial to come up; it has to be closed before the
    // claim button is pressed.
    h.advance_real(0.5);
    ASSERT_TRUE(h.ads().close_current()) << "the player closes the level-complete interstitial first";
    EXPECT_EQ(h.text(hud("Claim5x_Panel/Panel/ClaimUI/Btn_Claim5x/rewardAmount")), "2000");
    ASSERT_TRUE(h.click(hud("Claim5x_Panel/Panel/ClaimUI/Btn_Claim5x")));
    watch_video();
    EXPECT_FALSE(h.shown(hud("Claim5x_Panel/Panel/ClaimUI")));
    EXPECT_EQ(h.text(hud("Claim5x_Panel/Panel/CoinsRow/levelCompleteCoinsClaim5x")), "2000");
    ASSERT_TRUE(h.click(hud("Claim5x_Panel/Panel/CollectUI/Btn_Collect")));
    // The store started without coins, so 2000 is the video reward alone. Had the level reward
    // been added as well, the balance would be 2400.
    EXPECT_EQ(coins(), 2000);
    ui().Btn_NoThanks();
    EXPECT_EQ(coins(), 2000);
    EXPECT_TRUE(h.shown(hud("Level_Complete")));
}

TEST_F(LevelScreensTest, CoinCreditsSaturateAtTheLargestBalance) {
    // The reward of 400 would pass the limit by 300. Signed overflow is undefined in C++, so the
    // credit has to be capped rather than added and corrected afterwards.
    h.engine().store().set_int("Coins", INT_MAX - 100);
    open_level(3);
    start_driving();
    reach_claim_panel();
    ui().Btn_NoThanks();
    EXPECT_EQ(coins(), INT_MAX);
}

// [Unlock] only from the mode's highest open level, never past 10.
TEST_F(LevelScreensTest, CompletionRaisesTheModesUnlockedLevelOnlyFromItsHighestAndNeverPastTen) {
    // Each row gives the mode, the level played, the stored value and the value expected after
    // completion. Level 3 with 3 stored opens 4; level 3 with 5 stored is a replay and changes
    // nothing; level 4 with 3 stored lies above the highest open level and changes nothing either.
    // Stored values of 0 and -7 count as 1, so completing level 1 gives 2.
    const struct {
        bool expert;
        int level, stored, after;
    } rows[] = {
        {false, 3, 3, 4}, {false, 3, 5, 5}, {false, 9, 9, 10}, {false, 10, 10, 10}, {true, 3, 3, 4},
        {true, 4, 3, 3},  {false, 1, 0, 2}, {true, 1, -7, 2},  // read as 1, as the menu shows it
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.expert ? "Expert" : "Easy") + " level " + std::to_string(row.level) +
                     " stored " + std::to_string(row.stored));
        const char* key = row.expert ? "LevelsUnlockedExpert" : "LevelsUnlockedEasy";
        const char* other = row.expert ? "LevelsUnlockedEasy" : "LevelsUnlockedExpert";
        h.engine().store().set_int(key, row.stored);
        // The other mode's key gets a known value, so that a write to the wrong key shows up as
        // something other than 2.
        h.engine().store().set_int(other, 2);
        // The mode is static and survives the load, so it is set before each level opens.
        GameManager::isExpertMode = row.expert;
        open_level(row.level);
        start_driving();
        reach_claim_panel();
        EXPECT_EQ(h.engine().store().get_int(key, 0), row.after);
        EXPECT_EQ(h.engine().store().get_int(other, 0), 2);
    }
}

TEST_F(LevelScreensTest, LastLevelPromptsExpertInEasyModeAndCongratulatesInExpert) {
    for (bool expert : {false, true}) {
        SCOPED_TRACE(expert ? "Expert" : "Easy");
        GameManager::isExpertMode = expert;
        open_level(10);
        start_driving();
        reach_claim_panel();
        // The prompts belong to the level-complete screen, which appears once the claim panel has
        // been left.
        ui().Btn_NoThanks();
        EXPECT_EQ(h.shown(hud("Level_Complete/Panel/ExpertPrompt")), !expert);
        EXPECT_EQ(h.shown(hud("Level_Complete/Panel/CompletePrompt")), expert);
    }
}

TEST_F(LevelScreensTest, CompletionSilencesTheMusicAndTheEndingCelebration) {
    open_level(3);
    AudioSource& song = playing_loop("Music");
    AudioSource& fanfare = playing_loop("EndingShashka");
    // Confirms that both sounds really play before the completion; otherwise the silence checked
    // later would prove nothing.
    h.frame();
    ASSERT_TRUE(song.is_playing() && fanfare.is_playing());
    // Only the song is handed to the controller. Nothing here passes it the fanfare, so the level
    // has to find that one itself.
    ui().sound = &song;
    start_driving();
    reach_claim_panel();
    // The song is muted and the fanfare disabled: a mute can simply be lifted again, as the
    // next-level button does at the end.
    EXPECT_TRUE(song.mute);
    EXPECT_FALSE(fanfare.enabled());
    EXPECT_FALSE(fanfare.is_playing());
    ui().Btn_NoThanks();
    ASSERT_TRUE(h.click(hud("Level_Complete/Panel/Btn_Next")));
    EXPECT_FALSE(song.mute) << "the next-level button turns the music back on";
}

// No celebration object is created here, so the completion must cope with finding none and still
// reach the claim panel.
TEST_F(LevelScreensTest, CompletionWithoutAnEndingCelebrationStillOpensTheClaimPanel) {
    open_level(3);
    AudioSource& song = playing_loop("Music");
    h.frame();
    ui().sound = &song;
    start_driving();
    reach_claim_panel();
    EXPECT_TRUE(song.mute);
}

// [Revive] the first is free, later ones cost 300 coins; each adds 20 s to the clock.
TEST_F(LevelScreensTest, FirstReviveIsFreeAndLaterOnesCostThreeHundredCoins) {
    open_level(3);
    start_driving();
    fail_level();
    ASSERT_TRUE(h.click(hud("Level_Fail/Panel/Btn_Revive")));
    EXPECT_FALSE(h.shown(hud("Level_Fail")));
    EXPECT_TRUE(h.shown(hud("InGame")));
    EXPECT_FALSE(GameManager::GameOver);
    EXPECT_EQ(coins(), 0);

    // The free revive is used up, so from here the same button opens the payment panel instead of
    // reviving at once.
    fail_level();
    ASSERT_TRUE(h.click(hud("Level_Fail/Panel/Btn_Revive")));
    EXPECT_TRUE(h.shown(hud("Level_Fail/RevivePanel")));
    ASSERT_TRUE(h.click(hud("Level_Fail/RevivePanel/Panel/Btn_Coins")));
    EXPECT_TRUE(h.shown(hud("Level_Fail/RevivePanel"))) << "no revive without 300 coins";
    EXPECT_TRUE(GameManager::GameOver);

    // 350 - 300 leaves 50, in the store as well as on the failure panel's own label.
    h.engine().store().set_int("Coins", 350);
    ASSERT_TRUE(h.click(hud("Level_Fail/RevivePanel/Panel/Btn_Coins")));
    EXPECT_EQ(coins(), 50);
    EXPECT_EQ(h.text(hud("Level_Fail/Coins/coinsText")), "50");
    EXPECT_FALSE(h.shown(hud("Level_Fail")));
    EXPECT_TRUE(h.shown(hud("InGame")));
}

TEST_F(LevelScreensTest, ReviveAddsTwentySecondsToTheTimeLeftAndRestartsTheClock) {
    const struct {
        // The time left is floored at zero before the 20 s are added: 50 becomes 70, and -3
        // becomes 20 rather than 17.
        float left, after;
    } rows[] = {{50.0f, 70.0f}, {-3.0f, 20.0f}};  // a clock run past zero gives no less than 20 s
    for (const auto& row : rows) {
        SCOPED_TRACE(row.left);
        open_level(3);
        start_driving();
        fail_level();
        // The clock is set after fail_level, whose two seconds of stepping could otherwise alter
        // the values. Setting isFinished imitates a run-out, which the revive has to undo or the
        // clock would stay finished.
        countdown().totalTime = row.left;
        countdown().isFinished = true;
        ui().AfterClickingRevive();
        EXPECT_TRUE(countdown().enabled());
        EXPECT_FALSE(countdown().isFinished);
        EXPECT_EQ(countdown().totalTime, row.after);
        EXPECT_TRUE(gm().startTimer);
    }
}

TEST_F(LevelScreensTest, TimeUpFailsTheLevelAndAReviveGivesTwentySecondsFromWhereItRanOut) {
    open_level(3);
    start_driving();
    // One second on the clock finishes early: the run-out comes when the rounded label reaches
    // zero, at half a second or less. That is why up to 0.5 s may remain.
    countdown().totalTime = 1.0f;
    h.advance_game(1.0);
    EXPECT_TRUE(countdown().isFinished);
    EXPECT_FALSE(countdown().enabled()) << "the run-out event stops the clock";
    EXPECT_EQ(h.text(hud("InGame/Countdown/Label")), "00:00");
    const float ran_out_at = countdown().totalTime;
    EXPECT_GE(ran_out_at, 0.0f);
    EXPECT_LE(ran_out_at, 0.5f);
    h.advance_game(3.0);
    EXPECT_TRUE(h.shown(hud("Level_Fail")));
    EXPECT_EQ(h.text(hud("Level_Fail/Panel/Txt_Level_Failed")), "Time is up!");
    // Unchanged after three more seconds, since the disabled clock no longer counts.
    EXPECT_EQ(countdown().totalTime, ran_out_at);
    ASSERT_TRUE(h.click(hud("Level_Fail/Panel/Btn_Revive")));
    // With 0.49 s left, for instance, the clock goes to 20.49 s, and one frame later the label
    // still rounds to 00:20.
    EXPECT_EQ(countdown().totalTime, ran_out_at + 20);
    h.frame();
    EXPECT_EQ(h.text(hud("InGame/Countdown/Label")), "00:20");
}

TEST_F(LevelScreensTest, RevivedLevelCanFailAgainAndGetsItsEngineSoundBack) {
    open_level(3);
    start_driving();
    fail_level();
    // A failure turns EngineVol down to -80, and the revive must bring it back to 0 or the car
    // would drive on without its engine sound.
    EXPECT_EQ(h.engine().audio().mixer().get_float("EngineVol"), -80.0f);
    ui().RevivePlayer();
    EXPECT_EQ(h.engine().audio().mixer().get_float("EngineVol"), 0.0f);
    EXPECT_FALSE(GameManager::Level_Failed);
    // A new message tells the second failure from the first: an ignored call would leave the panel
    // hidden, and a stale label would still read Crashed.
    gm().callLevelFail(std::string("Crashed again"));
    h.advance_game(2.1);
    EXPECT_TRUE(h.shown(hud("Level_Fail")));
    EXPECT_EQ(h.text(hud("Level_Fail/Panel/Txt_Level_Failed")), "Crashed again");
}

TEST_F(LevelScreensTest, ReviveFadesBackFromBlackAndPutsTheCarOnItsRespawnPointAtRest) {
    open_level(3);
    start_driving();
    GameObject& car = *gm().PlayerCar;
    Rigidbody& body = *car.get_component<Rigidbody>();
    // Copied by value before the car is moved, so the target of the comparison stays fixed.
    const Vec3 respawn_point = car.get_component<Car_Position>()->CarPosition;
    // Tips the car over, away from its point, moving and spinning, so that the revive has a
    // position, a roll and both velocities to reset.
    body.teleport({30, 5, 10}, quat_from_euler({0, 0, 80}));
    body.set_velocity({0, 0, 25});
    body.set_angular_velocity({4, 0, 0});
    fail_level();
    ui().RevivePlayer();
    // Checked right after the revive with no frame between, because a physics step could already
    // give the resting car some speed again.
    EXPECT_NEAR(glm::distance(car.transform().position(), respawn_point), 0.0f, 1e-3f);
    EXPECT_NEAR(car.transform().euler().z, 0.0f, 1e-3f) << "no roll";
    EXPECT_NEAR(glm::length(body.velocity()), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(body.angular_velocity()), 0.0f, 1e-4f);
    EXPECT_TRUE(ui().FadeImage->game_object().shown());
    EXPECT_EQ(ui().FadeImage->alpha(), 1.0f);
    // The fade runs in game time: fully black at the revive, clear after 2 s and a frame.
    h.advance_game(2.0 + frame);
    EXPECT_EQ(ui().FadeImage->alpha(), 0.0f);
}

TEST_F(LevelScreensTest, VideoReviveRevivesWhenTheVideoPays) {
    open_level(3);
    start_driving();
    fail_level();
    ui().RevivePlayer();  // the free one
    fail_level();
    ASSERT_TRUE(h.click(hud("Level_Fail/Panel/Btn_Revive")));
    ASSERT_TRUE(h.click(hud("Level_Fail/RevivePanel/Panel/Btn_Video")));
    // A second press while the first video is pending; the log count below shows that it starts no
    // further one.
    h.click(hud("Level_Fail/RevivePanel/Panel/Btn_Video"));
    EXPECT_TRUE(h.shown(hud("Level_Fail"))) << "no revive before the reward";
    watch_video();
    EXPECT_FALSE(h.shown(hud("Level_Fail")));
    EXPECT_FALSE(GameManager::GameOver);
    EXPECT_EQ(logged(" IF+++ ShowRewardedAd of AdsWrapper Working"), 1u) << "one video for two presses";
    EXPECT_EQ(coins(), 0);
}

// [Exits] each clears the end guards, ignores a second press, and loads its scene.
TEST_F(LevelScreensTest, LevelExitsClearTheGuardsAndLoadTheirScene) {
    // A row names the button, the level it is pressed on, the scene and menu screen expected, and
    // the seconds of game time spent behind the loading overlay. Zero seconds means the scene
    // changes by the next frame. Next on level 10 leads to the menu, as there is no level 11.
    const struct {
        const char* button;
        int level;
        const char* scene;
        const char* menu_screen;
        double seconds;
    } rows[] = {
        {"Level_Pause/Panel_Anim/Btn_Restart", 3, "3", "", 5},
        {"Level_Pause/Panel_Anim/Btn_MainMenu", 3, "Menu", "MainMenu", 5},
        {"Level_Pause/Panel_Anim/Btn_LevelSelect", 3, "Menu", "LevelSelect", 0},
        {"Level_Complete/Panel/Btn_Next", 3, "4", "", 10},
        {"Level_Complete/Panel/Btn_Next", 10, "Menu", "MainMenu", 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.button) + " on level " + std::to_string(row.level));
        // The menu sets the time scale back after a pause (this test's menu is empty).
        h.engine().time().set_time_scale(1);
        // Static, so a value left by an earlier row would hide an exit that sets none; the restart
        // row expects it to stay empty.
        GameManager::MenuScreen.clear();
        open_level(row.level);
        start_driving();
        const bool from_pause = std::string_view(row.button).starts_with("Level_Pause");
        if (from_pause) {
            ASSERT_TRUE(h.click(hud("InGame/Btn_Pause")));
        } else {
            reach_claim_panel();
            ui().Btn_NoThanks();
        }
        // Both guards are raised by hand, whatever state the level is in, so that finding them
        // down afterwards is the work of the exit.
        GameManager::levelFinished = GameManager::Level_Failed = true;
        // Kept for comparing addresses and not dereferenced, because the load replaces the object.
        const GameManager* before = GameManager::GM.get();
        // The log keeps growing from row to row, so the lines added by this exit are counted as a
        // difference.
        const size_t interstitials = logged("Which AD : Admob");
        ASSERT_TRUE(h.click(hud(row.button)));
        h.click(hud(row.button));
        EXPECT_FALSE(GameManager::levelFinished || GameManager::Level_Failed);
        if (row.seconds > 0) {
            EXPECT_TRUE(h.shown(hud("Level_Load")));
            // An exit from the pause must restore the time scale first: the wait runs in game time
            // and would never end at 0.
            EXPECT_EQ(h.engine().time().time_scale(), 1.0);
            // Brackets the load: with 5 s the old level is still there at 4.9 s and gone at 5.1 s.
            h.advance_game(row.seconds - 0.1);
            EXPECT_EQ(GameManager::GM.get(), before) << "still waiting behind the loading overlay";
            h.advance_game(0.2);
        } else {
            h.frame();
        }
        EXPECT_EQ(h.engine().scenes().active_name(), row.scene);
        EXPECT_EQ(GameManager::MenuScreen, row.menu_screen);
        EXPECT_NE(GameManager::GM.get(), before);
        EXPECT_LE(logged("Which AD : Admob") - interstitials, 1u) << "one interstitial for two presses";
        // Let the level's ads settle before the next row loads it again.
        h.advance_real(3.0);
    }
}

TEST_F(LevelScreensTest, RestartAndNextReportTheirLevel) {
    open_level(3);
    start_driving();
    reach_claim_panel();
    ui().Btn_NoThanks();
    ASSERT_TRUE(h.click(hud("Level_Complete/Panel/Btn_Next")));
    // The event carries the level being left, 3, and not level 4, which is loaded next. Reading
    // back() also requires that nothing was reported after it.
    EXPECT_EQ(events->events.back(), (Event{"LevelProgression", "Next", "Level3"}));
    EXPECT_TRUE(h.log().contains("LevelProgression Next: Level3"));
    open_level(5);
    start_driving();
    ASSERT_TRUE(h.click(hud("InGame/Btn_Pause")));
    ASSERT_TRUE(h.click(hud("Level_Pause/Panel_Anim/Btn_Restart")));
    EXPECT_EQ(events->events.back(), (Event{"LevelProgression", "Restart", "Level5"}));
    // line_of gives the number of lines for a text it cannot find, so a log without the
    // interstitial fails here too.
    EXPECT_LT(line_of("Interstitial"), line_of("LevelProgression Restart: Level5"));
}

// [Controls] wheel or arrows; tilt with its pedals or the arrows with the normal ones.
TEST_F(LevelScreensTest, SwitchTwiceRestoresTheArrowsAndTheNormalPedals) {
    open_level(3);
    start_driving();
    ui().Switch();
    EXPECT_TRUE(gm().useTilt);
    EXPECT_FALSE(h.shown(hud("InGame/SteeringArrows")));
    EXPECT_FALSE(h.shown(hud("InGame/RaceBtn")) || h.shown(hud("InGame/BreakBtn")));
    EXPECT_TRUE(h.shown(hud("InGame/TiltRaceBtn")) && h.shown(hud("InGame/TiltBreakBtn")));
    // The button pictures the controls that the next press would bring: the car buttons while tilt
    // is on, the tilt picture while the arrows are.
    EXPECT_EQ(ui().SwitchButton->game_object().get_component<Image>()->sprite, ui().CarButtons);
    ui().Switch();
    EXPECT_FALSE(gm().useTilt);
    EXPECT_TRUE(h.shown(hud("InGame/SteeringArrows")));
    EXPECT_TRUE(h.shown(hud("InGame/RaceBtn")) && h.shown(hud("InGame/BreakBtn")));
    EXPECT_FALSE(h.shown(hud("InGame/TiltRaceBtn")) || h.shown(hud("InGame/TiltBreakBtn")));
    EXPECT_EQ(ui().SwitchButton->game_object().get_component<Image>()->sprite, ui().Tilt);
}

// The same button goes both ways, and each press must hide one control as it shows the other, so
// that the two are never on screen together.
TEST_F(LevelScreensTest, SwitchControlTradesTheArrowsForTheWheelAndBack) {
    open_level(3);
    start_driving();
    ASSERT_TRUE(h.click(hud("InGame/WheelButton")));
    EXPECT_TRUE(h.shown(hud("InGame/SteeringWheel")));
    EXPECT_FALSE(h.shown(hud("InGame/SteeringArrows")));
    ASSERT_TRUE(h.click(hud("InGame/WheelButton")));
    EXPECT_FALSE(h.shown(hud("InGame/SteeringWheel")));
    EXPECT_TRUE(h.shown(hud("InGame/SteeringArrows")));
}

}  // namespace
}  // namespace skyramp::testing
