/*
 * Drives the level's screens from start to exit: start panel, countdown, pause, completion with
 * its reward, failure with revive, and the scene changes. Buttons and bound events call the
 * operations registered in describe; steps that need waiting run as sequences. Flags let the
 * start, the payout and the exit happen once per controller, so repeated presses are harmless.
 * Pausing sets the time scale to zero, so paths out of a pause restore it before they wait in game
 * time. The drive's own state is shared with GameManager, partly through static members that
 * outlive the scene.
 */
#include "level/ui_controller.h"

#include <algorithm>
#include <charconv>

#include "ads/ads_wrapper.h"
#include "ads/rewarded_ads_manager.h"
#include "level/car_position.h"
#include "level/count_down_timer.h"
#include "level/game_manager.h"
#include "level/level_ads.h"
#include "level/level_scene.h"
#include "platform/anim/animator.h"
#include "platform/anim/tween.h"
#include "platform/anim/ui_open_close.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/analytics.h"
#include "platform/store/log.h"
#include "platform/view/light.h"
#include "progress/player_progress.h"

namespace skyramp {

namespace {

constexpr int soft_shadow_memory_mb = 3072;
constexpr double level_start_delay = 1.0;
// Counted in real time, because the game clock stands still during a pause.
constexpr double pause_ad_delay = 0.3;
constexpr double resume_delay = 0.1;
constexpr double exit_wait_before_ad = 3.0;
constexpr double exit_wait_after_ad = 2.0;
// Waited twice in a row by next_level, 10 seconds in total.
constexpr double next_level_wait = 5.0;
constexpr int main_menu_index = 0;
constexpr float failure_dim_alpha = 0.55f;
constexpr double failure_dim_seconds = 0.4;

using level::set_shown;

/// Plays the open/close tween of `panel`; a panel without one is an error line.
void toggle_open_close(GameObject* panel) {
    UiOpenClose* tween = panel ? panel->get_component<UiOpenClose>() : nullptr;
    if (tween)
        tween->toggle();
    else
        log::error(std::string("UIController: no open/close tween on ") +
                   (panel ? panel->path() : "a missing panel"));
}

// The tween sits on a child named Panel_Anim, not on the panel itself; a missing child comes back
// as null, which toggle_open_close reports.
GameObject* panel_anim(const Ref<GameObject>& panel) {
    return panel ? panel->find_child("Panel_Anim") : nullptr;
}

GameObject* first_child(const Ref<GameObject>& panel) {
    return panel && !panel->children().empty() ? panel->children().front().get() : nullptr;
}

void clear_text(const Ref<Text>& label) {
    if (label) label->text.clear();
}

void write_text(const Ref<Text>& label, const std::string& text) {
    if (label) label->text = text;
}

// The entire label has to be a number: "500" gives 500, while "500 s" or an empty label gives
// nothing.
std::optional<std::int64_t> number_in(const Ref<Text>& label) {
    if (!label) return std::nullopt;
    const std::string& text = label->text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

Ref<UIController> UIController::UC;

// The strings are the names scene data binds to, so a method can be renamed but its string cannot.
// "_Btn_Pause", for example, leads to OnBtnPause.
void UIController::describe(Describer<UIController>& d) {
    d.field("GM", &UIController::GM)
        .field("Level_Start", &UIController::Level_Start)
        .field("Level_Complete", &UIController::Level_Complete)
        .field("Level_Fail", &UIController::Level_Fail)
        .field("Level_Load", &UIController::Level_Load)
        .field("Level_Pause", &UIController::Level_Pause)
        .field("claim5x_Panel", &UIController::claim5x_Panel)
        .field("Btn_Pause", &UIController::Btn_Pause)
        .field("RaceBtn", &UIController::RaceBtn)
        .field("BreakBtn", &UIController::BreakBtn)
        .field("RighBtn", &UIController::RighBtn)
        .field("LeftBtn", &UIController::LeftBtn)
        .field("tiltRaceBtn", &UIController::tiltRaceBtn)
        .field("tiltBreakBtn", &UIController::tiltBreakBtn)
        .field("ReSpawn", &UIController::ReSpawn)
        .field("Txt_Level_Failed", &UIController::Txt_Level_Failed)
        .field("Txt_Task", &UIController::Txt_Task)
        .field("Txt_NextLvl", &UIController::Txt_NextLvl)
        .field("Txt_Score", &UIController::Txt_Score)
        .field("Txt_Timer", &UIController::Txt_Timer)
        .field("Txt_Level_Timer", &UIController::Txt_Level_Timer)
        .field("Txt_Level_Timer_Claim5x", &UIController::Txt_Level_Timer_Claim5x)
        .field("FadeImage", &UIController::FadeImage)
        .field("sound", &UIController::sound)
        .field("completesound", &UIController::completesound)
        .field("InGame", &UIController::InGame)
        .field("Tutorial", &UIController::Tutorial)
        .field("FocusPanel", &UIController::FocusPanel)
        .field("steeringWheel", &UIController::steeringWheel)
        .field("steeringArrows", &UIController::steeringArrows)
        .field("_321", &UIController::_321)
        .field("KillCounter", &UIController::KillCounter)
        .field("Tilt", &UIController::Tilt)
        .field("CarButtons", &UIController::CarButtons)
        .field("SwitchButton", &UIController::SwitchButton)
        .field("ExpertPrompt", &UIController::ExpertPrompt)
        .field("CompletePrompt", &UIController::CompletePrompt)
        .field("levelCompleteCoins", &UIController::levelCompleteCoins)
        .field("levelCompleteCoinsClaim5x", &UIController::levelCompleteCoinsClaim5x)
        .field("rewardAmount", &UIController::rewardAmount)
        .field("claimUI", &UIController::claimUI)
        .field("collectUI", &UIController::collectUI)
        .field("revivePanel", &UIController::revivePanel)
        .field("FadeScreen", &UIController::FadeScreen)
        .field("countTimer", &UIController::countTimer)
        .field("rewardedAdsManager", &UIController::rewardedAdsManager)
        .field("coinsText", &UIController::coinsText)
        .operation("CheckTutorial", &UIController::CheckTutorial)
        .operation("Btn_LevelStart", &UIController::Btn_LevelStart)
        .operation("StartDriving", &UIController::StartDriving)
        .operation("_Btn_Pause", &UIController::OnBtnPause)
        .operation("Btn_Resume", &UIController::Btn_Resume)
        .operation("timer", &UIController::timer)
        .operation("LevelComplete", &UIController::LevelComplete)
        .operation("Btn_Claim5x", &UIController::Btn_Claim5x)
        .operation("Btn_Collect", &UIController::Btn_Collect)
        .operation("Btn_NoThanks", &UIController::Btn_NoThanks)
        .operation("LevelFail", &UIController::LevelFail)
        .operation("RevivePlayer", &UIController::RevivePlayer)
        .operation("RevivePanel", &UIController::RevivePanel)
        .operation("closeRevivePanel", &UIController::closeRevivePanel)
        .operation("AfterClickingRevive", &UIController::AfterClickingRevive)
        .operation("Btn_Restart", &UIController::Btn_Restart)
        .operation("Btn_Next", &UIController::Btn_Next)
        .operation("Btn_MainMenu", &UIController::Btn_MainMenu)
        .operation("Btn_LevelSelect", &UIController::Btn_LevelSelect)
        .operation("switchControl", &UIController::switchControl)
        .operation("Switch", &UIController::Switch)
        .operation("btn_Respawn", &UIController::btn_Respawn)
        .operation("RemoveFoucus", &UIController::RemoveFoucus)
        .static_field("UC", &UIController::UC);
}

void UIController::awake() {
    apply_shadow_quality();
    log::info("UI");
    // Both static references are set here, so other components can reach this controller once it
    // is awake; a later controller takes them over.
    UC = this;
    GameManager::UC = this;
    // Replaces whatever scene data put into the GM field, with null when the scene has no
    // GameManager.
    GM = level::find_in_active_scene<GameManager>(engine());
    // May still be null at this point; Btn_Claim5x looks again.
    rewardedAdsManager = RewardedAdsManager::instance;
}

void UIController::apply_shadow_quality() {
    Light* light = level::find_in_active_scene<Light>(engine());
    // Just the first light found is considered. If its name does not begin with "Directional", the
    // scene's lights keep their settings.
    if (!light || !light->game_object().name.starts_with("Directional")) return;
    // Exactly 3072 MB does not pass the test. Devices at or below the limit get no shadows from
    // this light at all, not hard ones.
    const bool soft = engine().device().memory_mb > soft_shadow_memory_mb;
    light->shadows = soft;
    light->softShadows = soft;
}

// [Start, pause, resume]

void UIController::CheckTutorial() {
    if (progress::read(engine().store(), progress::tutorial_done) != 0)
        set_shown(InGame, true);
    else
        set_shown(Tutorial, true);
}

void UIController::Btn_LevelStart() {
    // Nothing here clears the flag, so a second press during the opening cannot start a second
    // countdown.
    if (starting_) return;
    starting_ = true;
    start_sequence(level_start(), "level start");
}

Sequence UIController::level_start() {
    toggle_open_close(panel_anim(Level_Start));
    // Leaves the closing tween time to play before the panel is hidden.
    co_await wait_game(level_start_delay);
    set_shown(Level_Start, false);
    play_countdown();
}

void UIController::play_countdown() {
    Animator* count = _321 ? _321->get_component<Animator>() : nullptr;
    // Checked before the countdown is shown, because the end of its animation is what starts the
    // driving.
    if (!count || !count->has_controller()) {
        // Without its animation nothing would ever end the countdown and the level could not be driven.
        log::error("UIController: no 3-2-1 animation; the driving starts at once");
        StartDriving();
        return;
    }
    set_shown(_321, true);
}

void UIController::StartDriving() {
    // The countdown's end and the fallback in play_countdown can both lead here; GameStartEvent is
    // raised once for the two.
    if (driving_started_) return;
    // Set before the event, so an action that calls back into this method returns at once.
    driving_started_ = true;
    if (GM) GM->GameStartEvent.invoke();
}

void UIController::OnBtnPause() {
    pause = true;
    // Stops the drive's clock explicitly; resume starts it again through timer.
    if (GM) GM->startTimer = false;
    set_shown(InGame, false);
    set_shown(Btn_Pause, false);
    engine().time().set_time_scale(0);
    // The handle is kept so that Btn_Resume can cancel the ads that are still waiting.
    pause_ads_ = start_sequence(pause_ads(), "pause ads");
    set_shown(Level_Pause, true);
}

Sequence UIController::pause_ads() {
    level_ads::hide_banner();
    level_ads::hide_big_banner();
    // A game-time wait would not end here, since the time scale is zero.
    co_await wait_real(pause_ad_delay);
    log::info("Level Pause ad");
    log::info("BigBanner and Interstitial");
    level_ads::show_big_banner();
    // The choice of ad source applies to this one request and is put back right after it. Keep
    // waits out from between the two assignments, or other requests would see the changed value.
    AdsWrapper::whichAd = AdPriority::Corvane;
    level_ads::show_interstitial();
    AdsWrapper::whichAd = AdPriority::Admob;
}

void UIController::Btn_Resume() {
    level_ads::hide_banner();
    level_ads::hide_big_banner();
    toggle_open_close(panel_anim(Level_Pause));
    // Must come before the resume sequence, whose wait runs in game time.
    engine().time().set_time_scale(1);
    // A pause shorter than the ad's delay must not put an interstitial over the driving.
    stop_sequence(pause_ads_);
    start_sequence(resume(), "resume");
}

Sequence UIController::resume() {
    pause = false;
    // The drive's clock runs again at once, before the pause button returns.
    timer(true);
    set_shown(InGame, true);
    // The panel stays up for 0.1 s so its closing tween can be seen, and the pause button comes
    // back only as the panel goes.
    co_await wait_game(resume_delay);
    set_shown(Btn_Pause, true);
    set_shown(Level_Pause, false);
    log::info("Banner");
    level_ads::show_top_banner();
}

void UIController::timer(bool condition) {
    if (GM) GM->startTimer = condition;
}

// [Completion and claim]

void UIController::LevelComplete() {
    SaveStore& store = engine().store();
    const int index = engine().scenes().active_index();
    // Scene index 1 is the tutorial; CheckTutorial reads this mark to choose between the tutorial
    // and the normal controls.
    if (index == 1) store.set_int(progress::tutorial_done.key, 1);
    // Releases pedals and arrows still held at the finish, which would otherwise keep their
    // pressed state.
    reset_all_driving_buttons();
    raise_unlocked_level();
    // The time is copied from the timer label as displayed, so the panels show the same figure the
    // player saw; without the label they show just " s".
    const std::string time = Txt_Timer ? Txt_Timer->text : std::string();
    write_text(Txt_Level_Timer, time + " s");
    write_text(Txt_Level_Timer_Claim5x, time + " s");
    write_text(rewardAmount, std::to_string(video_reward));
    // After the last level, an easy run is shown the expert prompt and an expert run the
    // completion prompt.
    if (index == last_level) set_shown(GameManager::isExpertMode ? CompletePrompt : ExpertPrompt, true);
    if (sound && sound->is_playing()) {
        // Btn_Next lifts this mute again.
        sound->mute = true;
        // Levels without the ending celebration have nothing more to silence.
        GameObject* ending = level::find_named(engine(), "EndingShashka");
        if (AudioSource* fanfare = ending ? ending->get_component<AudioSource>() : nullptr)
            fanfare->set_enabled(false);
    }
    set_shown(completesound, false);
    // The claim panel comes first; Level_Complete follows from pay_and_complete once a choice is
    // made.
    set_shown(claim5x_Panel, true);
    log::info("BigBanner");
    level_ads::hide_banner();
    level_ads::hide_big_banner();
}

void UIController::raise_unlocked_level() {
    // Easy and expert mode keep separate unlock counts.
    const auto entry =
        GameManager::isExpertMode ? progress::levels_unlocked_expert : progress::levels_unlocked_easy;
    const std::optional<int> number = level::level_number(engine());
    if (!number) return;
    SaveStore& store = engine().store();
    const int unlocked = progress::read(store, entry);
    // Only the newest unlocked level moves the count. With 5 unlocked, finishing 5 stores 6, while
    // replaying 3 changes nothing. Calling this twice for one finish is harmless, as the count no
    // longer equals the level number. It does not go past last_level.
    if (unlocked == *number && unlocked < last_level) store.set_int(entry.key, unlocked + 1);
}

void UIController::Btn_Claim5x() {
    // Covers a manager that did not exist yet when awake ran, or one that has since gone.
    if (!rewardedAdsManager) rewardedAdsManager = RewardedAdsManager::instance;
    if (!rewardedAdsManager) {
        log::error("UIController: no RewardedAdsManager; claim video not asked for");
        return;
    }
    rewardedAdsManager->WatchRewardedAd();
}

void UIController::Btn_Collect() {
    // The amount paid is the one on the label, so whatever changes the label also changes the
    // payout.
    const std::optional<std::int64_t> reward = number_in(rewardAmount);
    if (!reward) log::error("UIController: the reward label holds no number; nothing paid");
    // An unreadable label pays 0 but still moves on to the complete panel, so the player is not
    // stuck on the claim.
    pay_and_complete(reward.value_or(0));
}

void UIController::Btn_NoThanks() {
    pay_and_complete(level_reward);
}

void UIController::pay_and_complete(std::int64_t coins) {
    // Shared by Btn_Collect and Btn_NoThanks: the first press decides the payout and later ones
    // are ignored.
    if (paid_) return;
    paid_ = true;
    progress::add_coins(engine().store(), coins);
    set_shown(claim5x_Panel, false);
    set_shown(Level_Complete, true);
}

// [Failure and revive]

void UIController::LevelFail() {
    // A pedal held during the crash must not stay pressed into a revived drive.
    reset_all_driving_buttons();
    // The mixer level outlasts this panel; AfterClickingRevive sets it back to 0.
    engine().audio().mixer().set_float("EngineVol", failed_engine_db);
    write_coins();
    set_shown(Level_Fail, true);
    // The crash stays in view behind the panel: the failure's fade to black lifts to a dim.
    if (FadeImage) engine().tweens().fade_to(*FadeImage, failure_dim_alpha, failure_dim_seconds);
}

void UIController::RevivePlayer() {
    // The first fall is revived at once and for free; later ones open the panel that asks for
    // coins or a video.
    if (isFirstTimeFall) {
        isFirstTimeFall = false;
        AfterClickingRevive();
    } else {
        set_shown(revivePanel, true);
    }
    write_coins();
}

void UIController::RevivePanel(bool isVideo) {
    if (isVideo) {
        request_revive_video();
        return;
    }
    // A balance equal to the price is enough. With less, nothing happens and the panel stays open.
    if (progress::read(engine().store(), progress::coins) < revive_price) return;
    progress::add_coins(engine().store(), -revive_price);
    AfterClickingRevive();
    // Comes after the payment, so the label shows the reduced balance.
    write_coins();
}

void UIController::request_revive_video() {
    // One video request at a time; either callback lifts the lock.
    if (revive_video_pending_) return;
    AdsWrapper* facade = AdsWrapper::Instance();
    if (!facade) {
        log::error("UIController: no AdsWrapper; revive video not asked for");
        return;
    }
    // Set before the request, because a callback arriving during the call would clear the flag too
    // early and leave it stuck if it were set afterwards.
    revive_video_pending_ = true;
    // The callbacks may arrive after the scene has gone. They hold a Ref and test it, where a
    // plain this could dangle.
    const Ref<UIController> self(this);
    facade->ShowRewardedAd(
        [self] {
            if (!self) return;
            self->revive_video_pending_ = false;
            // The player may have left the failure screen while the video ran, for instance by
            // paying coins; a second revive would then move the car in mid-drive.
            if (self->on_failure_screen()) self->AfterClickingRevive();
        },
        [self] {
            if (self) self->revive_video_pending_ = false;
        });
}

bool UIController::on_failure_screen() const {
    // Asks for shown, so a hidden parent counts as not being on the failure screen.
    return Level_Fail && Level_Fail->shown();
}

void UIController::closeRevivePanel() {
    set_shown(revivePanel, false);
}

void UIController::AfterClickingRevive() {
    // Undoes the failure step by step: flags and sound, then the car, the controls and the clock,
    // then the screens and banners. Both the free and the paid or video revives end here.
    GameManager::GameOver = false;
    // Re-armed, so the revived drive can fail again, for its own cause; the failure silenced the engine.
    GameManager::Level_Failed = false;
    GameManager::LevelFailed_Cause.reset();
    clear_text(Txt_Level_Failed);
    engine().audio().mixer().set_float("EngineVol", 0);
    btn_Respawn();
    // Follows the respawn, so the car stands still at its new place instead of carrying on with
    // the speed of the fall.
    stop_car_spin();
    reset_pedals_and_arrows();
    restart_countdown();
    if (GM) GM->startTimer = true;
    set_shown(InGame, true);
    reset_tilt_pedals();
    set_shown(FadeScreen, false);
    set_shown(revivePanel, false);
    toggle_open_close(first_child(Level_Fail));
    set_shown(Level_Fail, false);
    resume_driving_ads();
    // The failure faded to black; fade the revived drive back in.
    if (FadeImage && GM) {
        // The image's object must be active for the fade to be seen.
        FadeImage->game_object().set_active(true);
        GM->FadeFromBlack();
    }
}

void UIController::resume_driving_ads() {
    // The failure's medium rectangle sits over the top-right controls; driving shows only the top banner.
    level_ads::hide_big_banner();
    // The top banner takes the place of the failure's large one for the rest of the drive.
    level_ads::show_top_banner();
}

void UIController::stop_car_spin() {
    // Without a controller, a car or a body there is nothing to stop, and the revive goes on.
    GameObject* car = GM ? GM->PlayerCar.get() : nullptr;
    if (Rigidbody* body = car ? car->get_component<Rigidbody>() : nullptr) {
        body->set_velocity(Vec3(0));
        body->set_angular_velocity(Vec3(0));
    }
}

void UIController::restart_countdown() {
    if (!countTimer) return;
    // An overrun is not charged to the revived drive: at -0.2 left it gets exactly revive_seconds,
    // at 12 left it gets 12 more than that.
    countTimer->totalTime = std::max(countTimer->totalTime, 0.0f) + revive_seconds;
    countTimer->isFinished = false;
    // Enabled last, so the label shows the extended time at once.
    countTimer->set_enabled(true);
}

void UIController::write_coins() {
    write_text(coinsText, std::to_string(progress::read(engine().store(), progress::coins)));
}

// [Level exits]

bool UIController::begin_exit() {
    // Restart, next, main menu and level select share this flag, so the first exit pressed wins
    // and no second scene load is queued during its wait.
    if (leaving_) return false;
    leaving_ = true;
    // These flags are static and would otherwise carry over into the next scene.
    GameManager::levelFinished = false;
    GameManager::Level_Failed = false;
    return true;
}

void UIController::send_progression(const char* what) {
    const std::string scene = engine().scenes().active_name();
    log::info(std::string("LevelProgression ") + what + ": Level" + scene);
    // The scene name is appended to "Level", so scene "7" is reported as Level7.
    analytics::event("LevelProgression", what, "Level" + scene);
}

void UIController::Btn_Restart() {
    if (!begin_exit()) return;
    level_ads::hide_banner();
    level_ads::hide_big_banner();
    // An exit can be pressed from the pause, where the time scale is zero and the sequence's
    // game-time waits would not end.
    engine().time().set_time_scale(1);
    set_shown(Level_Load, true);
    // Clears the banners before the large one is requested for the loading screen.
    level_ads::hide_all_banners();
    level_ads::show_big_banner();
    start_sequence(restart(), "restart");
    log::info("Interstitial");
    send_progression("Restart");
}

Sequence UIController::restart() {
    clear_text(Txt_NextLvl);
    // The loading screen stands for 3 seconds, then the interstitial is requested, and 2 seconds
    // later the scene is loaded.
    co_await wait_game(exit_wait_before_ad);
    level_ads::show_interstitial();
    co_await wait_game(exit_wait_after_ad);
    // Loads the active scene by its own name, which builds the level afresh.
    engine().scenes().load(engine().scenes().active_name());
}

void UIController::Btn_Next() {
    if (!begin_exit()) return;
    engine().time().set_time_scale(1);
    set_shown(Level_Load, true);
    // Undoes the mute LevelComplete put on the sound.
    if (sound) sound->mute = false;
    start_sequence(next_level(), "next level");
    level_ads::show_big_banner();
    send_progression("Next");
}

Sequence UIController::next_level() {
    clear_text(Txt_NextLvl);
    // Unlike the other waiting exits, this one requests no interstitial.
    co_await wait_game(next_level_wait);
    co_await wait_game(next_level_wait);
    const std::optional<int> number = level::level_number(engine());
    // The end is recognised by scene index, the next level by the number in the scene's name. From
    // scene "7" the load goes to "8"; the last level and a scene without a number go to the main
    // menu.
    if (engine().scenes().active_index() == last_level || !number) {
        GameManager::MenuScreen = "MainMenu";
        engine().scenes().load(main_menu_index);
    } else {
        engine().scenes().load(std::to_string(*number + 1));
    }
}

void UIController::Btn_MainMenu() {
    if (!begin_exit()) return;
    // Needed before main_menu, which waits in game time like restart.
    engine().time().set_time_scale(1);
    set_shown(Level_Load, true);
    level_ads::hide_all_banners();
    level_ads::show_big_banner();
    start_sequence(main_menu(), "main menu");
}

Sequence UIController::main_menu() {
    clear_text(Txt_NextLvl);
    co_await wait_game(exit_wait_before_ad);
    log::info("Interstitial");
    level_ads::show_interstitial();
    co_await wait_game(exit_wait_after_ad);
    // The menu page is chosen through a static member, which survives the scene load;
    // Btn_LevelSelect sets another page the same way.
    GameManager::MenuScreen = "MainMenu";
    engine().scenes().load(main_menu_index);
}

void UIController::Btn_LevelSelect() {
    if (!begin_exit()) return;
    // From the pause: the menu's splash, when it has not run yet, waits in game time before its controller
    // would restore the scale.
    engine().time().set_time_scale(1);
    GameManager::MenuScreen = "LevelSelect";
    // Loads at once, with no loading panel, wait or ad.
    engine().scenes().load("Menu");
}

// [Controls]

UIController::Steering UIController::steering() const {
    // The scheme is worked out from live state, not stored. Tilt is checked first, so it wins over
    // a wheel that is still active.
    if (GM && GM->useTilt) return Steering::tilt;
    // Reads the wheel's own active flag, so hiding the controls around it does not change the
    // answer.
    return steeringWheel && steeringWheel->active_self() ? Steering::wheel : Steering::arrows;
}

void UIController::switchControl() {
    // Wheel goes to arrows; arrows and tilt both go to the wheel.
    show_steering(steering() == Steering::wheel ? Steering::arrows : Steering::wheel);
}

void UIController::Switch() {
    // The tilt choice is stored in GameManager, so without one it could not be remembered.
    if (!GM) {
        log::error("UIController: no GameManager; control scheme unchanged");
        return;
    }
    // Leaving tilt leads to the arrows, even if the wheel was in use before.
    show_steering(steering() == Steering::tilt ? Steering::arrows : Steering::tilt);
}

void UIController::show_steering(Steering scheme) {
    const bool tilt = scheme == Steering::tilt;
    // Written before the objects are switched, and read back by steering to tell the scheme.
    if (GM) GM->useTilt = tilt;
    set_shown(steeringWheel, scheme == Steering::wheel);
    set_shown(steeringArrows, scheme == Steering::arrows);
    // Tilt has its own pair of pedals, so one pair is shown and the other hidden.
    for (const Ref<TouchButton>& pedal : {BreakBtn, RaceBtn})
        if (pedal) pedal->game_object().set_active(!tilt);
    for (const Ref<TouchButton>& pedal : {tiltBreakBtn, tiltRaceBtn})
        if (pedal) pedal->game_object().set_active(tilt);
    // The icon shows what a press on the button would bring: the car buttons while tilting, tilt
    // otherwise.
    if (Image* icon = SwitchButton ? SwitchButton->game_object().get_component<Image>() : nullptr)
        icon->sprite = tilt ? CarButtons : Tilt;
}

void UIController::btn_Respawn() {
    GameObject* car = GM ? GM->PlayerCar.get() : nullptr;
    // Car_Position holds the pose that RespawnTrigger last stored, and SetPosition puts the car
    // back there.
    if (Car_Position* respawn = car ? car->get_component<Car_Position>() : nullptr)
        respawn->SetPosition();
    else
        log::error("UIController: no Car_Position on the player's car; nothing to respawn");
}

void UIController::RemoveFoucus(GameObject* obj) {
    // Ignored unless the focus panel is on screen.
    if (FocusPanel && FocusPanel->shown()) GameManager::RemoveFocus(obj);
}

void UIController::reset_all_driving_buttons() {
    reset_pedals_and_arrows();
    reset_tilt_pedals();
}

void UIController::reset_pedals_and_arrows() {
    // The tilt pedals are left out and have their own reset; callers that end a drive use
    // reset_all_driving_buttons for both sets.
    for (const Ref<TouchButton>& button : {RaceBtn, BreakBtn, RighBtn, LeftBtn})
        if (button) button->ResetToNeutral();
}

void UIController::reset_tilt_pedals() {
    for (const Ref<TouchButton>& button : {tiltBreakBtn, tiltRaceBtn})
        if (button) button->ResetToNeutral();
}

}  // namespace skyramp
