/*
 * Plays the game through its own buttons: from the splash into the menu, then the levels of the
 * easy and the expert mode in turn, until the time is up. Waiting and driving go through step(),
 * which closes a full-screen ad, advances the harness and reads the new log lines. The first fault
 * is kept in fault_, and false travels up through the callers to play(). Alongside,
 * expected_coins_ adds up what the game should have paid and is compared with the store, and each
 * return to the menu is compared with the first by a census. The number of levels started decides
 * which detours, rewards and exits a level gets, so they vary without random draws.
 */
#include "tools/soak/soak_player.h"

#include <algorithm>
#include <utility>

#include "app/scripted_level.h"
#include "level/game_manager.h"
#include "level/ui_controller.h"
#include "menu/daily_rewared.h"
#include "platform/backends/headless/harness.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "progress/player_progress.h"
#include "tools/driver/waypoint_driver.h"

namespace skyramp {

namespace {

constexpr const char* continue_button = "SplashCanvas/AccountLogo/Continue";
constexpr const char* consent_yes = "ConsentCanvas/Consent/Dialog/Window/Btn_Yes";
constexpr const char* consent_dialog = "ConsentCanvas/Consent/Dialog";
constexpr const char* main_menu = "MenuCanvas/MainMenu";
constexpr const char* car_select = "MenuCanvas/CarSelect";
constexpr const char* mode_panel = "MenuCanvas/LevelSelect/ModePanel";
constexpr const char* levels_panel = "MenuCanvas/LevelSelect/LevelsPanel";
constexpr const char* expert_card = "MenuCanvas/LevelSelect/ModePanel/Cards/ExpertCard/Expert";
constexpr const char* easy_card = "MenuCanvas/LevelSelect/ModePanel/Cards/EasyCard/Easy";
constexpr const char* daily_panel = "MenuCanvas/DailyReward";
constexpr const char* pause_button = "LevelHUD/InGame/Btn_Pause";
// This path and complete_panel end in a slash, so a button's name is appended directly; the other
// panels need one added.
constexpr const char* pause_panel = "LevelHUD/Level_Pause/Panel_Anim/";
constexpr const char* fail_panel = "LevelHUD/Level_Fail";
constexpr const char* claim_panel = "LevelHUD/Claim5x_Panel";
constexpr const char* claim_video = "LevelHUD/Claim5x_Panel/Panel/ClaimUI/Btn_Claim5x";
constexpr const char* no_thanks = "LevelHUD/Claim5x_Panel/Panel/ClaimUI/Btn_NoThanks";
constexpr const char* collect = "LevelHUD/Claim5x_Panel/Panel/CollectUI/Btn_Collect";
constexpr const char* complete_panel = "LevelHUD/Level_Complete/Panel/";

// Waits are counted in these steps: 20 seconds are about 200 of them.
constexpr double step_seconds = 0.1;
constexpr double longest_drive_seconds = 240;
constexpr double crash_after_seconds = 8;
constexpr double pause_after_seconds = 5;
constexpr double restart_after_seconds = 6;
/// A car standing this long away from any signal is wedged: the soak presses RESPAWN, as a player would.
constexpr double wedged_after_seconds = 15;
// Tried in this order, near before far and one side then the other.
constexpr float drop_sides[] = {30, -30, 50, -50, 80, -80};  ///< metres beside the car to drop it
constexpr float ground_height = 2;                           ///< metres: below this is the ground
constexpr double census_patience_seconds = 90;
constexpr std::size_t heap_growth_allowed = 8u << 20;
constexpr int levels_per_mode = 10;

/// The ad failure lines a failing network is expected to cause.
constexpr const char* ad_failure_lines[] = {"failed to load an ad with error", "failed to show with error"};

// Level 3 is at "MenuCanvas/LevelSelect/LevelsPanel/Grid/Slot3/Level3".
std::string level_button(int n) {
    return std::string(levels_panel) + "/Grid/Slot" + std::to_string(n) + "/Level" + std::to_string(n);
}

std::string day_tile(int n) {
    return std::string(daily_panel) + "/Window/Slot" + std::to_string(n) + "/Day" + std::to_string(n);
}

// Names a level in fault messages and is its key in the completions, such as "expert 3".
std::string variant(int level, bool expert) {
    return std::string(expert ? "expert " : "easy ") + std::to_string(level);
}

}  // namespace

SoakPlayer::SoakPlayer(Harness& host, SoakOptions options) : host_(host), options_(options) {}

// True means the time ran out with no fault. Each round expects to start in the main menu, where
// the last level of a mode leads back to.
bool SoakPlayer::play() {
    if (!start_app()) return false;
    while (!time_is_up()) {
        for (bool expert : {false, true}) {
            if (!open_levels(expert) || !open_level(1, expert, true)) return false;
            for (int level = 1; level <= levels_per_mode; ++level) {
                if (!play_level(level, expert)) return false;
                // Inside a mode the time is looked at only between levels, so a level once begun
                // is played to its end and its reward is checked.
                if (time_is_up()) return true;
            }
        }
    }
    return true;
}

// ------------------------------------------------------------------------------------------------- menu

bool SoakPlayer::start_app() {
    if (!host_.load("Menu")) return fault("the menu does not load");
    if (!wait_for([&] { return host_.clickable(continue_button); }, 20, "the splash offers its button") ||
        !click(continue_button))
        return false;
    // Consent may come before the main menu or not at all, so either ends this wait and the button
    // is pressed only if the dialog is there.
    if (!wait_for([&] { return host_.shown(consent_dialog) || host_.shown(main_menu); }, 5,
                  "consent or the main menu shows"))
        return false;
    if (host_.shown(consent_dialog) && !click(consent_yes)) return false;
    if (!wait_for([&] { return host_.shown(main_menu); }, 5, "the main menu shows")) return false;
    return claim_daily_gift();
}

bool SoakPlayer::claim_daily_gift() {
    if (!host_.shown(daily_panel)) return fault("a fresh store does not offer the first daily gift");
    auto* daily = host_.find(daily_panel)->get_component<DailyRewared>();
    for (int day = 1; day <= DailyRewared::days; ++day) {
        // Only the tile that can be claimed now is pressed; the others are passed over.
        if (!host_.clickable(day_tile(day))) continue;
        // Days count from 1 and Coins from 0, so day 1 pays Coins.at(0). The sum goes into the
        // expected balance before check_coins compares it.
        expected_coins_ += daily->Coins.at(static_cast<std::size_t>(day - 1));
        if (!click(day_tile(day))) return false;
        // The gift counts up and its pop-up closes by itself.
        for (int i = 0; i < 30; ++i) step();
        ++detours_["daily gift"];
        const std::string close = std::string(daily_panel) + "/Window/Btn_Close";
        // The button is pressed only if it is still there, since the pop-up may already have gone.
        if (host_.clickable(close) && !click(close)) return false;
        return check_coins();
    }
    return fault("no daily gift can be claimed");
}

// Must start on the main menu: Play leads to the car screen, whose next button leads to the modes.
// It ends with the levels panel open, as open_level needs when it comes from the menu.
bool SoakPlayer::open_levels(bool expert) {
    if (!click(std::string(main_menu) + "/Btn_Play") ||
        !wait_for([&] { return host_.shown(car_select); }, 3, "the car screen opens") ||
        !click(std::string(car_select) + "/NextButton") ||
        !wait_for([&] { return host_.clickable(expert ? expert_card : easy_card); }, 3,
                  "the mode panel opens") ||
        !click(expert ? expert_card : easy_card))
        return false;
    return wait_for([&] { return host_.clickable(level_button(1)); }, 3, "the levels of the mode show");
}

// Waits for a menu load that the caller's click has already begun; it presses nothing itself.
bool SoakPlayer::back_in_menu() {
    if (!wait_for([&] { return host_.engine().scenes().active_name() == "Menu"; }, 20, "the menu loads"))
        return false;
    ++returns_;
    // Give the menu's own start-up (the overlay, its ads) time to settle before counting.
    for (int i = 0; i < 40; ++i) step();
    return check_census();
}

// ------------------------------------------------------------------------------------------------ level

bool SoakPlayer::open_level(int level, bool expert, bool from_menu) {
    // When not from the menu, the click that loads the level (Next or Restart) has been made by
    // the caller.
    if (from_menu && !click(level_button(level))) return false;
    const std::string scene = std::to_string(level);
    if (!wait_for([&] { return host_.engine().scenes().active_name() == scene && GameManager::GM; }, 20,
                  "level " + scene + " loads"))
        return false;
    // Scenes are named by number alone, so "3" serves both modes and only this flag tells them
    // apart.
    if (GameManager::isExpertMode != expert) return fault("level " + scene + " opened in the other mode");
    return true;
}

bool SoakPlayer::play_level(int level, bool expert) {
    // Counted before driving, since drive, collect_reward and the exit below all choose by this
    // number. A restart inside drive does not count again.
    ++levels_started_;
    if (!press_level_start(host_, level)) return fault(variant(level, expert) + " never gets to the driving");
    if (!drive(level, expert, true)) return false;
    ++completions_[variant(level, expert)];
    if (!collect_reward()) return false;
    const bool last = level == levels_per_mode;
    // The fourth level started, for example, tries the claim video (4 is even) and leaves by the
    // level select (4 is a multiple of 4). Level 10 has no next level, so it goes to the main menu
    // whatever the count.
    const Exit exit = last ? Exit::main_menu : (levels_started_ % 4 == 0 ? Exit::level_select : Exit::next);
    return leave_level(level, expert, exit);
}

// Drives the loaded level until it is finished, checking for limits, failure and due detours
// before each step. Calls itself once after a restart, with detours off.
bool SoakPlayer::drive(int level, bool expert, bool detours) {
    WaypointDriver* driver = switch_on_driver(host_, level, expert);
    if (!driver) return fault(variant(level, expert) + " has no scripted driver");
    // Which detour this level takes; after a restart it takes none, so it is driven through.
    const std::int64_t turn = detours ? levels_started_ % 21 : 1;
    bool crashed = false, paused = false, restarted = false;
    double wedged_for = 0;
    const double start = host_.engine().time().game_time();
    while (!GameManager::levelFinished) {
        const double driven = host_.engine().time().game_time() - start;
        if (driven > longest_drive_seconds)
            return fault(variant(level, expert) + " was not finished in " +
                         std::to_string(static_cast<int>(longest_drive_seconds)) + " s" + where(*driver));
        // Any failure seen here is a real one: crash_and_revive waits until its own failure is
        // cleared before it returns.
        if (GameManager::Level_Failed)
            return fault(variant(level, expert) + " failed: " +
                         host_.text("LevelHUD/Level_Fail/Panel/Txt_Level_Failed") + where(*driver));
        if (turn % 3 == 2 && !crashed && driven > crash_after_seconds) {
            crashed = true;
            // fault() keeps the first message, so the more exact one from inside crash_and_revive
            // is what gets reported.
            if (!crash_and_revive()) return fault(variant(level, expert) + ": crash and revive");
        }
        if (turn % 3 == 0 && !paused && driven > pause_after_seconds) {
            paused = true;
            if (!pause_and_resume()) return false;
        }
        if (turn % 7 == 4 && !restarted && driven > restart_after_seconds) {
            restarted = true;
            ++detours_["restart"];
            if (!click(pause_button) || !click(std::string(pause_panel) + "Btn_Restart") ||
                !open_level(level, expert, false) || !press_level_start(host_, level))
                return fault(variant(level, expert) + " does not start again after a restart");
            // The restarted level needs its driver switched on again, and the new call also starts
            // the driving time and the wedged time from zero.
            return drive(level, expert, false);
        }
        if (!step()) return false;
        if (!unwedge(*driver, variant(level, expert), wedged_for)) return false;
    }
    return true;
}

// wedged_for belongs to the caller and carries the standing time from step to step. Returns false
// only if the respawn button cannot be pressed.
bool SoakPlayer::unwedge(const WaypointDriver& driver, const std::string& variant_name, double& wedged_for) {
    GameObject* car = GameManager::GM ? GameManager::GM->PlayerCar.get() : nullptr;
    auto* body = car ? car->get_component<Rigidbody>() : nullptr;
    // Without a car or a body nothing counts as standing, so the time goes back to zero. Standing
    // at a signal is part of the drive.
    const bool still = body && glm::length(body->velocity()) < 0.5f && !driver.waiting_at_signal();
    wedged_for = still ? wedged_for + step_seconds : 0;
    if (wedged_for < wedged_after_seconds) return true;
    // Starting again from zero gives the car another full 15 seconds before the button is pressed
    // once more.
    wedged_for = 0;
    ++detours_["respawn when wedged on " + variant_name];
    return click("LevelHUD/InGame/ReSpawn");
}

// Adds the place to a fault message; without a car the position reads as zeros.
std::string SoakPlayer::where(const WaypointDriver& driver) const {
    GameObject* car = GameManager::GM ? GameManager::GM->PlayerCar.get() : nullptr;
    const Vec3 at = car ? car->transform().position() : Vec3{};
    return "; the car is at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
           std::to_string(at.z) + "), driving to waypoint " + std::to_string(driver.next()) + " of " +
           std::to_string(driver.waypoints.size());
}

std::optional<Vec3> SoakPlayer::open_air_beside(const GameObject& car) {
    const Transform& t = car.transform();
    for (float side : drop_sides) {
        // Sideways and up are taken in the car's own axes, so the point lies beside the track
        // whichever way the car faces.
        const Vec3 point = t.position() + t.rotation() * Vec3{side, 2, 0};
        // Nothing under it but the ground: another deck would catch the car, which is no crash.
        const auto hit = host_.physics().world().raycast(point, {0, -1, 0}, point.y + 10);
        if (!hit || hit->point.y < ground_height) return point;
    }
    return std::nullopt;
}

// Drops the car beside the track, waits for the level to fail and takes the revive, leaving the
// level running so that drive can go on.
bool SoakPlayer::crash_and_revive() {
    GameObject* car = GameManager::GM ? GameManager::GM->PlayerCar.get() : nullptr;
    auto* body = car ? car->get_component<Rigidbody>() : nullptr;
    if (!body) return fault("no player car to crash");
    const auto drop = open_air_beside(*car);
    if (!drop) return fault("no open air beside the track to drop the car into");
    body->teleport(*drop, car->transform().rotation());
    const std::string revive = std::string(fail_panel) + "/Panel/Btn_Revive";
    // Uses reached instead of wait_for so that the fault can tell where the car came to stand.
    if (!reached([&] { return host_.clickable(revive); }, 20)) {
        const Vec3 at = car->transform().position();
        return fault("a car dropped off the track did not fail the level; it stands at (" +
                     std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) + ")");
    }
    if (!click(revive)) return false;
    // Both flags must be down before drive looks again, or it would take this crash for a failed
    // level.
    if (!wait_for([] { return !GameManager::GameOver && !GameManager::Level_Failed; }, 3,
                  "the revive drives on"))
        return false;
    ++detours_["crash and revive"];
    return check_coins();  // the first revive of a level is free
}

bool SoakPlayer::pause_and_resume() {
    if (!click(pause_button)) return false;
    // A second of steps passes before the time scale is read and the resume button pressed.
    for (int i = 0; i < 10; ++i) step();
    if (host_.engine().time().time_scale() != 0) return fault("the pause does not stop the game");
    if (!click(std::string(pause_panel) + "Btn_Resume")) return false;
    ++detours_["pause"];
    return true;
}

// Takes the reward of a finished level, by video on even counts and plainly on odd ones, and ends
// with the complete panel open for leave_level.
bool SoakPlayer::collect_reward() {
    if (!wait_for([&] { return host_.clickable(claim_video) && host_.clickable(no_thanks); }, 15,
                  "the claim panel opens"))
        return false;
    if (levels_started_ % 2 == 0) {
        ++detours_["claim video"];
        if (!click(claim_video)) return false;
        // With failing ads a video that does not pay is an allowed outcome, so this must not be
        // wait_for, which would record a fault.
        if (reached([&] { return host_.clickable(collect); }, 40)) {
            expected_coins_ += UIController::video_reward;
            if (!click(collect)) return false;
        } else if (fault_ || !options_.failing_ads) {
            // Reached when a step failed during the wait, whose own message is then kept, or when
            // a working ad network did not pay in time.
            return fault("the claim video never paid");
        } else {
            // A failed video leaves the claim panel as it was: the player takes the plain reward.
            expected_coins_ += UIController::level_reward;
            if (!click(no_thanks)) return false;
        }
    } else {
        expected_coins_ += UIController::level_reward;
        if (!click(no_thanks)) return false;
    }
    if (!wait_for([&] { return host_.clickable(std::string(complete_panel) + "Btn_Next"); }, 10,
                  "the complete panel opens"))
        return false;
    // Compared only once the complete panel is up, after the collect or no-thanks click has been
    // handled.
    return check_coins();
}

// Leaves the complete panel and ends with the next level loaded, or in the main menu after the
// last one. The first two exits use level + 1, so they must not be taken from level 10.
bool SoakPlayer::leave_level(int level, bool expert, Exit exit) {
    switch (exit) {
        case Exit::next:
            if (!click(std::string(complete_panel) + "Btn_Next")) return false;
            return open_level(level + 1, expert, false);
        case Exit::level_select:
            ++detours_["level select"];
            // This way passes through the menu, so it also takes a census. The next level's button
            // must then become clickable, which checks that finishing this level opened it.
            if (!click(std::string(complete_panel) + "Btn_LevelSelect") || !back_in_menu() ||
                !wait_for([&] { return host_.clickable(level_button(level + 1)); }, 5,
                          "the next level opens"))
                return false;
            return open_level(level + 1, expert, true);
        case Exit::main_menu:
            // The last level's next button leads home.
            if (!click(std::string(complete_panel) + "Btn_Next") || !back_in_menu()) return false;
            return wait_for([&] { return host_.clickable(std::string(main_menu) + "/Btn_Play"); }, 15,
                            "the main menu shows after the last level");
    }
    return false;
}

// ---------------------------------------------------------------------------------------------- running

bool SoakPlayer::step() {
    // The ad goes first, so the time that follows runs without it covering the game.
    close_full_screen_ad();
    host_.advance_real(step_seconds);
    return check_log();
}

// Tests before each step and once more after the last one. False means either that the time ran
// out or that a step failed; only fault_ tells which.
bool SoakPlayer::reached(const std::function<bool()>& done, double seconds) {
    for (double waited = 0; waited < seconds; waited += step_seconds) {
        if (done()) return true;
        if (!step()) return false;
    }
    return done();
}

bool SoakPlayer::wait_for(const std::function<bool()>& done, double seconds, const std::string& what) {
    // If a step failed during the wait, its message is already stored and this one is dropped.
    return reached(done, seconds) ||
           fault(what + " did not happen within " + std::to_string(static_cast<int>(seconds)) + " s");
}

bool SoakPlayer::click(const std::string& path) {
    // An ad may have come up since the last step and would cover the button.
    close_full_screen_ad();
    return host_.click(path) || fault("could not press " + path);
}

void SoakPlayer::close_full_screen_ad() {
    // The screen size only places banners; a full-screen ad covers any screen.
    if (host_.ads().on_screen({800, 450}).full_screen) host_.ads().press_close();
}

bool SoakPlayer::check_log() {
    auto& lines = host_.log().lines;
    for (; log_read_ < lines.size(); ++log_read_) {
        const LogLine& line = lines[log_read_];
        if (line.level != LogLevel::error) continue;
        // Failure lines are forgiven only when the run asked for failing ads; with normal ads the
        // same text is a fault.
        const bool expected =
            options_.failing_ads &&
            std::any_of(std::begin(ad_failure_lines), std::end(ad_failure_lines),
                        [&](const char* text) { return line.text.find(text) != std::string::npos; });
        if (expected) {
            ++ad_failure_lines_;
            continue;
        }
        ++error_lines_;
        // log_read_ stays on this line, so a caller that ignores the result of one step meets the
        // same fault at the next.
        return fault("error line: " + line.text);
    }
    // A long run would otherwise keep every line it ever wrote.
    lines.clear();
    // Goes back together with the clearing; left where it was, it would skip as many new lines as
    // had been read before.
    log_read_ = 0;
    return true;
}

// The balance must match exactly, so a reward paid twice is a fault as much as one not paid.
bool SoakPlayer::check_coins() {
    const int balance = host_.engine().store().get_int(progress::coins.key, progress::coins.fallback);
    if (balance == expected_coins_) return true;
    return fault("the balance is " + std::to_string(balance) + ", but " + std::to_string(expected_coins_) +
                 " were paid");
}

bool SoakPlayer::check_census() {
    last_return_ = take_census(host_);
    // The first return is the baseline, not the start of the app, so whatever the first level
    // loads and keeps is not taken for a leak.
    if (!first_return_) {
        first_return_ = last_return_;
        return true;
    }
    // The menu runs its own cycles (the background pictures, the ad retries with their back-off), so a
    // count may be off for a while; a leak stays off.
    for (double waited = 0;
         waited < census_patience_seconds && !last_return_.nothing_more_than(*first_return_);
         waited += step_seconds) {
        // Going on stepping gives the counts time to come back; the loop ends as soon as they
        // match.
        if (!step()) return false;
        last_return_ = take_census(host_);
    }
    if (!last_return_.nothing_more_than(*first_return_))
        return fault("after return " + std::to_string(returns_) + " to the menu the counts are " +
                     nlohmann::json(last_return_).dump() + ", after the first " +
                     nlohmann::json(*first_return_).dump() +
                     "; running sequences: " + nlohmann::json(host_.engine().sequences().names()).dump());
    // Measured against the first return each time, so slow growth adds up over the run. The
    // allowance is added to the first figure because the sizes are unsigned and a heap that shrank
    // would wrap if subtracted here.
    if (last_return_.heap_bytes > first_return_->heap_bytes + heap_growth_allowed)
        return fault("the heap grew by " +
                     std::to_string((last_return_.heap_bytes - first_return_->heap_bytes) >> 20) +
                     " MiB since the first return to the menu");
    return true;
}

bool SoakPlayer::fault(const std::string& what) {
    // Later faults often follow from the first, so only the first is kept. Returning false lets
    // callers write "return fault(...)".
    if (!fault_) fault_ = what;
    return false;
}

double SoakPlayer::played_seconds() const {
    return host_.engine().time().game_time();
}

// Can be called after a failed run too: coins is then the expected sum, and the balance found
// stands in the fault text if that was the fault.
nlohmann::json SoakPlayer::figures() const {
    nlohmann::json out = {{"game_seconds", played_seconds()},
                          {"frames", host_.engine().time().frame()},
                          {"levels_started", levels_started_},
                          {"completions", completions_},
                          {"detours", detours_},
                          {"returns_to_menu", returns_},
                          {"coins", expected_coins_},
                          {"error_lines", error_lines_},
                          {"ad_failure_lines", ad_failure_lines_},
                          {"peak_resident_bytes", peak_resident_bytes()}};
    // A run that ends before its first return to the menu has no census to show, so these entries
    // are absent.
    if (first_return_) {
        out["first_return"] = *first_return_;
        out["last_return"] = last_return_;
        // Signed, so a heap that shrank by 1 MiB shows as -1048576 instead of a huge number.
        out["heap_growth_bytes"] = static_cast<std::int64_t>(last_return_.heap_bytes) -
                                   static_cast<std::int64_t>(first_return_->heap_bytes);
    }
    if (fault_) out["fault"] = *fault_;
    return out;
}

}  // namespace skyramp
