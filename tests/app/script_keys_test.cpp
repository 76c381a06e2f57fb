// `skyramp --script` presses keys as the window does: the back key over a full-screen ad is the ad's (it
// closes the interstitial of a pause), and the next press, with no ad up, is the game's (the exit panel).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace skyramp::testing {
namespace {

namespace fs = std::filesystem;

fs::path work_dir() {
    const char* root = std::getenv("SKYRAMP_TEST_TMP");
    fs::path dir = (root ? fs::path(root) : fs::temp_directory_path() / "skyramp-tests") / "script-keys";
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

/// The game's standard output for a script.
std::string run_script(const fs::path& dir, const nlohmann::json& script) {
    const fs::path file = dir / "script.json";
    std::ofstream(file) << script.dump();
    const std::string command = std::string(SKYRAMP_GAME) + " --script " + file.string() + " --data-dir " +
                                (dir / "data").string() + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    std::array<char, 4096> chunk{};
    for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) out.append(chunk.data(), n);
    pclose(pipe);
    return out;
}

TEST(ScriptKeysTest, BackKeyClosesTheAdOverThePauseThenOpensTheExitPanel) {
    const nlohmann::json pause_then_back = {
        {"scene", "Sandbox"},
        {"store", {{"TutorialDone", 1}, {"LevelsUnlockedEasy", 2}, {"showConsent", 1}, {"OpenOnce", 1}}},
        {"steps",
         {{{"set_static", "MenuControllers"}, {"field", "onceOpened"}, {"value", true}},
          {{"load", "Menu"}},  // the ad objects and the exit panel come with the menu
          {{"advance_real", 2}},
          {{"load", "2"}},
          {{"advance", 1}},
          {{"click", "Skip/Btn_Skip"}},
          {{"advance", 5}},
          {{"click", "LevelHUD/InGame/Btn_Pause"}},
          {{"advance_real", 0.5}},  // the pause's interstitial is up
          {{"key", "Escape"}},
          {{"dump", {"ExitCanvas/ExitPanel", "LevelHUD/Level_Pause"}}},
          {{"key", "Escape"}},
          {{"dump", "ExitCanvas/ExitPanel"}}}}};
    const std::string out = run_script(work_dir(), pause_then_back);
    std::vector<std::pair<std::string, bool>> dumps;
    bool interstitial_shown = false;
    for (size_t begin = 0; begin < out.size();) {
        const size_t end = std::min(out.find('\n', begin), out.size());
        const auto line = nlohmann::json::parse(out.substr(begin, end - begin), nullptr, false);
        begin = end + 1;
        if (!line.is_object()) continue;
        if (line.contains("dump")) dumps.emplace_back(line["dump"], line.value("shown", false));
        interstitial_shown = interstitial_shown || line.value("log", "") == "BigBanner and Interstitial";
    }
    ASSERT_TRUE(interstitial_shown) << out;
    const std::vector<std::pair<std::string, bool>> expected = {
        {"ExitCanvas/ExitPanel", false}, {"LevelHUD/Level_Pause", true}, {"ExitCanvas/ExitPanel", true}};
    EXPECT_EQ(dumps, expected);
}

}  // namespace
}  // namespace skyramp::testing
