// `skyramp --level N --drive --headless`: the level reached through the content screen's download of the
// gameplay package, as a player reaches it, and driven by its scripted driver; the completion line is what
// the browser build must print alike.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace skyramp::testing {
namespace {

namespace fs = std::filesystem;

struct GameRun {
    int status = -1;
    std::vector<std::string> lines;  ///< standard output
};

fs::path data_dir(const std::string& name) {
    const char* root = std::getenv("SKYRAMP_TEST_TMP");
    fs::path dir = (root ? fs::path(root) : fs::temp_directory_path() / "skyramp-tests") / ("drive-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

GameRun run(const std::string& args) {
    GameRun r;
    FILE* pipe = popen((std::string(SKYRAMP_GAME) + " --headless " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe) return r;
    std::string out;
    std::array<char, 4096> chunk{};
    for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) out.append(chunk.data(), n);
    r.status = pclose(pipe);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) r.lines.push_back(line);
    return r;
}

TEST(PackageDrive, FinishesLevelOneFromThePackageWithOneCompletionLineAndTheSameEachTime) {
    const fs::path dir = data_dir("level1");
    const GameRun first = run("--level 1 --drive --data-dir " + dir.string());
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(first.lines.size(), 2u);
    const auto line = nlohmann::json::parse(first.lines[0], nullptr, false);
    ASSERT_TRUE(line.is_object()) << first.lines[0];
    EXPECT_EQ(line.value("drive", 0), 1);
    EXPECT_EQ(line.value("mode", ""), "easy");
    EXPECT_TRUE(line.value("finished", false));
    EXPECT_FALSE(line.value("failed", true));
    EXPECT_GT(line.value("seconds", 0.0), 10.0);
    const auto timings = nlohmann::json::parse(first.lines[1], nullptr, false);
    ASSERT_TRUE(timings.is_object()) << first.lines[1];
    EXPECT_EQ(timings.value("scene", ""), "1");
    EXPECT_NEAR(timings.value("frames", 0), line.value("seconds", 0.0) * 60, 60);
    EXPECT_TRUE(fs::exists(dir / "packages")) << "the package was not kept in the data folder's cache";

    // The second start finds the package in the cache: the drive is the same to the bit.
    const GameRun again = run("--level 1 --drive --data-dir " + dir.string());
    ASSERT_EQ(again.status, 0);
    ASSERT_FALSE(again.lines.empty());
    EXPECT_EQ(again.lines[0], first.lines[0]);
}

TEST(PackageDrive, WithoutThePackageItGivesUpWithAnErrorStatusAndNoLine) {
    const GameRun r = run("--level 1 --drive --offline --data-dir " + data_dir("offline").string());
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.lines.empty()) << r.lines.front();
}

}  // namespace
}  // namespace skyramp::testing
