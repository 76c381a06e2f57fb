// `skyramp-drive --level N --mode easy|expert --car K`: drives shipped levels headless with their scripted
// driver, as the reference drive that the level times come from, and prints one JSON line per drive.
// `--near NAME` also gives the driving time at which the car first came within `--distance` of an object
// of that name: where a picture of that spot is taken from. A drive with police chases gives the least
// lead it kept on them, in seconds.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/build_list.h"
#include "app/game_components.h"
#include "app/scripted_level.h"
#include "level/game_manager.h"
#include "platform/backends/headless/harness.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "tools/driver/waypoint_driver.h"
#include "tools/level_drive/chase_lead.h"

namespace {

using namespace skyramp;

struct Variant {
    int level;
    bool expert;
};

constexpr double step_seconds = 0.1;
constexpr const char* failure_text_path = "LevelHUD/Level_Fail/Panel/Txt_Level_Failed";

nlohmann::json vec(const Vec3& v) {
    return {v.x, v.y, v.z};
}

/// What the failure screen says, once its sequence has written it.
std::string failure_text(Harness& host) {
    host.advance_real(1);
    return host.text(failure_text_path);
}

/// The level started exactly as the drive tests start it, so the times agree with theirs to the frame
/// (where the drive meets a laser or a platform in its phase): a second after the load the start button,
/// then the 1 s panel, the 3-2-1 and half a second of driving before the driver takes the wheel.
WaypointDriver* start_like_the_drive_tests(Harness& host, const Variant& v) {
    host.engine().store().set_int("TutorialDone", 1);
    host.engine().store().set_int(v.expert ? "LevelsUnlockedExpert" : "LevelsUnlockedEasy", v.level);
    GameManager::isExpertMode = v.expert;
    if (!host.load(std::to_string(v.level))) return nullptr;
    host.advance_game(1);
    if (!press_start_by_frames(host)) return nullptr;
    host.advance_game(4.5);
    return switch_on_driver(host, v.level, v.expert);
}

struct Watch {
    std::string name;
    float distance = 30;
};

/// The objects of the active scene with a name, shown or not.
std::vector<GameObject*> named(Harness& host, const std::string& name) {
    std::vector<GameObject*> out;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        if (g.name == name) out.push_back(&g);
        for (const auto& child : g.children()) walk(*child);
    };
    for (const auto& root : host.engine().scenes().active().roots()) walk(*root);
    return out;
}

/// Whether the car is within the watch's distance of one of the shown objects.
bool near(const Vec3& car, const std::vector<GameObject*>& objects, float distance) {
    for (const GameObject* g : objects)
        if (g->shown() && glm::distance(g->transform().position(), car) < distance) return true;
    return false;
}

struct Run {
    std::string scenes;
    int car = 0;
    double limit = 200;
    std::uint64_t seed = 1;  ///< the lasers' and vents' draws: the reference drive is seed 1
    Watch watch;
};

nlohmann::json drive(const Run& run, const Variant& v) {
    const Watch& watch = run.watch;
    HarnessOptions options;
    options.scenes_dir = run.scenes;
    Harness host(options);
    if (auto list = read_build_list(run.scenes)) host.engine().scenes().set_build_list(list->scenes);
    host.engine().store().set_int("CarOpen", run.car);
    host.engine().random().seed(run.seed);
    nlohmann::json line = {
        {"level", v.level}, {"mode", v.expert ? "expert" : "easy"}, {"car", run.car}, {"seed", run.seed}};
    WaypointDriver* driver = start_like_the_drive_tests(host, v);
    line["started"] = driver != nullptr;
    if (!driver) return line;
    const double start = host.engine().time().game_time();
    GameManager* gm = GameManager::GM.get();
    const std::vector<GameObject*> watched =
        watch.name.empty() ? std::vector<GameObject*>{} : named(host, watch.name);
    GameObject& mode = *host.find(v.expert ? "ExpertMode" : "EasyMode");
    ChaseLead lead(mode);
    for (double t = 0; t < run.limit && !GameManager::levelFinished && !GameManager::Level_Failed;
         t += step_seconds) {
        host.advance_game(step_seconds);
        if (!gm || !gm->PlayerCar) continue;
        const Vec3 car = gm->PlayerCar->transform().position();
        lead.sample(mode, car);
        if (!line.contains("near_seconds") && near(car, watched, watch.distance))
            line["near_seconds"] = host.engine().time().game_time() - start;
    }
    if (lead.chases() > 0) {
        line["chases"] = lead.chases();
        line["chases_set_off"] = lead.set_off();
        if (lead.set_off() > 0) line["chase_lead"] = lead.least();
    }
    line["finished"] = GameManager::levelFinished;
    line["failed"] = GameManager::Level_Failed;
    line["seconds"] = gm ? gm->elapsed() : 0.0f;
    line["waypoint"] = driver->next();
    line["waypoints"] = driver->waypoints.size();
    if (GameObject* player = gm ? gm->PlayerCar.get() : nullptr) {
        line["position"] = vec(player->transform().position());
        line["euler"] = vec(player->transform().euler());
    }
    if (GameManager::Level_Failed) line["failure"] = failure_text(host);
    return line;
}

std::vector<Variant> variants(int level, const std::string& mode) {
    std::vector<Variant> out;
    for (int n = level > 0 ? level : 1; n <= (level > 0 ? level : 10); ++n)
        for (bool expert : {false, true})
            if (mode.empty() || (mode == "expert") == expert) out.push_back({n, expert});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Drives shipped levels with their scripted driver and prints one JSON line per drive"};
    int level = 0;
    std::string mode;
    Run run;
    run.scenes = std::string(SKYRAMP_SOURCE_DIR) + "/scenes";
    app.add_option("--level", level, "level to drive (default: all ten)")->check(CLI::Range(1, 10));
    app.add_option("--mode", mode, "easy or expert (default: both)")
        ->check(CLI::IsMember({"easy", "expert"}));
    app.add_option("--car", run.car, "car to drive (0-7)")->check(CLI::Range(0, 7));
    app.add_option("--limit", run.limit, "game seconds a drive may take before it is given up");
    app.add_option("--scenes-dir", run.scenes, "scene folder");
    app.add_option("--near", run.watch.name, "name of the objects to watch for");
    app.add_option("--distance", run.watch.distance, "metres from a watched object that count as near it");
    app.add_option("--seed", run.seed, "seed of the game's random draws (default 1, the reference drive)");
    CLI11_PARSE(app, argc, argv);
    register_game_components(ComponentRegistry::global());
    bool all_finished = true;
    for (const Variant& v : variants(level, mode)) {
        const nlohmann::json line = drive(run, v);
        all_finished = all_finished && line.value("finished", false) && !line.value("failed", true);
        std::cout << line.dump() << std::endl;
    }
    return all_finished ? 0 : 1;
}
