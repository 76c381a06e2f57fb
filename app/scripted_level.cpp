#include "app/scripted_level.h"

#include <algorithm>
#include <functional>
#include <string>

#include "level/game_manager.h"
#include "platform/backends/headless/harness.h"
#include "platform/core/game_object.h"
#include "platform/store/log.h"
#include "tools/driver/waypoint_driver.h"

namespace skyramp {

namespace {

// The ways a player gets to the driving: the start button, the tutorial's start panel once its instructions
// have been paged through, or the opening cutscene's skip button.
constexpr const char* start_buttons[] = {"LevelHUD/Level_Start/Panel_Anim/Btn_Start",
                                         "StartStory/Level_Start/Panel_Anim/Btn_Start", "Skip/Btn_Skip"};
constexpr const char* instructions_next = "Dialogue/Instructions/Btn_Next";
constexpr double step_seconds = 0.1;
/// The start panel opens in about a second and the 3-2-1 takes three; far more means the level is stuck.
constexpr double patience_seconds = 15;
constexpr int patience_frames = 3600;  ///< a minute of frames, for a start looked for frame by frame

/// Runs the host until `done` holds; false when it does not within the patience.
bool run_until(Harness& host, const std::function<bool()>& done) {
    for (double waited = 0; !done(); waited += step_seconds)
        if (waited >= patience_seconds || !host.advance_game(step_seconds)) return false;
    return true;
}

bool fail(int level, const std::string& why) {
    log::error("Level " + std::to_string(level) + ": " + why);
    return false;
}

/// Each mode's branch of a level scene holds its own driver, on that mode's route.
std::string test_driver_path(bool expert) {
    return std::string(expert ? "ExpertMode" : "EasyMode") + "/Test Driver";
}

}  // namespace

bool open_level(Harness& host, int level, bool expert) {
    SaveStore& store = host.engine().store();
    store.set_int("TutorialDone", 1);
    const char* unlocked = expert ? "LevelsUnlockedExpert" : "LevelsUnlockedEasy";
    store.set_int(unlocked, std::max(store.get_int(unlocked, 1), level));
    GameManager::isExpertMode = expert;
    return host.load(std::to_string(level));
}

bool press_offered_start(Harness& host) {
    for (const char* button : start_buttons)
        if (host.clickable(button)) return host.click(button);
    if (host.clickable(instructions_next)) host.click(instructions_next);
    return false;
}

bool press_start_by_frames(Harness& host) {
    for (int frame = 0; frame < patience_frames; ++frame) {
        if (press_offered_start(host)) return true;
        host.frame();
    }
    return false;
}

bool press_level_start(Harness& host, int level) {
    if (!run_until(host, [&] { return press_offered_start(host); }))
        return fail(level, "the start button never became clickable");
    if (!run_until(host, [] { return GameManager::GM && GameManager::GM->startTimer; }))
        return fail(level, "the countdown never ended");
    return true;
}

WaypointDriver* switch_on_driver(Harness& host, int level, bool expert) {
    GameObject* holder = host.find(test_driver_path(expert));
    auto* driver = holder ? holder->get_component<WaypointDriver>() : nullptr;
    if (!driver) {
        fail(level, "no scripted driver at " + test_driver_path(expert));
        return nullptr;
    }
    driver->set_enabled(true);
    return driver;
}

WaypointDriver* start_scripted_level(Harness& host, int level, bool expert) {
    if (!open_level(host, level, expert) || !press_level_start(host, level)) return nullptr;
    return switch_on_driver(host, level, expert);
}

}  // namespace skyramp
