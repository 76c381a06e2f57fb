// The game's entry point: command line, then the windowed game, a headless run or a scenario script.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/build_list.h"
#include "app/game_components.h"
#include "app/game_content.h"
#include "app/launch_options.h"
#include "app/windowed_game.h"
#include "platform/store/log.h"
#include "platform/core/reflection.h"

namespace {

// An empty variable counts as unset. With XDG_DATA_HOME=/data the folder is /data/skyramp; with
// neither variable it is .skyramp, relative to the working directory.
std::string default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/skyramp";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/skyramp";
    return ".skyramp";
}

// A CLI11 validator returns an empty string to accept the value and the error text to refuse it.
const CLI::Validator not_empty(
    [](const std::string& value) { return value.empty() ? std::string("must not be empty") : std::string(); },
    "NOT EMPTY");

// CLI's own range check lets "nan" and "inf" through.
const CLI::Validator finite_seconds(
    [](const std::string& value) {
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        // The whole text has to be one number: "2s" stops strtod at the s, an empty text leaves
        // end at the start, and "1e999" overflows to infinity; all three are refused.
        const bool ok = end != value.c_str() && *end == '\0' && std::isfinite(seconds) && seconds >= 0;
        return ok ? std::string() : "expected a finite number of seconds, 0 or more: " + value;
    },
    "SECONDS");

const CLI::Validator regular_file(
    [](const std::string& value) {
        // With an error code the query does not throw; a missing path, a folder or a failed lookup
        // all end as the option's error message.
        std::error_code ec;
        return std::filesystem::is_regular_file(value, ec) ? std::string() : "not a readable file: " + value;
    },
    "FILE");

/// The build list is read before the game has its log sinks: its error line goes to standard error here.
std::optional<skyramp::BuildList> build_list(const std::string& scenes_dir) {
    // Named so that the handle lives until the return value has been built; an unnamed temporary
    // would be gone before the read.
    const auto to_stderr = skyramp::log::attach(std::make_shared<skyramp::StderrSink>());
    return skyramp::read_build_list(scenes_dir);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Skyramp: stunt driving over elevated tracks"};
    skyramp::LaunchOptions o;
    // Set before parsing, so the option overwrites it only when given.
    o.data_dir = default_data_dir();
    app.add_option("--scene", o.scene, "scene to start in (default: the start scene of scenes/build.json)");
    app.add_option("--data-dir", o.data_dir, "folder of the save store, the log and the caches")
        ->check(not_empty);
    app.add_option("--scenes-dir", o.scenes_dir,
                   "folder of the scene files (default: the game's own, or scenes/ of the source tree for "
                   "--level, --sandbox, --profile, --script and a --scene the game does not ship)");
    app.add_option("--content-url", o.content_url,
                   "base address of the content packages: file, http or https (default: the build's content "
                   "folder)");
    auto* headless = app.add_flag("--headless", o.headless, "run without a window");
    app.add_option("--script", o.script, "run a scenario script (JSON) and print JSON lines")
        ->check(regular_file);
    app.add_flag("--window", o.window, "run the script in a window (its screenshot steps need one)");
    app.add_flag("--sandbox", o.sandbox, "drive the test track");
    app.add_option("--screenshot", o.screenshot, "write the picture of the last frame to this PNG and exit")
        ->check(not_empty)
        ->excludes(headless);
    app.add_option("--frames", o.frames, "frames to run, then exit");
    // 0 passes the check, and scenes_dir_for treats it as no profile, the same as leaving the
    // option out.
    app.add_option("--profile", o.profile,
                   "drive the sandbox (or --level N) by script for this many game seconds; print timings")
        ->check(finite_seconds);
    app.add_flag("--offline", o.offline, "act as if the network were unreachable");
    app.add_option("--width", o.width, "window width in pixels")->check(CLI::Range(320, 7680));
    app.add_option("--height", o.height, "window height in pixels")->check(CLI::Range(240, 4320));
    // The range starts at 1, which leaves the default 0 to mean that no level was asked for.
    auto* level = app.add_option("--level", o.level, "start this level directly")->check(CLI::Range(1, 10));
    // CLI11 looks up names given to excludes at once and throws on an unknown one, so --profile,
    // --sandbox and --script must be added above this.
    app.add_flag("--from-package", o.from_package,
                 "with --level: reach the level as a player does, through the content screen's download of "
                 "the gameplay package, and start it")
        ->needs(level)
        ->excludes("--profile")
        ->excludes("--sandbox")
        ->excludes("--script");
    app.add_flag("--drive", o.drive,
                 "with --level: as --from-package, then the level's scripted driver drives it; one line at "
                 "its end")
        ->needs(level)
        ->excludes("--profile")
        ->excludes("--sandbox")
        ->excludes("--script");
    app.add_option("--mode", o.mode, "easy or expert, with --level")
        ->check(CLI::IsMember({"easy", "expert"}));
    // The default of -1 lies outside the accepted range, so it can only mean that no car was
    // given.
    app.add_option("--car", o.car, "car to drive (0-7), with --level; remembered as the car on view")
        ->check(CLI::Range(0, 7));
    app.add_option("--quality", o.quality,
                   "picture quality: low, medium or high (default: stored, else measured)")
        ->check(CLI::IsMember({"low", "medium", "high"}));
    app.add_option("--seed", o.seed, "seed the game's random draws, so a run can be repeated");
    // Parsed as text first, because the option struct holds an enum; the conversion follows the
    // parse.
    std::string ads = "normal";
    app.add_option("--ads", ads,
                   "how the simulated ad network behaves: normal, or failing (every load and show fails), "
                   "no-init, late, twice, out-of-order")
        ->check(CLI::IsMember({"normal", "failing", "no-init", "late", "twice", "out-of-order"}));
    // On a parse error, and also for --help, this macro prints the message and returns from main
    // with CLI11's exit code.
    CLI11_PARSE(app, argc, argv);
    // The result is dereferenced without a test, so a word added to the IsMember list above must
    // also be known to parse_ad_fault.
    o.ad_fault = *skyramp::ad_sdk::parse_ad_fault(ads);
    // Has to come before scenes_dir_for, which reads from_package: otherwise --level 3 --drive
    // would count as a direct level start and get the source tree's scenes.
    o.from_package = o.from_package || o.drive;
    const auto app_dir = skyramp::executable_dir();
    // A folder or address given on the command line wins; only an empty one is worked out from the
    // executable's folder.
    if (o.scenes_dir.empty()) o.scenes_dir = skyramp::scenes_dir_for(o, app_dir);
    if (o.content_url.empty()) o.content_url = skyramp::default_content_url(app_dir);

    skyramp::register_game_components(skyramp::ComponentRegistry::global());
    auto list = build_list(o.scenes_dir);
    // The read has already had standard error attached for its error line, so only the exit status
    // is left to give.
    if (!list) return 1;
    // A script is tested first, so --script together with --headless still runs the script. The
    // chosen run's result becomes the exit status.
    if (!o.script.empty()) return skyramp::run_script(o, *list);
    if (o.headless) return skyramp::run_headless(o, *list);
    return skyramp::run_windowed(o, *list);
}
