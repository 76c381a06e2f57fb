// Plays the whole game unattended for a long time and fails on the first fault: an error line, a level
// not completed, a leak after a return to the menu, coins other than those paid. Prints its figures as JSON.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/build_list.h"
#include "app/game_components.h"
#include "platform/backends/headless/harness.h"
#include "platform/core/reflection.h"
#include "tools/soak/soak_player.h"

namespace {

/// A fresh data folder, so the run starts as a first install does.
std::filesystem::path fresh_data_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skyramp-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Plays the whole game unattended and checks it stays sound"};
    double minutes = 30;
    std::string ads = "normal";
    std::uint64_t seed = 1;
    skyramp::HarnessOptions options;
    app.add_option("--minutes", minutes, "game time to play")->check(CLI::Range(0.1, 24.0 * 60));
    app.add_option("--ads", ads,
                   "normal, or failing: the ad network fails to start, every load and show fails")
        ->check(CLI::IsMember({"normal", "failing"}));
    app.add_option("--seed", seed, "seed of the game's and the ad network's draws");
    app.add_option("--scenes-dir", options.scenes_dir,
                   "folder of the scene files (default: scenes/ of the source tree)");
    CLI11_PARSE(app, argc, argv);

    const auto data_dir = fresh_data_dir();
    if (data_dir.empty()) {
        std::cerr << "soak: cannot make a data folder\n";
        return 1;
    }
    skyramp::register_game_components(skyramp::ComponentRegistry::global());
    options.data_dir = data_dir.string();
    int status = 1;
    {
        skyramp::Harness host(options);
        auto list = skyramp::read_build_list(options.scenes_dir);
        if (!list) return 1;
        host.engine().scenes().set_build_list(list->scenes);
        host.engine().random().seed(seed);
        host.ads().set_seed(seed);
        if (ads == "failing") host.ads().set_fault(skyramp::ad_sdk::AdFault::failing);

        skyramp::SoakPlayer player(host, {minutes, ads == "failing"});
        const auto started = std::chrono::steady_clock::now();
        const bool passed = player.play();
        auto figures = player.figures();
        figures["wall_seconds"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        figures["ads"] = ads;
        figures["seed"] = seed;
        figures["passed"] = passed;
        std::cout << figures.dump() << std::endl;
        status = passed ? 0 : 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(data_dir, ignored);
    return status;
}
