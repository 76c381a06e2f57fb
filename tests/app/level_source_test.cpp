// The level sources drive the scenes: lengthening one piece of level 1 and regenerating moves every object
// after that piece by the added length, and the scripted driver still finishes the changed level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "level/game_manager.h"
#include "platform/game_object.h"
#include "platform/scene_manager.h"
#include "platform/view/mesh_renderer.h"
#include "platform/waypoint_driver.h"
#include "tests/app/shipped_level.h"

namespace skyramp::testing {
namespace {

namespace fs = std::filesystem;

constexpr float added = 20;  // metres added to the first piece of Easy level 1

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The first `straight = N` of the [easy] table, lengthened by `added`; empty when there is none.
std::string lengthen_first_easy_straight(const std::string& source) {
    const auto easy = source.find("[easy]");
    if (easy == std::string::npos) return {};
    std::smatch m;
    const std::string tail = source.substr(easy);
    if (!std::regex_search(tail, m, std::regex(R"((\n\s*straight\s*=\s*)([0-9.]+))"))) return {};
    const float length = std::stof(m[2].str());
    return source.substr(0, easy) + m.prefix().str() + m[1].str() + std::to_string(length + added) +
           m.suffix().str();
}

/// World positions of the mode's placed objects: the deck pieces, then every direct child of the mode root.
struct Layout {
    std::vector<Vec3> pieces, objects, waypoints;
    float first_length = 0;
    Vec3 first_end{0}, first_forward{0};
};

class LevelSourceTest : public ShippedLevelTest {
protected:
    /// Copies the sources, lengthens the piece and generates the scenes into a folder of the test's own.
    fs::path generate_changed_sources() {
        const char* tmp = std::getenv("SKYRAMP_TEST_TMP");
        const fs::path root = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / "level_source_test";
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::copy(fs::path(SKYRAMP_SOURCE_DIR) / "levels", root / "levels", fs::copy_options::recursive);
        const std::string changed = lengthen_first_easy_straight(read_file(root / "levels" / "level01.toml"));
        EXPECT_FALSE(changed.empty()) << "level01.toml has no straight in [easy]";
        std::ofstream(root / "levels" / "level01.toml") << changed;
        const std::string command = "python3 " + std::string(SKYRAMP_SOURCE_DIR) +
                                    "/tools/levelgen/generate.py" + " --levels " +
                                    (root / "levels").string() + " --out " + (root / "scenes").string();
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return root / "scenes";
    }

    Layout layout_of_easy_level_one() {
        GameManager::isExpertMode = false;
        h.engine().store().set_int("TutorialDone", 1);
        EXPECT_TRUE(h.load("1"));
        Layout out;
        GameObject* track = h.find("EasyMode/Track");
        GameObject* mode = h.find("EasyMode");
        if (!track || !mode) return out;
        for (auto& piece : track->children()) out.pieces.push_back(piece->transform().position());
        for (auto& child : mode->children()) out.objects.push_back(child->transform().position());
        const GameObject& first = *track->children().front();
        out.first_length = first.get_component<MeshRenderer>()->length;
        out.first_forward = first.transform().forward();
        out.first_end = first.transform().position() + out.first_forward * out.first_length;
        if (auto* driver = h.find("EasyMode/Test Driver")->get_component<WaypointDriver>())
            out.waypoints = driver->waypoints;
        return out;
    }

    void use_scenes_from(const fs::path& folder) {
        h.engine().scenes().add_source(std::make_shared<FolderSceneSource>(folder.string()));
    }
};

bool beyond(const Layout& l, Vec3 p) {
    return glm::dot(p - l.first_end, l.first_forward) > 0.01f;
}

TEST_F(LevelSourceTest, LengtheningAPieceMovesEverythingAfterItAndTheDriverStillFinishes) {
    const Layout shipped = layout_of_easy_level_one();
    ASSERT_GE(shipped.pieces.size(), 3u);
    const fs::path scenes = generate_changed_sources();
    use_scenes_from(scenes);
    const Layout changed = layout_of_easy_level_one();
    const Vec3 shift = shipped.first_forward * added;

    ASSERT_EQ(changed.pieces.size(), shipped.pieces.size());
    EXPECT_LT(glm::distance(changed.pieces[0], shipped.pieces[0]), 0.01f) << "the changed piece stays put";
    EXPECT_FLOAT_EQ(changed.first_length, shipped.first_length + added);
    for (size_t i = 1; i < shipped.pieces.size(); ++i)
        EXPECT_LT(glm::distance(changed.pieces[i], shipped.pieces[i] + shift), 0.01f) << "track piece " << i;

    ASSERT_EQ(changed.objects.size(), shipped.objects.size());
    int moved = 0;
    for (size_t i = 0; i < shipped.objects.size(); ++i) {
        if (!beyond(shipped, shipped.objects[i])) continue;
        EXPECT_LT(glm::distance(changed.objects[i], shipped.objects[i] + shift), 0.01f)
            << "mode object " << i;
        ++moved;
    }
    EXPECT_GE(moved, 4) << "respawn points, police, finish zone and arch lie after the first piece";

    for (const Vec3& point : shipped.waypoints) {
        if (!beyond(shipped, point)) continue;
        const bool found =
            std::any_of(changed.waypoints.begin(), changed.waypoints.end(),
                        [&](const Vec3& p) { return glm::distance(p, point + shift) < 0.01f; });
        EXPECT_TRUE(found) << "waypoint " << point.x << "," << point.z << " did not move with its piece";
    }

    h.engine().store().set_int("LevelsUnlockedEasy", 1);
    h.advance_game(1);
    ASSERT_TRUE(press_start());
    h.advance_game(1.5);
    auto* driver = h.find("EasyMode/Test Driver")->get_component<WaypointDriver>();
    ASSERT_NE(driver, nullptr);
    driver->set_enabled(true);
    for (int i = 0; i < 150 * 10 && !GameManager::levelFinished && !GameManager::Level_Failed; ++i)
        h.advance_game(0.1);
    EXPECT_TRUE(GameManager::levelFinished)
        << "stopped at waypoint " << driver->next() << " of " << driver->waypoints.size();
    EXPECT_FALSE(GameManager::Level_Failed) << GameManager::LevelFailed_Cause.value_or("");
}

}  // namespace
}  // namespace skyramp::testing
