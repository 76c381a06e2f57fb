// The game's entry point: command line, then the windowed game, a headless run or a scenario script.
#include <CLI/CLI.hpp>

#include <cstdlib>

#include "app/build_list.h"
#include "app/game_components.h"
#include "app/game_content.h"
#include "app/launch_options.h"
#include "app/windowed_game.h"
#include "platform/reflection.h"

namespace {

std::string default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/skyramp";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/skyramp";
    return ".skyramp";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Skyramp: stunt driving over elevated tracks"};
    skyramp::LaunchOptions o;
    o.data_dir = default_data_dir();
    app.add_option("--scene", o.scene, "scene to start in (default: the start scene of scenes/build.json)");
    app.add_option("--data-dir", o.data_dir, "folder of the save store, the log and the caches");
    app.add_option("--scenes-dir", o.scenes_dir,
                   "folder of the scene files (default: the game's own, or scenes/ of the source tree for "
                   "--level, --sandbox, --profile, --script and a --scene the game does not ship)");
    app.add_option("--content-url", o.content_url,
                   "base address of the content packages: file, http or https (default: the build's content "
                   "folder)");
    app.add_flag("--headless", o.headless, "run without a window");
    app.add_option("--script", o.script, "run a scenario script (JSON) and print JSON lines");
    app.add_flag("--window", o.window, "run the script in a window (its screenshot steps need one)");
    app.add_flag("--sandbox", o.sandbox, "drive the test track");
    app.add_option("--screenshot", o.screenshot, "write the picture of the last frame to this PNG and exit");
    app.add_option("--frames", o.frames, "frames to run, then exit");
    app.add_option("--profile", o.profile,
                   "drive the sandbox (or --level N) by script for this many game seconds; print timings");
    app.add_flag("--offline", o.offline, "act as if the network were unreachable");
    app.add_option("--width", o.width, "window width in pixels")->check(CLI::Range(320, 7680));
    app.add_option("--height", o.height, "window height in pixels")->check(CLI::Range(240, 4320));
    app.add_option("--level", o.level, "start this level directly")->check(CLI::Range(1, 10));
    app.add_option("--mode", o.mode, "easy or expert, with --level")
        ->check(CLI::IsMember({"easy", "expert"}));
    app.add_option("--car", o.car, "car to drive (0-7), with --level; remembered as the car on view")
        ->check(CLI::Range(0, 7));
    app.add_option("--quality", o.quality,
                   "picture quality: low, medium or high (default: stored, else measured)")
        ->check(CLI::IsMember({"low", "medium", "high"}));
    app.add_option("--seed", o.seed, "seed the game's random draws, so a run can be repeated");
    CLI11_PARSE(app, argc, argv);
    const auto app_dir = skyramp::executable_dir();
    if (o.scenes_dir.empty()) o.scenes_dir = skyramp::scenes_dir_for(o, app_dir);
    if (o.content_url.empty()) o.content_url = skyramp::default_content_url(app_dir);

    skyramp::register_game_components(skyramp::ComponentRegistry::global());
    auto list = skyramp::read_build_list(o.scenes_dir);
    if (!list) return 1;
    if (!o.script.empty()) return skyramp::run_script(o, *list);
    if (o.headless) return skyramp::run_headless(o, *list);
    return skyramp::run_windowed(o, *list);
}
