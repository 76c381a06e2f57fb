/*
 * Opens levels in a headless engine, drives them to completion, failure or the finish line, and
 * checks the panels, texts, ads, analytics events and log lines that follow. Much of the state is
 * static in GameManager and outlives a level, so tests set inputs such as the mode before
 * open_level and end flags after it. Timing is checked on two clocks: completion runs on real
 * time, while failure, fades and drag run on game time, which is why some tests use advance_real
 * and others advance_game.
 */
#include <gtest/gtest.h>

#include <climits>

#include "ads/ads_wrapper.h"
#include "platform/audio/audio.h"
#include "platform/physics/rigidbody.h"
#include "tests/level/level_fixture.h"

namespace skyramp::testing {
namespace {

using analytics::Event;

// [Elapsed time] minutes, seconds and hundredths of the driving time.
TEST(ElapsedTimeText, MinutesSecondsAndHundredths) {
    // For 75.25 the fields are 1 minute, 15 seconds and 25 hundredths. Minutes are padded to two
    // digits but not cut off, so 6000.5 seconds gives 100 minutes rather than rolling over into
    // hours.
    const struct {
        float seconds;
        const char* text;
    } rows[] = {
        {0, "00 : 00 : 00"},
        {75.25f, "01 : 15 : 25"},
        {59.995f, "00 : 59 : 00"},   // 99.5 hundredths wrap
        {6000.5f, "100 : 00 : 50"},  // three-digit minutes
    };
    for (const auto& row : rows) EXPECT_EQ(elapsed_time_text(row.seconds), row.text) << row.seconds;
}

using LevelControllerTest = LevelTest;

// [Preparing] render resolution, mode content, flags and car, as the level controller finds the scene.
TEST_F(LevelControllerTest, RendersNineHundredHighWithTheScreensShapeInIntegerArithmetic) {
    // The expected width is width * 900 / height, as in 2340 * 900 / 1080 = 1950. Multiplying has
    // to come first: in integers 2340 / 1080 is 2, which would give 1800.
    const struct {
        int width, height, render_width;
    } screens[] = {{1600, 900, 1600}, {2340, 1080, 1950}, {1920, 1080, 1600}, {2400, 1080, 2000}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
        h.engine().device().screen_width = screen.width;
        h.engine().device().screen_height = screen.height;
        open_level(3);
        EXPECT_EQ(h.engine().device().render_width, screen.render_width);
        EXPECT_EQ(h.engine().device().render_height, 900);
        EXPECT_TRUE(h.log().contains("Resolution: " + std::to_string(screen.render_width) + " x 900"));
    }
}

TEST_F(LevelControllerTest, ShowsOnlyTheContentOfTheChosenMode) {
    for (bool expert : {false, true}) {
        SCOPED_TRACE(expert ? "Expert" : "Easy");
        GameManager::isExpertMode = expert;
        open_level(3);
        EXPECT_EQ(h.shown("ExpertMode"), expert);
        EXPECT_EQ(h.shown("EasyMode"), !expert);
    }
}

TEST_F(LevelControllerTest, NewControllerClearsTheEndFlagsAnEarlierLevelLeftAndRestoresTheEngineVolume) {
    // These flags are static, so they survive from one level to the next unless the new controller
    // clears them. Leaving Level_Complete raised would complete the new level on its first frames,
    // since the controller acts on that flag by itself.
    GameManager::Level_Complete = GameManager::levelFinished = GameManager::Level_Failed = true;
    GameManager::GameOver = true;
    GameManager::LevelFailed_Cause = "Busted";
    h.engine().audio().mixer().set_float("EngineVol", -80);
    open_level(3);
    EXPECT_FALSE(GameManager::Level_Complete || GameManager::levelFinished || GameManager::Level_Failed ||
                 GameManager::GameOver);
    EXPECT_FALSE(GameManager::LevelFailed_Cause);
    EXPECT_EQ(h.engine().audio().mixer().get_float("EngineVol"), 0.0f);
    EXPECT_FALSE(h.shown(hud("Claim5x_Panel"))) << "a stale Level_Complete must not end the new level";
}

TEST_F(LevelControllerTest, SpawnsTheStoredCarOrCarZeroWhenTheStoredIndexIsNoCar) {
    // Indices 0 and 5 name cars and are driven as stored. 9 lies past the end and -1 before the
    // start, so both fall back to car 0 with an error line, and a car must still be spawned.
    const struct {
        int stored, spawned;
        bool error;
    } rows[] = {{0, 0, false}, {5, 5, false}, {9, 0, true}, {-1, 0, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE("CarOpen " + std::to_string(row.stored));
        h.engine().store().set_int("CarOpen", row.stored);
        h.log().lines.clear();
        open_level(3);
        EXPECT_EQ(gm().vehicleIndex, row.spawned);
        EXPECT_EQ(h.log().contains("CarOpen " + std::to_string(row.stored) + " is no car; car 0 is driven"),
                  row.error);
        ASSERT_TRUE(gm().PlayerCar) << "the car activation spawned a car";
        EXPECT_TRUE(gm().PlayerCar->shown());
    }
}

TEST_F(LevelControllerTest, FirstFrameShowsTheTopBannerAndReportsTheLevelStart) {
    open_level(3);
    EXPECT_EQ(events->events.front(), (Event{"Level:3Started", std::nullopt, std::nullopt}));
    EXPECT_EQ(AdsWrapper::Instance()->currentBanner(), AdsWrapper::CurrentBanner::Smart);
}

TEST_F(LevelControllerTest, ScoreWritesTheKillCounter) {
    open_level(3);
    EXPECT_EQ(h.text(hud("InGame/KillCounter/Txt_Score")), "0 / 5");
    gm().Score(1);
    gm().Score(1);
    EXPECT_EQ(h.text(hud("InGame/KillCounter/Txt_Score")), "2 / 5");
}

// [Completion] the claim panel 2 s of real time after the call, the interstitial one frame after it.
TEST_F(LevelControllerTest, CompletionOpensTheClaimPanelTwoSecondsLaterAndTheInterstitialOneFrameAfter) {
    open_level(3);
    start_driving();
    const double called = now();
    gm().callLevelComplete(0);
    EXPECT_EQ(h.text(hud("Claim5x_Panel/Panel/CoinsRow/levelCompleteCoinsClaim5x")), "400");
    EXPECT_EQ(h.text(hud("Level_Complete/Panel/CoinsRow/levelCompleteCoins")), "400");
    EXPECT_TRUE(GameManager::GameOver);
    EXPECT_FALSE(h.shown(hud("InGame")));

    // The two steps bracket the 2 s wait: at 1.95 s the panel must still be closed, at 2.05 s it
    // must be open. The exact moments are then read from the log, with up to two frames allowed
    // for the wait to be noticed.
    h.advance_real(1.95);
    EXPECT_FALSE(h.shown(hud("Claim5x_Panel")));
    h.advance_real(0.1);
    EXPECT_TRUE(h.shown(hud("Claim5x_Panel")));
    const auto claim_opened = logged_at("BigBanner");
    const auto interstitial = logged_at("Which AD : Admob");
    ASSERT_TRUE(claim_opened && interstitial);
    EXPECT_GE(*claim_opened - called, 2.0 - 1e-6);
    EXPECT_LE(*claim_opened - called, 2.0 + 2 * frame);
    EXPECT_NEAR(*interstitial - *claim_opened, frame, 1e-6);
    // The completion's own line must come before the ad request it leads to.
    EXPECT_LT(line_of("Level Complete ad"), line_of("Which AD : Admob"));
    EXPECT_EQ(events->events.back(), (Event{"LevelProgression", "Completed", "Level3"}));
    EXPECT_TRUE(h.log().contains("Level 3 complete"));
    h.advance_real(0.2);
    ASSERT_TRUE(h.ads().on_screen(phone()).full_screen);
    EXPECT_EQ(h.ads().on_screen(phone()).full_screen->format, ad_sdk::AdFormat::interstitial);
}

TEST_F(LevelControllerTest, CompletionRunsOnWhilePausedAndWaitsTheGivenSecondsFirst) {
    open_level(3);
    start_driving();
    const double called = now();
    gm().callLevelComplete(1.5);
    // Game time stands still from here, so a wait that used it would never end and "BigBanner"
    // would not be logged. The given 1.5 s and the fixed 2 s add up to the 3.5 s expected below.
    h.engine().time().set_time_scale(0);
    h.advance_real(4.0);
    ASSERT_TRUE(logged_at("BigBanner"));
    EXPECT_GE(*logged_at("BigBanner") - called, 3.5 - 1e-6);
    EXPECT_LE(*logged_at("BigBanner") - called, 3.5 + 3 * frame);
}

TEST_F(LevelControllerTest, SecondCompletionWritesNothingAndStartsNothing) {
    open_level(3);
    start_driving();
    gm().callLevelComplete(0);
    // The changed text acts as a tripwire: if the second call wrote the coins again, it would be
    // replaced.
    ui().levelCompleteCoins->text = "changed";
    gm().callLevelComplete(0);
    EXPECT_EQ(ui().levelCompleteCoins->text, "changed");
    // Three seconds outlast the 2 s wait, so a second completion, had one been started, would have
    // logged its lines by now.
    h.advance_real(3.0);
    EXPECT_EQ(logged("Level 3 complete"), 1u);
    EXPECT_EQ(logged("Level Complete ad"), 1u);
}

// [Ends exclude each other] once one end has run, the other does nothing, and the clock stops with both.
TEST_F(LevelControllerTest, FailureAfterCompletionDoesNothingAndTheClockNoLongerRuns) {
    open_level(3);
    start_driving();
    gm().callLevelComplete(0);
    // Completion switches the countdown off, so the nearly spent time set below is never counted
    // down and isFinished stays false.
    EXPECT_FALSE(countdown().enabled());
    gm().callLevelFail(std::string("Crashed"));
    countdown().totalTime = 0.2f;  // even a clock at its end cannot fail the claim
    h.advance_real(4.0);
    EXPECT_TRUE(h.shown(hud("Claim5x_Panel")));
    EXPECT_FALSE(h.shown(hud("Level_Fail")));
    EXPECT_EQ(h.text(hud("Level_Fail/Panel/Txt_Level_Failed")), "");
    EXPECT_FALSE(GameManager::Level_Failed);
    EXPECT_FALSE(countdown().isFinished);
}

TEST_F(LevelControllerTest, CompletionAfterFailureDoesNothing) {
    open_level(3);
    start_driving();
    gm().callLevelFail(std::string("Crashed"));
    EXPECT_FALSE(countdown().enabled());
    // Both ways into completion are tried after the failure, the direct call and the raised flag,
    // and neither may open the claim panel or set levelFinished.
    gm().callLevelComplete(0);
    GameManager::Level_Complete = true;
    h.advance_real(4.0);
    EXPECT_TRUE(h.shown(hud("Level_Fail")));
    EXPECT_FALSE(h.shown(hud("Claim5x_Panel")));
    EXPECT_FALSE(GameManager::levelFinished);
}

TEST_F(LevelControllerTest, RaisedLevelCompleteFlagCompletesTheLevelOnce) {
    open_level(3);
    start_driving();
    // Nothing is called here: the controller has to notice the raised flag during the next frame.
    // The flag stays up afterwards, so the single log line below shows that later frames do not
    // complete the level again.
    GameManager::Level_Complete = true;
    h.frame();
    EXPECT_TRUE(GameManager::levelFinished);
    h.advance_real(3.0);
    EXPECT_TRUE(h.shown(hud("Claim5x_Panel")));
    EXPECT_EQ(logged("Level 3 complete"), 1u);
}

// [Elapsed time] runs from the start event, freezes at the completion call for the stars and the time text.
TEST_F(LevelControllerTest, ElapsedTimeStopsAtTheCompletionCall) {
    open_level(3);
    EXPECT_EQ(gm().elapsed(), 0.0f) << "no driving time before the start event";
    start_driving();
    h.advance_game(74.0);
    // The half second of delay separates the call from the end of the wait. Driving time must
    // freeze at the call, so the player is not charged for the delay or for the panel's wait.
    gm().callLevelComplete(0.5f);
    const float at_call = gm().elapsed();
    const std::string text_at_call = h.text(hud("InGame/ElapsedTime/Txt_Timer"));
    h.advance_real(3.0);
    EXPECT_EQ(gm().elapsed(), at_call);
    EXPECT_EQ(gm().intTime, 74);
    // The first seven characters hold minutes and seconds, 74 s being 1 minute and 14 seconds. The
    // hundredths are left out because they depend on how the frames fall.
    EXPECT_EQ(text_at_call.substr(0, 7), "01 : 14");
    EXPECT_EQ(h.text(hud("Claim5x_Panel/Panel/TimeRow/Txt_Level_Timer_Claim5x")), text_at_call + " s");
    EXPECT_EQ(h.text(hud("Level_Complete/Panel/TimeRow/Txt_Level_Timer")), text_at_call + " s");
}

TEST_F(LevelControllerTest, StoppedTimerKeepsItsText) {
    open_level(3);
    start_driving();
    h.advance_game(2.0);
    gm().timer(false);
    const std::string text = h.text(hud("InGame/ElapsedTime/Txt_Timer"));
    const int whole = gm().intTime;
    h.advance_game(3.0);
    EXPECT_EQ(h.text(hud("InGame/ElapsedTime/Txt_Timer")), text);
    EXPECT_EQ(gm().intTime, whole);
}

// [Failure] the given text, else the stored cause, else nothing; the failure panel 2 s of game time later.
TEST_F(LevelControllerTest, FailureShowsTheGivenTextOrTheStoredCause) {
    const struct {
        std::optional<std::string> given, stored;
        const char* shown;
    } rows[] = {
        {"Fell off the track", "Busted", "Fell off the track"},
        {std::nullopt, "Busted", "Busted"},
        {std::nullopt, std::nullopt, ""},
        {"", "Busted", ""},  // an empty text is written as it is
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        open_level(3);
        start_driving();
        // The stored cause is set after open_level because a new controller clears it. Reopening
        // the level for each row also matters, as a level that has already failed ignores a second
        // failure.
        GameManager::LevelFailed_Cause = row.stored;
        gm().callLevelFail(row.given);
        EXPECT_EQ(h.text(hud("Level_Fail/Panel/Txt_Level_Failed")), row.shown);
    }
}

TEST_F(LevelControllerTest, FailureFadesToBlackThenOpensThePanelWithItsAds) {
    open_level(3);
    start_driving();
    gm().callLevelFail(std::string("Crashed"));
    EXPECT_TRUE(GameManager::GameOver);
    EXPECT_FALSE(h.shown(hud("InGame")));
    // The fade and the panel's wait both take 2 s, so at 1.9 s the image is about 95 percent
    // opaque with the panel still closed, and the next 0.2 s take it past the end.
    h.advance_game(1.9);
    EXPECT_FALSE(h.shown(hud("Level_Fail")));
    EXPECT_GT(ui().FadeImage->alpha(), 0.9f);
    h.advance_game(0.2);
    EXPECT_TRUE(h.shown(hud("Level_Fail")));
    EXPECT_EQ(h.engine().audio().mixer().get_float("EngineVol"), -80.0f);
    h.frame();
    EXPECT_LT(line_of("Level Fail ad"), line_of("Which AD : Admob"));
    EXPECT_EQ(AdsWrapper::Instance()->previousAdSize(), BannerSize::medium_rectangle);
    EXPECT_EQ(events->events.back(), (Event{"LevelProgression", "Failed", "Level3"}));
    EXPECT_EQ(logged("Level 3 failed"), 1u);
}

// [Police catch] the catch raises the guard and picks the cause; the failure screen must still come.
TEST_F(LevelControllerTest, PoliceCatchShowsItsCauseAndLaterFailuresDoNothing) {
    open_level(3);
    start_driving();
    // The catch raises Level_Failed before FailCaught runs, so that flag alone must not make
    // FailCaught take the failure as already handled. The repeated call and the later crash must
    // change neither the text nor the single failure line.
    GameManager::Level_Failed = true;
    GameManager::LevelFailed_Cause = "Caught by the police!";
    gm().FailCaught();
    gm().FailCaught();
    gm().callLevelFail(std::string("Crashed"));
    h.advance_game(2.5);
    EXPECT_TRUE(h.shown(hud("Level_Fail")));
    EXPECT_EQ(h.text(hud("Level_Fail/Panel/Txt_Level_Failed")), "Caught by the police!");
    EXPECT_EQ(logged("Level 3 failed"), 1u);
}

TEST_F(LevelControllerTest, PoliceCatchAfterCompletionShowsNoFailure) {
    open_level(3);
    start_driving();
    gm().callLevelComplete(0);
    // The flag is raised after completion, yet the completed level wins: the catch must not bring
    // up the failure panel over the claim.
    GameManager::Level_Failed = true;
    gm().FailCaught();
    h.advance_real(3.0);
    EXPECT_FALSE(h.shown(hud("Level_Fail")));
}

// [Finish line] the drag climbs by 1 every 0.1 s of game time, 30 times, and stays.
TEST_F(LevelControllerTest, FinishLineHidesTheControlsAndRaisesTheCarsDragThirtyTimes) {
    open_level(3);
    start_driving();
    Rigidbody& body = *gm().PlayerCar->get_component<Rigidbody>();
    const float before = body.drag;
    gm().FinishLine();
    EXPECT_FALSE(h.shown(hud("InGame")));
    EXPECT_FALSE(GameManager::levelFinished) << "the finish line does not end the level";
    // Half a frame is added so the check falls clear of the 0.1 s tick instead of on its edge. The
    // following steps reach about 1.5 s and 3.0 s, giving 15 and 30 raises, and the last 2 s show
    // that the drag stops climbing.
    h.advance_game(0.1 + frame / 2);
    EXPECT_EQ(body.drag, before + 1);
    h.advance_game(1.4);
    EXPECT_EQ(body.drag, before + 15);
    h.advance_game(1.5);
    EXPECT_EQ(body.drag, before + 30);
    h.advance_game(2.0);
    EXPECT_EQ(body.drag, before + 30);
}

TEST_F(LevelControllerTest, FadesRunTwoSecondsOfGameTime) {
    open_level(3);
    gm().FadeToBlack();
    EXPECT_TRUE(ui().FadeImage->game_object().shown());
    h.advance_game(1.0);
    // The fade is linear, so half of its 2 s gives an alpha of 0.5; the tolerance covers where the
    // frames fall. The end values are compared exactly, because a finished fade must land on 1 or
    // 0, with one extra frame to get there.
    EXPECT_NEAR(ui().FadeImage->alpha(), 0.5f, 0.02f);
    h.advance_game(1.0 + frame);
    EXPECT_EQ(ui().FadeImage->alpha(), 1.0f);
    gm().FadeFromBlack();
    h.advance_game(2.0 + frame);
    EXPECT_EQ(ui().FadeImage->alpha(), 0.0f);
    // Fading out ends with a transparent image that is still active, so hiding the screen is a
    // matter of alpha alone.
    EXPECT_TRUE(ui().FadeImage->game_object().shown());
}

}  // namespace
}  // namespace skyramp::testing
