#include "app/package_level_run.h"

#include <chrono>
#include <iostream>

#include "app/scripted_level.h"
#include "content/assets_loading_script.h"
#include "level/game_manager.h"
#include "platform/backends/headless/harness.h"
#include "platform/core/game_object.h"
#include "platform/store/log.h"
#include "tools/driver/waypoint_driver.h"

namespace skyramp {

namespace {

/// A finished drive ends once the level's end screens are up: the level's own wait (up to seven and a half
/// seconds among the shipped levels) and the claim panel's 2 s after its end, or this long at the most. Any
/// other end goes after a moment to see it.
constexpr double end_screens_patience_seconds = 20;
constexpr double other_end_seconds = 3;
constexpr std::uint64_t reference_seed = 1;
/// The package arrives in a second or two, on the wall clock (a headless run's frames outrun the transfer
/// many times over); the start, with the level's opening, takes up to fifteen seconds of game time. Far more
/// means it never will.
constexpr std::chrono::seconds package_patience{20};
constexpr double start_patience_seconds = 60;

std::string level_text(int level) {
    return "Level " + std::to_string(level);
}

/// A drive's frames of 1/60 s and the physics steps of 0.02 s line up every 0.1 s: a level loaded then steps
/// in the same phase whatever time the package took to arrive, so the drive comes out the same to the bit.
bool steps_aligned(Engine& engine) {
    return engine.time().game_ticks() % Time::fixed_step_ticks == 0;
}

}  // namespace

PackageLevelRun::PackageLevelRun(const LaunchOptions& o)
    : level_(o.level),
      expert_(o.mode == "expert"),
      drive_(o.drive),
      car_(o.car),
      seed_(o.seed.value_or(reference_seed)),
      content_began_(std::chrono::steady_clock::now()) {}

void PackageLevelRun::after_frame(Harness& host) {
    const auto now = std::chrono::steady_clock::now();
    const double game_now = host.engine().time().game_time();
    if (phase_ == Phase::content && now - content_began_ > package_patience)
        return end(host, "the gameplay package never loaded");
    if ((phase_ == Phase::level || phase_ == Phase::countdown) &&
        game_now - phase_began_ > start_patience_seconds)
        return end(host, phase_ == Phase::level ? "the start button never became clickable"
                                                : "the countdown never ended");
    const Phase before = phase_;
    switch (phase_) {
        case Phase::content:
            leave_content(host);
            break;
        case Phase::level:
            if (press_offered_start(host)) phase_ = Phase::countdown;
            break;
        case Phase::countdown:
            if (GameManager::GM && GameManager::GM->startTimer) take_the_wheel(host);
            break;
        case Phase::playing:
            if (drive_ && (GameManager::levelFinished || GameManager::Level_Failed)) end(host, "");
            break;
        case Phase::ended:
            end_shown_ = end_shown_ || host.log().contains(level_text(level_) + " complete");
            break;
    }
    if (phase_ != before) phase_began_ = game_now;
}

void PackageLevelRun::leave_content(Harness& host) {
    Engine& engine = host.engine();
    if (!load_asked_) {
        // What TAP TO START does.
        for (AssetsLoadingScript* loader : engine.find_components<AssetsLoadingScript>())
            loader->LoadDLCButton();
        load_asked_ = true;
    }
    // The loader has the package and has moved on to the menu: the levels are there to be loaded.
    if (!AssetsLoadingScript::gameplayPackage || engine.scenes().active_name() != "Menu") return;
    if (drive_ && !steps_aligned(engine)) return;
    engine.random().seed(seed_);
    if (car_ >= 0) engine.store().set_int("CarOpen", car_);
    car_ = engine.store().get_int("CarOpen", 0);
    if (!open_level(host, level_, expert_)) return end(host, "not loaded from the gameplay package");
    phase_ = Phase::level;
}

void PackageLevelRun::take_the_wheel(Harness& host) {
    if (drive_ && !(driver_ = switch_on_driver(host, level_, expert_))) return end(host, "no driver");
    phase_ = Phase::playing;
    log::info(level_text(level_) + ": " + (drive_ ? "the scripted driver" : "the player") + " at the wheel");
}

void PackageLevelRun::end(Harness& host, const std::string& why) {
    phase_ = Phase::ended;
    ended_at_ = host.engine().time().real_time();
    const bool finished = GameManager::levelFinished && !GameManager::Level_Failed;
    if (!why.empty()) log::error(level_text(level_) + ": " + why);
    if (!finished) status_ = 1;
    if (!drive_ || !why.empty()) return;
    std::cout << completion_line(host.engine()).dump() << '\n';
    nlohmann::json timings = stats_.json();
    timings["scene"] = std::to_string(level_);
    std::cout << timings.dump() << std::endl;
}

nlohmann::json PackageLevelRun::completion_line(Engine& engine) const {
    const GameManager* gm = GameManager::GM.get();
    nlohmann::json line = {{"drive", level_},
                           {"mode", expert_ ? "expert" : "easy"},
                           {"car", car_},
                           {"seed", seed_},
                           {"finished", GameManager::levelFinished},
                           {"failed", GameManager::Level_Failed},
                           {"seconds", gm ? gm->elapsed() : 0.0f}};
    if (driver_) {
        line["waypoint"] = driver_->next();
        line["waypoints"] = driver_->waypoints.size();
        if (const GameObject* car = engine.find_with_tag(driver_->carTag)) {
            const Vec3 at = car->transform().position();
            line["position"] = {at.x, at.y, at.z};
        }
    }
    return line;
}

void PackageLevelRun::add(double logic_seconds, double render_seconds) {
    if (phase_ == Phase::playing && driver_) stats_.add(logic_seconds, render_seconds);
}

bool PackageLevelRun::over(Engine& engine) const {
    if (phase_ != Phase::ended || (!drive_ && status_ == 0)) return false;
    const double since = engine.time().real_time() - ended_at_;
    return end_shown_ || since >= (status_ == 0 ? end_screens_patience_seconds : other_end_seconds);
}

}  // namespace skyramp
