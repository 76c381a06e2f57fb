// Cold start to the content scene (budget 1 s): the game's own executable from exec to its first frame of
// the content scene, beside the exec of a program that does nothing; and the same start inside one process
// (store, content service, the installed scenes, the scene and a frame), beside a host on an empty scene.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/build_list.h"
#include "app/game_components.h"
#include "app/game_content.h"
#include "platform/backends/headless/harness.h"
#include "platform/core/reflection.h"

extern char** environ;

namespace {

using namespace skyramp;
namespace fs = std::filesystem;

fs::path fresh_data_folder() {
    const fs::path folder = fs::temp_directory_path() / ("skyramp-cold-start-" + std::to_string(getpid()));
    fs::remove_all(folder);
    return folder;
}

/// Runs a program to its end; false when it could not start or failed.
bool run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ColdStart_GameToContentScene(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path data = fresh_data_folder();
        state.ResumeTiming();
        if (!run({SKYRAMP_GAME, "--headless", "--frames", "1", "--data-dir", data.string()})) {
            state.SkipWithError("the game did not start");
            return;
        }
    }
    fs::remove_all(fresh_data_folder());
}
BENCHMARK(ColdStart_GameToContentScene)->Unit(benchmark::kMillisecond)->Iterations(10);

void ColdStart_BaselineEmptyProgram(benchmark::State& state) {
    for (auto _ : state)
        if (!run({"/bin/true"})) state.SkipWithError("/bin/true did not run");
}
BENCHMARK(ColdStart_BaselineEmptyProgram)->Unit(benchmark::kMillisecond)->Iterations(10);

void InProcess_ContentSceneFirstFrame(benchmark::State& state) {
    register_game_components(ComponentRegistry::global());
    const std::string scenes = installed_scenes_dir(SKYRAMP_APP_DIR);
    const std::string url = default_content_url(SKYRAMP_APP_DIR);
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path data = fresh_data_folder();
        state.ResumeTiming();
        auto list = read_build_list(scenes);
        Harness h({.data_dir = data.string(), .scenes_dir = scenes});
        h.engine().scenes().set_build_list(list->scenes);
        HostedContent content(h, data.string(), url, false);
        if (!h.load(list->start)) {
            state.SkipWithError("the content scene did not load");
            return;
        }
        h.frame();
    }
    fs::remove_all(fresh_data_folder());
}
BENCHMARK(InProcess_ContentSceneFirstFrame)->Unit(benchmark::kMillisecond);

void InProcess_BaselineEmptySceneFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Harness h;
        h.load_json("Empty", R"({"objects": []})");
        h.frame();
    }
}
BENCHMARK(InProcess_BaselineEmptySceneFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
