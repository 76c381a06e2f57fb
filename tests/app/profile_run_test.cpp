// `skyramp --profile SECONDS --headless`, with and without a level: the game's own command line drives the
// scene by script and prints one JSON line of frame timings, and leaves the player's save alone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace skyramp::testing {
namespace {

namespace fs = std::filesystem;

struct Profiled {
    const char* name;
    const char* flags;  ///< after `--profile 3 --headless`
    const char* scene;  ///< the scene the line names
};

void PrintTo(const Profiled& p, std::ostream* os) {
    *os << p.name;
}

class ProfileRunTest : public ::testing::TestWithParam<Profiled> {
protected:
    static fs::path data_dir(const std::string& name) {
        const char* root = std::getenv("SKYRAMP_TEST_TMP");
        fs::path dir =
            (root ? fs::path(root) : fs::temp_directory_path() / "skyramp-tests") / ("profile-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }

    /// Runs the game; its standard output, and its exit status in `status`.
    static std::string run(const std::string& args, int& status) {
        const std::string command = std::string(SKYRAMP_GAME) + " " + args + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {};
        std::string out;
        std::array<char, 4096> chunk{};
        for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
            out.append(chunk.data(), n);
        status = pclose(pipe);
        return out;
    }
};

TEST_P(ProfileRunTest, DrivesByScriptAndPrintsOneLineOfTimings) {
    const Profiled p = GetParam();
    const fs::path dir = data_dir(p.name);
    int status = -1;
    const std::string out =
        run("--profile 3 --headless --offline --data-dir " + dir.string() + " " + p.flags, status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    const auto line = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(line.is_object()) << out;

    EXPECT_EQ(line.value("scene", ""), p.scene);
    // Three seconds of driving at 60 frames a second, counted from the moment the driver took the wheel.
    EXPECT_NEAR(line.value("game_seconds", 0.0), 3.0, 1.0 / 60);
    EXPECT_NEAR(line.value("frames", 0), 180, 1);
    EXPECT_GE(line.value("waypoints_passed", 0), 1) << "the scripted driver never got to a waypoint";
    for (const char* part : {"logic_ms", "render_ms", "frame_ms"})
        for (const char* figure : {"mean", "median", "p99"})
            EXPECT_TRUE(line[part][figure].is_number()) << part << "." << figure;
    EXPECT_GT(line["logic_ms"]["median"].get<double>(), 0);
    EXPECT_LE(line["logic_ms"]["median"].get<double>(), line["logic_ms"]["p99"].get<double>());
    EXPECT_TRUE(fs::is_empty(dir)) << "a profile writes nothing into the data folder";
}

INSTANTIATE_TEST_SUITE_P(Runs, ProfileRunTest,
                         ::testing::Values(Profiled{"Sandbox", "", "Sandbox"},
                                           Profiled{"Level2Easy", "--level 2 --mode easy", "2"},
                                           Profiled{"Level2ExpertCar3", "--level 2 --mode expert --car 3",
                                                    "2"},
                                           Profiled{"Level9Easy", "--level 9", "9"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyramp::testing
