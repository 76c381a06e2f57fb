// The game's entry point: command line, backends, and the first scene.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/build_list.h"
#include "app/game_components.h"
#include "platform/backends/headless/harness.h"
#include "platform/reflection.h"
#include "tools/scenario/scenario_runner.h"

namespace {

std::string default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/skyramp";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/skyramp";
    return ".skyramp";
}

struct Options {
    std::string scene;
    std::string data_dir = default_data_dir();
    std::string scenes_dir = std::string(SKYRAMP_SOURCE_DIR) + "/scenes";
    std::string script;
    bool headless = false;
    int frames = 0;
};

int run_script(const Options& o) {
    std::ifstream in(o.script);
    auto script = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (script.is_discarded() || !in) {
        std::cerr << "error: " << o.script << ": cannot read the script as JSON\n";
        return 2;
    }
    skyramp::HarnessOptions options;
    options.data_dir = o.data_dir;
    options.scenes_dir = o.scenes_dir;
    skyramp::ScenarioRunner runner(options, std::cout);
    const std::string scenes_dir = o.scenes_dir;
    runner.on_new_harness([scenes_dir](skyramp::Harness& h) {
        if (auto list = skyramp::read_build_list(scenes_dir))
            h.engine().scenes().set_build_list(list->scenes);
    });
    return runner.run(script);
}

int run_headless(const Options& o, const skyramp::BuildList& list) {
    skyramp::HarnessOptions options;
    options.data_dir = o.data_dir;
    options.scenes_dir = o.scenes_dir;
    options.echo_log = true;
    skyramp::Harness harness(options);
    harness.engine().scenes().set_build_list(list.scenes);
    if (!harness.load(o.scene.empty() ? list.start : o.scene)) return 1;
    const int frames = o.frames > 0 ? o.frames : 600;
    for (int i = 0; i < frames && !harness.engine().device().quit_requested; ++i) harness.frame();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Skyramp: stunt driving over elevated tracks"};
    Options o;
    app.add_option("--scene", o.scene, "scene to start in (default: the start scene of scenes/build.json)");
    app.add_option("--data-dir", o.data_dir, "folder of the save store, the log and the caches");
    app.add_option("--scenes-dir", o.scenes_dir, "folder of the scene files");
    app.add_flag("--headless", o.headless, "run without a window");
    app.add_option("--script", o.script, "run a scenario script (JSON) headless and print JSON lines");
    app.add_option("--frames", o.frames, "frames to run headless, then exit");
    CLI11_PARSE(app, argc, argv);

    skyramp::register_game_components(skyramp::ComponentRegistry::global());
    if (!o.script.empty()) return run_script(o);
    auto list = skyramp::read_build_list(o.scenes_dir);
    if (!list) return 1;
    if (o.headless) return run_headless(o, *list);
    std::cerr << "error: the windowed game is not built yet; use --headless or --script\n";
    return 1;
}
