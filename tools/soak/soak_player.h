#pragma once
// A long unattended play of the whole game on the headless host, as a player would play it: the splash,
// the consent, the daily gift, the car, every level of both modes with the level's scripted driver, again
// and again until the time is up, with the detours players take (a crash and a revive, a pause, a restart,
// a claim by video, the level select). It stops at the first fault and says which.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "tools/soak/process_census.h"

namespace skyramp {

class GameObject;
class Harness;
class WaypointDriver;

struct SoakOptions {
    double minutes = 30;       ///< game time to play
    bool failing_ads = false;  ///< every ad load and show fails
};

class SoakPlayer {
public:
    SoakPlayer(Harness& host, SoakOptions options);

    /// Plays until the time is up; false at the first fault.
    bool play();

    /// What the run did and measured; "fault" is set when it stopped on one.
    [[nodiscard]] nlohmann::json figures() const;

private:
    enum class Exit { next, level_select, main_menu };

    bool start_app();
    bool claim_daily_gift();
    bool open_levels(bool expert);
    bool open_level(int level, bool expert, bool from_menu);
    bool play_level(int level, bool expert);
    bool drive(int level, bool expert, bool detours);
    /// A point beside the car above nothing but the ground.
    std::optional<Vec3> open_air_beside(const GameObject& car);
    bool crash_and_revive();
    bool pause_and_resume();
    /// Presses RESPAWN once the car has stood still too long, not waiting at a signal (wedged on the
    /// track); false when it cannot.
    bool unwedge(const WaypointDriver& driver, const std::string& variant_name, double& wedged_for);
    bool collect_reward();
    bool leave_level(int level, bool expert, Exit exit);
    bool back_in_menu();

    bool step();
    /// Plays until `done` holds; false when it does not within `seconds` or a fault stops the run.
    bool reached(const std::function<bool()>& done, double seconds);
    bool wait_for(const std::function<bool()>& done, double seconds, const std::string& what);
    bool click(const std::string& path);
    void close_full_screen_ad();
    bool check_log();
    bool check_coins();
    bool check_census();
    bool fault(const std::string& what);

    [[nodiscard]] std::string where(const WaypointDriver& driver) const;
    [[nodiscard]] double played_seconds() const;
    [[nodiscard]] bool time_is_up() const { return played_seconds() >= options_.minutes * 60; }

    Harness& host_;
    SoakOptions options_;
    std::int64_t frames_ = 0;
    std::int64_t levels_started_ = 0;
    std::int64_t expected_coins_ = 0;
    std::map<std::string, int> completions_;  ///< "easy 3": completions
    std::map<std::string, int> detours_;
    int error_lines_ = 0;
    int ad_failure_lines_ = 0;  ///< expected with failing ads
    std::size_t log_read_ = 0;
    std::optional<ProcessCensus> first_return_;
    ProcessCensus last_return_;
    int returns_ = 0;
    std::optional<std::string> fault_;
};

}  // namespace skyramp
