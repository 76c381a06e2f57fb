/*
 * Runs a level from its set-up to its end screen. awake() publishes this object and its UI
 * controller in the statics, clears the end flags and reads the car index; start() can then launch
 * the sequence that spawns the car. update() counts driving time and turns a raised Level_Complete
 * into a win. Either end stops the countdown and launches a sequence that raises GameOver, hides
 * the driving controls, waits, and shows its screen, with the ads in a sequence of their own. The
 * flags guard against a second ending, so they are set before a sequence starts.
 */
#include "level/game_manager.h"

#include <cmath>
#include <cstdio>

#include "level/count_down_timer.h"
#include "level/level_ads.h"
#include "level/level_scene.h"
#include "level/player_car_spawner.h"
#include "progress/player_progress.h"
#include "level/ui_controller.h"
#include "platform/store/analytics.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/store/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/anim/tween.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

namespace {

constexpr double fade_seconds = 2.0;
// Equal to fade_seconds, so the failure screen comes up as the fade reaches full black.
constexpr double failure_screen_delay = 2.0;
constexpr double claim_panel_delay = 2.0;
constexpr double car_activation_delay = 0.01;
// 30 raises 0.1 s apart spread the braking over 3 s of game time.
constexpr int drag_raises = 30;
constexpr double drag_raise_interval = 0.1;

// Takes the label as a member pointer, so a caller covers a missing UI controller and an unset
// label with one null test.
Text* label_of(const Ref<UIController>& screens, Ref<Text> UIController::*field) {
    return screens ? (screens.get()->*field).get() : nullptr;
}

}  // namespace

Ref<GameManager> GameManager::GM;
Ref<UIController> GameManager::UC;
std::string GameManager::MenuScreen;
bool GameManager::Level_Complete = false;
bool GameManager::levelFinished = false;
bool GameManager::Level_Failed = false;
bool GameManager::GameOver = false;
std::optional<std::string> GameManager::LevelFailed_Cause;
bool GameManager::isInAir = false;
bool GameManager::isExpertMode = false;

std::string elapsed_time_text(float seconds) {
    const int whole = static_cast<int>(seconds);
    float hundredths = std::fmod(seconds * 100.0f, 100.0f);
    // Above 99 the rounding below could give 100 and a third digit, so 99.6 shows as 00. The
    // seconds come from the truncated value and do not carry.
    if (hundredths > 99) hundredths = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%02d : %02d : %02ld", whole / 60, whole % 60, std::lround(hundredths));
    return text;
}

int render_width_for(int screen_width, int screen_height) {
    // Integer arithmetic: in floating point 2340 * 900 / 1080 truncates to 1949.
    if (screen_height <= 0) return 0;
    // The product is formed in 64 bits before the division: 2340 * 900 = 2106000, and / 1080 gives
    // 1950.
    return static_cast<int>(static_cast<long long>(screen_width) * GameManager::render_height /
                            screen_height);
}

void GameManager::describe(Describer<GameManager>& d) {
    d.field("Activatecheck", &GameManager::Activatecheck)
        .field("uicontroller", &GameManager::uicontroller)
        .field("PlayerCar", &GameManager::PlayerCar)
        .field("vehicleIndex", &GameManager::vehicleIndex)
        .field("levelEnemies", &GameManager::levelEnemies)
        .field("enemiesDefeated", &GameManager::enemiesDefeated)
        .field("Txt_Chapter", &GameManager::Txt_Chapter)
        .field("Txt_LvlDescription", &GameManager::Txt_LvlDescription)
        .field("StartPanelText", &GameManager::StartPanelText)
        .field("InstructionText", &GameManager::InstructionText)
        .field("Starting_Story", &GameManager::Starting_Story)
        .field("Story", &GameManager::Story)
        .field("GameStartEvent", &GameManager::GameStartEvent)
        .field("startTimer", &GameManager::startTimer)
        .field("useTilt", &GameManager::useTilt)
        .field("_threeStars", &GameManager::_threeStars)
        .field("_twoStars", &GameManager::_twoStars)
        .field("intTime", &GameManager::intTime)
        .field("EasyMode", &GameManager::EasyMode)
        .field("ExpertMode", &GameManager::ExpertMode)
        .operation("callLevelComplete", &GameManager::callLevelComplete)
        .operation("callLevelFail", &GameManager::callLevelFail)
        .operation("FailCaught", &GameManager::FailCaught)
        .operation("FinishLine", &GameManager::FinishLine)
        .operation("Score", &GameManager::Score)
        .operation("timer", &GameManager::timer)
        .operation("Change_Task", &GameManager::Change_Task)
        .operation("FadeToBlack", &GameManager::FadeToBlack)
        .operation("FadeFromBlack", &GameManager::FadeFromBlack)
        .static_field("GM", &GameManager::GM)
        .static_field("UC", &GameManager::UC)
        .static_field("MenuScreen", &GameManager::MenuScreen)
        .static_field("Level_Complete", &GameManager::Level_Complete)
        .static_field("levelFinished", &GameManager::levelFinished)
        .static_field("Level_Failed", &GameManager::Level_Failed)
        .static_field("GameOver", &GameManager::GameOver)
        .static_field("LevelFailed_Cause", &GameManager::LevelFailed_Cause)
        .static_field("isInAir", &GameManager::isInAir)
        .static_field("isExpertMode", &GameManager::isExpertMode);
}

void GameManager::awake() {
    level_ads::hide_all_banners();
    level_ads::hide_big_banner();
    set_render_resolution();
    GM = this;
    // The scene is searched only when its data names no controller; finding none is allowed, and
    // the UI steps are then skipped.
    if (!uicontroller) uicontroller = level::find_in_active_scene<UIController>(engine());
    show_mode_content();
    GameOver = false;
    // The end flags are statics: whatever way this level was entered, it must be able to end.
    Level_Complete = false;
    levelFinished = false;
    Level_Failed = false;
    LevelFailed_Cause.reset();
    engine().audio().mixer().set_float("EngineVol", 0);
    // UC is static and outlives a scene, so it is replaced before write_score_text(), which finds
    // its label and counter through it.
    UC = uicontroller;
    write_score_text();
    if (uicontroller) uicontroller->reset_all_driving_buttons();
    read_vehicle_index();
}

void GameManager::start() {
    level_ads::show_top_banner();
    // The sequence spawns the car and also clears the black fade image, so without Activatecheck
    // this class does neither at the start.
    if (Activatecheck) start_sequence(car_activation(), "car activation");
    analytics::custom_event("Level:" + engine().scenes().active_name() + "Started");
}

void GameManager::update() {
    // Level_Complete stays raised, so this call repeats each frame; callLevelComplete() ignores
    // the repeats.
    if (Level_Complete) callLevelComplete(0);
    // Driving time only: it stops when either end starts, so the stars rate the drive itself.
    if (!startTimer || GameOver) return;
    startTime += static_cast<float>(engine().time().delta());
    // Whole seconds, cut off and not rounded: 59.9 s is stored as 59.
    intTime = static_cast<int>(startTime);
    if (Text* label = label_of(UC, &UIController::Txt_Timer)) label->text = elapsed_time_text(startTime);
}

void GameManager::set_render_resolution() {
    Device& device = engine().device();
    const int width = render_width_for(device.screen_width, device.screen_height);
    // Also catches a width that divides down to 0, so the device is never given an empty
    // resolution.
    if (width <= 0) {
        log::error("Resolution: screen of " + std::to_string(device.screen_width) + " x " +
                   std::to_string(device.screen_height) + " has no size; resolution unchanged");
        return;
    }
    device.set_resolution(width, render_height, true);
    log::info("Resolution: " + std::to_string(width) + " x " + std::to_string(render_height));
}

void GameManager::show_mode_content() {
    level::set_shown(ExpertMode, isExpertMode);
    level::set_shown(EasyMode, !isExpertMode);
}

void GameManager::read_vehicle_index() {
    vehicleIndex = progress::read(engine().store(), progress::car_open);
    // The stored value is used as a car index when the car is spawned, so one outside 0..car_count
    // - 1 is replaced by 0.
    if (vehicleIndex >= 0 && vehicleIndex < progress::car_count) return;
    log::error("CarOpen " + std::to_string(vehicleIndex) + " is no car; car 0 is driven");
    vehicleIndex = 0;
}

void GameManager::write_score_text() {
    if (Text* label = label_of(UC, &UIController::Txt_Score))
        label->text = std::to_string(enemiesDefeated) + " / " + std::to_string(levelEnemies);
    // The counter shows while the level has targets; a level without one still shows what gets counted.
    if (UC) level::set_shown(UC->KillCounter, levelEnemies > 0 || enemiesDefeated > 0);
}

// GameOver is left out on purpose of the test: the countdown raises it when time runs out, and
// callLevelFail() can still run after that.
bool GameManager::level_ended() const {
    return levelFinished || Level_Failed;
}

void GameManager::stop_countdown() {
    if (UC && UC->countTimer) UC->countTimer->set_enabled(false);
}

void GameManager::callLevelComplete(float wait) {
    // The exits clear levelFinished while the scene still runs; the raised Level_Complete must not win the
    // level a second time then.
    if (level_ended() || completed_) return;
    // Belongs to this object and not to the statics, so it holds for this level entry whatever
    // clears the shared flags.
    completed_ = true;
    levelFinished = true;
    stop_countdown();
    start_sequence(completion(wait), "level complete");
    for (auto field : {&UIController::levelCompleteCoins, &UIController::levelCompleteCoinsClaim5x})
        if (Text* label = label_of(UC, field)) label->text = std::to_string(UIController::level_reward);
}

void GameManager::callLevelFail(std::optional<std::string> failCause) {
    if (level_ended()) return;
    // Raised before the sequence starts, so a second failure or a win in the same frame is turned
    // away.
    Level_Failed = true;
    start_failure(std::move(failCause));
}

void GameManager::FailCaught() {
    // level_ended() would not do here: the caller has already raised Level_Failed, and that would
    // refuse its own catch. GameOver stands in for it, since failure() raises it.
    if (levelFinished || GameOver) return;
    Level_Failed = true;
    // No cause is passed, so failure() falls back to the LevelFailed_Cause the caller chose.
    start_failure(std::nullopt);
}

void GameManager::start_failure(std::optional<std::string> failCause) {
    stop_countdown();
    start_sequence(failure(std::move(failCause)), "level fail");
}

Sequence GameManager::completion(float wait) {
    // Raised before the first wait, which stops the elapsed time and the car recovery while the
    // claim panel is still to come.
    GameOver = true;
    if (UC) level::set_shown(UC->InGame, false);
    // Both waits use real time, so slowed or paused game time does not hold the panel back. A wait
    // of 1.5 gives 3.5 s in all.
    co_await wait_real(wait);
    co_await wait_real(claim_panel_delay);
    // A separate sequence that first waits a frame, so the panel below is shown before the ads are
    // asked for.
    start_sequence(completion_ads(), "level complete ads");
    if (UC) UC->LevelComplete();
    const std::string scene = engine().scenes().active_name();
    log::info("Level " + scene + " complete");
    analytics::event("LevelProgression", "Completed", "Level" + scene);
}

Sequence GameManager::completion_ads() {
    co_await next_frame();
    log::info("Level Complete ad");
    log::info("Interstitial");
    level_ads::show_interstitial();
    level_ads::show_big_banner();
}

// The cause is taken by value because the sequence outlives the call that started it; a reference
// could dangle after a wait.
Sequence GameManager::failure(std::optional<std::string> failCause) {
    if (Text* label = label_of(UC, &UIController::Txt_Level_Failed))
        label->text = failCause ? *failCause : LevelFailed_Cause.value_or("");
    GameOver = true;
    if (UC) level::set_shown(UC->InGame, false);
    FadeToBlack();
    // Game time, unlike the wait after a win: while game time stands still, the failure screen
    // does not appear.
    co_await wait_game(failure_screen_delay);
    start_sequence(failure_ads(), "level fail ads");
    if (UC) UC->LevelFail();
    const std::string scene = engine().scenes().active_name();
    log::info("Level " + scene + " failed");
    analytics::event("LevelProgression", "Failed", "Level" + scene);
}

Sequence GameManager::failure_ads() {
    co_await next_frame();
    log::info("Level Fail ad");
    log::info("Interstitial");
    level_ads::show_big_banner();
    level_ads::show_interstitial();
}

// Sets neither an end flag nor GameOver, so the level can still be won or lost after the line, and
// the elapsed time runs on until an end raises GameOver.
void GameManager::FinishLine() {
    // Past the line the time limit is over whatever shows the driving controls again (a pause's resume).
    stop_countdown();
    if (UC) level::set_shown(UC->InGame, false);
    start_sequence(finish_line_drag(), "finish line drag");
}

Sequence GameManager::finish_line_drag() {
    // Each raise is due at a fixed offset from the call, so frame rounding does not add up over 30 waits.
    const double started = engine().time().game_time();
    for (int raise = 1; raise <= drag_raises; ++raise) {
        // If raise 2, due at 0.2 s, resumes at 0.216 s, raise 3 waits 0.084 s and still falls due
        // at 0.3 s.
        co_await wait_game(started + raise * drag_raise_interval - engine().time().game_time());
        // Looked up again after each wait, because the car or its body may have changed or gone in
        // the meantime.
        Rigidbody* body = PlayerCar ? PlayerCar->get_component<Rigidbody>() : nullptr;
        if (!body) {
            log::error("FinishLine: the player's car has no rigid body to slow");
            co_return;
        }
        // Adds to the drag the body has now, so a full run ends 30 above the starting value if
        // nothing else changes it. Nothing here lowers it again.
        body->set_drag(body->drag + 1);
    }
}

Sequence GameManager::car_activation() {
    co_await wait_game(car_activation_delay);
    // The spawner is expected on the same game object as the UI controller, so without UC there is
    // no spawner either.
    PlayerCarSpawner* spawner = UC ? UC->game_object().get_component<PlayerCarSpawner>() : nullptr;
    if (spawner)
        spawner->SpawnVehicle(vehicleIndex);
    else
        log::error("GameManager: no PlayerCarSpawner beside the UIController; no car spawned");
    // Runs even when no car was spawned, so the screen does not stay black after the error.
    FadeFromBlack();
}

void GameManager::Score(int num) {
    // The count is not capped at levelEnemies and does not end the level; it changes the counter's
    // text and visibility.
    enemiesDefeated += num;
    write_score_text();
}

void GameManager::timer(bool condition) {
    startTimer = condition;
}

// The text is taken by value so that it can be moved into the label.
void GameManager::Change_Task(std::string task) {
    if (Text* label = label_of(UC, &UIController::Txt_Task)) label->text = std::move(task);
}

void GameManager::FadeToBlack() {
    Image* image = UC ? UC->FadeImage.get() : nullptr;
    if (!image) return;
    // The image may be inactive until now, so it is switched on before the fade.
    image->game_object().set_active(true);
    // Set to clear first, so the fade runs its full range whatever an earlier fade left behind.
    image->color = {0, 0, 0, 0};
    engine().tweens().fade_to(*image, 1, fade_seconds, {.ease = Ease::linear});
}

void GameManager::FadeFromBlack() {
    Image* image = UC ? UC->FadeImage.get() : nullptr;
    if (!image) return;
    // Starts from full black whatever the present colour. The image's active state is left alone,
    // so an inactive image is not shown by this call.
    image->color = {0, 0, 0, 1};
    engine().tweens().fade_to(*image, 0, fade_seconds, {.ease = Ease::linear});
}

void GameManager::RemoveFocus(GameObject*) {
    if (UC) level::set_shown(UC->FocusPanel, false);
}

}  // namespace skyramp
