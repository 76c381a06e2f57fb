// The game's command line refuses what it cannot do with a clear line and a failing status, rather than
// aborting, running silently in memory, or exiting with nothing said.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace skyramp::testing {
namespace {

namespace fs = std::filesystem;

// Gives each case an empty folder of its own, so a build.json left by an earlier run cannot change
// the result. Two cases with the same name would wipe each other's folder.
fs::path scratch(const std::string& name) {
    const char* root = std::getenv("SKYRAMP_TEST_TMP");
    fs::path dir = (root ? fs::path(root) : fs::temp_directory_path() / "skyramp-tests") / ("cli-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct GameRun {
    int status = -1;
    std::string output;  ///< standard output and error
};

// The arguments pass through a shell, which is why '' in EmptyDataDir arrives as an empty
// argument. If the pipe cannot be opened, the status stays -1 and the output stays empty, so the
// search for the expected text fails.
GameRun run_game(const std::string& args) {
    const std::string command = std::string(SKYRAMP_GAME) + " " + args + " 2>&1";
    GameRun result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> chunk{};
    // Reads to the end before pclose, so a game with much to say neither blocks on a full pipe nor
    // loses its reader.
    for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
        result.output.append(chunk.data(), n);
    const int raw = pclose(pipe);
    // A death by signal becomes 128 plus its number, as shells report it: an abort, signal 6,
    // gives 134. A status of 128 or more therefore means a signal.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return result;
}

struct Refusal {
    const char* name;
    std::string args;
    const char* says;                  ///< a part of the line that names the fault
    const char* build_list = nullptr;  ///< written to DIR/build.json when set
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class CommandLineRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(CommandLineRefusalTest, ExitsWithAFailingStatusAndALineNamingTheFault) {
    const Refusal& r = GetParam();
    const fs::path dir = scratch(r.name);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game starts.
    if (r.build_list) std::ofstream(dir / "build.json") << r.build_list;
    std::string args = r.args;
    // Each pass replaces the first DIR left and searches again from the front, so the folder's own
    // path must not contain DIR.
    for (size_t at; (at = args.find("DIR")) != std::string::npos;) args.replace(at, 3, dir.string());
    const GameRun result = run_game(args + " --offline");
    EXPECT_NE(result.status, 0) << result.output;
    EXPECT_LT(result.status, 128) << "killed by a signal: " << result.output;
    EXPECT_NE(result.output.find(r.says), std::string::npos) << result.output;
}

// Rows without a fourth value leave build_list null and write no file. BrokenBuildList writes JSON
// that ends inside its scenes array.
const Refusal refusals[] = {
    {"ScriptNamingAFolder", "--script DIR", "not a readable file"},
    {"MissingBuildList", "--headless --frames 1 --data-dir DIR --scenes-dir DIR/none",
     "build.json: expected"},
    {"BrokenBuildList", "--headless --frames 1 --data-dir DIR --scenes-dir DIR", "build.json: expected",
     R"({"start": "Menu", "scenes": [)"},
    {"ScreenshotWithHeadless", "--headless --frames 1 --data-dir DIR --screenshot DIR/x.png", "--headless"},
    {"EmptyDataDir", "--headless --frames 1 --data-dir ''", "must not be empty"},
    {"ProfileNotANumber", "--headless --data-dir DIR --profile nan", "finite"},
    {"ProfileInfinite", "--headless --data-dir DIR --profile inf", "finite"},
    {"ProfileNegative", "--headless --data-dir DIR --profile -3", "finite"},
    {"UnknownAdMode", "--headless --frames 1 --data-dir DIR --ads broken", "--ads"},
};

INSTANTIATE_TEST_SUITE_P(Faults, CommandLineRefusalTest, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyramp::testing
