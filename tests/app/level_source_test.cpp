// The level sources drive the scenes: lengthening one piece of level 1 and regenerating moves every object
// after that piece by the added length, and the scripted driver still finishes the changed level. Pieces
// put in after the first one (a climb; a run of jumps, a spiral, wall rides and moving obstacles) carry
// everything after them to where they end, and the driver gets through them without a respawn. A changed
// level gets a countdown of its own, long enough for what was added.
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
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/view/mesh_renderer.h"
#include "tests/app/shipped_level.h"
#include "tools/driver/waypoint_driver.h"

namespace skyramp::testing {
namespace {

namespace fs = std::filesystem;

constexpr float added = 20;         // metres added to the first piece of Easy level 1
constexpr int changed_clock = 300;  // seconds of countdown of the changed level, whatever pieces it gains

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

/// The source with its level countdown (the first `countdown = N`, before the modes) at `changed_clock`:
/// a changed level is driven for its layout, not against the shipped level's clock.
std::string with_a_long_clock(const std::string& source) {
    return std::regex_replace(source, std::regex(R"((^|\n)countdown\s*=\s*[0-9.]+)"),
                              "$1countdown = " + std::to_string(changed_clock),
                              std::regex_constants::format_first_only);
}

/// World positions of the mode's placed objects: the deck pieces, then every direct child of the mode root.
struct Layout {
    std::vector<Vec3> pieces, objects, waypoints;
    float first_length = 0;
    Vec3 first_end{0}, first_forward{0};
};

class LevelSourceTest : public ShippedLevelTest {
protected:
    /// Copies the sources, changes level 1 with `change` and generates the scenes into a folder of the
    /// test's own, named `name`.
    fs::path generate_changed_sources(
        std::string (*change)(const std::string&) = lengthen_first_easy_straight,
        const std::string& name = "level_source_test") {
        const fs::path root = copy_sources(change, name);
        const std::string command = generate_command(root);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return root / "scenes";
    }

    static std::string generate_command(const fs::path& root) {
        return "python3 " + std::string(SKYRAMP_SOURCE_DIR) + "/tools/levelgen/generate.py --levels " +
               (root / "levels").string() + " --out " + (root / "scenes").string();
    }

    /// A folder `name` with level 1 changed by `change`, the cars and the menu, and an empty scenes folder.
    static fs::path copy_sources(std::string (*change)(const std::string&), const std::string& name) {
        const char* tmp = std::getenv("SKYRAMP_TEST_TMP");
        const fs::path root = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / name;
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "levels");
        // Level 1 and what every run makes besides the levels; the scenes of the other levels stay shipped.
        const fs::path levels = fs::path(SKYRAMP_SOURCE_DIR) / "levels";
        for (const char* part : {"cars", "menu"})
            fs::copy(levels / part, root / "levels" / part, fs::copy_options::recursive);
        fs::copy_file(levels / "level01.toml", root / "levels" / "level01.toml");
        const std::string changed = change(read_file(root / "levels" / "level01.toml"));
        EXPECT_FALSE(changed.empty()) << "level01.toml has no piece to change in [easy]";
        const std::string clocked = with_a_long_clock(changed);
        EXPECT_NE(clocked, changed) << "level01.toml has no countdown";
        std::ofstream(root / "levels" / "level01.toml") << clocked;
        return root;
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

    /// Starts the loaded Easy level 1 and lets its driver run it to the end; the car's highest point on
    /// the way.
    float drive_to_the_end(WaypointDriver*& driver) {
        h.engine().store().set_int("LevelsUnlockedEasy", 1);
        h.advance_game(1);
        EXPECT_TRUE(press_start());
        h.advance_game(1.5);
        driver = h.find("EasyMode/Test Driver")->get_component<WaypointDriver>();
        if (!driver) return 0;
        driver->set_enabled(true);
        float highest = 0;
        for (int i = 0; i < 240 * 10 && !GameManager::levelFinished && !GameManager::Level_Failed; ++i) {
            h.advance_game(0.1);
            if (GameObject* car = GameManager::GM ? GameManager::GM->PlayerCar.get() : nullptr)
                highest = std::max(highest, car->transform().position().y);
        }
        return highest;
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

/// `pieces` (TOML) put in after the first piece of [easy].
/// The source with `pieces` put in before piece `before` (1 is the first) of [easy]; empty without it.
std::string with_pieces_before(const std::string& source, const std::string& pieces, int before) {
    auto at = source.find("[[easy.piece]]");
    for (int k = 1; k < before && at != std::string::npos; ++k) at = source.find("[[easy.piece]]", at + 1);
    if (at == std::string::npos) return {};
    return source.substr(0, at) + pieces + "\n" + source.substr(at);
}

std::string with_pieces_after_the_first(const std::string& source, const std::string& pieces) {
    return with_pieces_before(source, pieces, 2);
}

constexpr float climb_length = 60, climb_rise = 6;

std::string with_a_climb(const std::string& source) {
    return with_pieces_after_the_first(source, "[[easy.piece]]\nstraight = 60\nrise = 6\n");
}

/// Every stunt piece and moving obstacle the format has, in one run.
std::string with_a_stunt_run(const std::string& source) {
    return with_pieces_after_the_first(source, R"(
[[easy.piece]]
straight = 60
rise = 6
kicker = { length = 14, height = 2.5 }

[[easy.piece]]
straight = 70
gap = 12
drop = 2
landing = { length = 12, height = 1.2 }
moving = [{ kind = "slider", at = 50 }]

[[easy.piece]]
curve = 180
radius = 30
bank = 12
rise = 8

[[easy.piece]]
straight = 60
wall = [{ side = 1, at = 10, length = 40, height = 2.5 }, { side = -1, at = 10, length = 40, height = 2.5 }]
moving = [{ kind = "ball", at = 50 }]

[[easy.piece]]
straight = 50
gap = 12
moving = [{ kind = "platform" }, { kind = "pendulum", at = 35 }]
police = [{ at = 42, side = 3.4, patrol = 6 }]
)");
}

TEST_F(LevelSourceTest, AClimbLiftsEverythingAfterItAndTheDriverStillFinishes) {
    const Layout shipped = layout_of_easy_level_one();
    ASSERT_GE(shipped.pieces.size(), 3u);
    use_scenes_from(generate_changed_sources(with_a_climb, "level_source_climb"));
    const Layout changed = layout_of_easy_level_one();
    const Vec3 shift = shipped.first_forward * climb_length + Vec3(0, climb_rise, 0);

    ASSERT_EQ(changed.pieces.size(), shipped.pieces.size() + 1);
    for (size_t i = 1; i < shipped.pieces.size(); ++i)
        EXPECT_LT(glm::distance(changed.pieces[i + 1], shipped.pieces[i] + shift), 0.01f)
            << "track piece " << i;
    for (const Vec3& point : shipped.waypoints) {
        if (!beyond(shipped, point)) continue;
        const bool found =
            std::any_of(changed.waypoints.begin(), changed.waypoints.end(),
                        [&](const Vec3& p) { return glm::distance(p, point + shift) < 0.01f; });
        EXPECT_TRUE(found) << "waypoint " << point.x << "," << point.z << " did not climb with the deck";
    }
    const Vec3 finish = h.find("EasyMode/Finish Zone")->transform().position();
    EXPECT_NEAR(finish.y, 10 + climb_rise + 1.5f, 0.01f) << "the finish stands on the raised deck";

    WaypointDriver* driver = nullptr;
    EXPECT_GT(drive_to_the_end(driver), 10 + climb_rise) << "the car drove up the climb";
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(GameManager::levelFinished)
        << "stopped at waypoint " << driver->next() << " of " << driver->waypoints.size();
    EXPECT_FALSE(GameManager::Level_Failed) << GameManager::LevelFailed_Cause.value_or("");
}

TEST_F(LevelSourceTest, TheDriverGetsThroughJumpsASpiralWallRidesAndMovingObstacles) {
    use_scenes_from(generate_changed_sources(with_a_stunt_run, "level_source_stunts"));
    layout_of_easy_level_one();
    for (const char* moving : {"EasyMode/Sliding Block", "EasyMode/Wrecking Ball", "EasyMode/Moving Platform",
                               "EasyMode/Pendulum Gate", "EasyMode/Police Patrol"})
        EXPECT_NE(h.find(moving), nullptr) << moving;

    WaypointDriver* driver = nullptr;
    const float highest = drive_to_the_end(driver);
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(GameManager::levelFinished)
        << "stopped at waypoint " << driver->next() << " of " << driver->waypoints.size();
    EXPECT_FALSE(GameManager::Level_Failed) << GameManager::LevelFailed_Cause.value_or("");
    EXPECT_GT(highest, 10 + 6 - 2 + 8) << "the car climbed the spiral";
}

struct RefusedPiece {
    const char* name;
    const char* piece;    ///< TOML of a piece put in after the first one of [easy]
    const char* message;  ///< what the generator's refusal says
    bool first = false;   ///< the piece goes in as the first one instead, where the car starts
};

const RefusedPiece* refused_piece = nullptr;
std::string with_the_refused_piece(const std::string& source) {
    return with_pieces_before(source, refused_piece->piece, refused_piece->first ? 1 : 2);
}

TEST_F(LevelSourceTest, PiecesThatCannotBeDrivenAreRefusedNamingThePiece) {
    const RefusedPiece cases[] = {
        {"too steep", "[[easy.piece]]\nstraight = 20\nrise = 10\n", "piece 2: a rise of 10 m is too steep"},
        {"too low", "[[easy.piece]]\nstraight = 60\nrise = -6\n", "piece 2: the deck sinks to 4.0 m"},
        {"drop without a gap", "[[easy.piece]]\nstraight = 30\ndrop = 2\n", "piece 2: a drop needs a gap"},
        {"platform without a gap", "[[easy.piece]]\nstraight = 30\nmoving = [{ kind = \"platform\" }]\n",
         "moving 1: a platform rides in a level gap"},
        {"slider too quick to pass",
         "[[easy.piece]]\nstraight = 40\nmoving = [{ kind = \"slider\", at = 20, period = 3 }]\n",
         "slider at 20: the way is free for"},
        {"obstacle right after a landing",
         "[[easy.piece]]\nstraight = 60\ngap = 8\nmoving = [{ kind = \"ball\", at = 20 }]\n",
         "moving 1: its stop lies 13 m after a landing"},
        {"oncoming traffic onto a landing",
         "[[easy.piece]]\nstraight = 60\ngap = 8\ntraffic = { at = 20, side = -3 }\n",
         "piece 2: traffic after a jump spawns beyond the first 30 m"},
        {"unknown wall key",
         "[[easy.piece]]\nstraight = 40\nwall = [{ side = 1, at = 5, length = 9, height = 2, tilt = 3 }]\n",
         "wall 1: unknown key(s) tilt"},
        {"tip zone under the starting car",
         "[[easy.piece]]\nstraight = 40\nhazards = [{ kind = \"tip\", at = 9, text = \"Go!\" }]\n",
         "piece 1 hazard 1: a tip at 9 m opens on the car at the start", true},
        {"oncoming traffic through the starting car",
         "[[easy.piece]]\nstraight = 40\ntraffic = { at = 12, side = -3 }\n",
         "piece 1: traffic on the first piece spawns beyond the first 14 m", true},
    };
    for (const RefusedPiece& c : cases) {
        SCOPED_TRACE(c.name);
        refused_piece = &c;
        const fs::path root = copy_sources(with_the_refused_piece, "level_source_refused");
        const std::string command = generate_command(root) + " 2> " + (root / "refusal.txt").string();
        EXPECT_NE(std::system(command.c_str()), 0) << command;
        const std::string refusal = read_file(root / "refusal.txt");
        EXPECT_NE(refusal.find("level01.toml [easy] "), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.message), std::string::npos) << refusal;
        EXPECT_FALSE(fs::exists(root / "scenes" / "1.json")) << "nothing is written for a refused source";
    }
}

}  // namespace
}  // namespace skyramp::testing
