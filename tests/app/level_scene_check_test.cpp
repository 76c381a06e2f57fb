// The ten shipped level scenes, as the game loads them, carry what every level needs: both mode roots, a
// finish and fail zones bound to the level's ends, the bound countdown, start and respawn points, the
// ending celebration, objects of each kind of level scripting, a minimap of the level's own ground, and no
// empty text. Expert is the narrower and the longer track of the two.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "level/count_down_timer.h"
#include "level/player_car_spawner.h"
#include "level/respawn_trigger.h"
#include "level/trigger_system.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/ui/ui_elements.h"
#include "platform/view/camera.h"
#include "platform/view/mesh_renderer.h"
#include "tests/app/shipped_level.h"
#include "world/car_trigger.h"
#include "world/ending_shashka.h"
#include "world/fire_works.h"

namespace skyramp::testing {
namespace {

using Faults = std::vector<std::string>;

// Visits the object itself before its children, depth first, so a call on a root covers its whole
// subtree.
void each_object(const GameObject& g, const std::function<void(const GameObject&)>& visit) {
    visit(g);
    for (const auto& child : g.children()) each_object(*child, visit);
}

void each_object(const Scene& scene, const std::function<void(const GameObject&)>& visit) {
    // Starts the recursive overload at each root in turn, which takes the visitor through the
    // whole active scene.
    for (const auto& root : scene.roots()) each_object(*root, visit);
}

// Returns the first matching action, or null. An action without a target is passed over, so a
// binding that names the right operation but points at no object counts as absent. The pointer
// refers into the event's own list and must not outlive it.
[[nodiscard]] const BoundAction* find_action(const BindableEvent& e, std::string_view operation) {
    for (const BoundAction& a : e.actions())
        if (a.component == "GameManager" && a.operation == operation && a.target) return &a;
    return nullptr;
}

[[nodiscard]] bool has_text(const BoundAction& a) {
    // get_if gives null when the argument holds another type, so a number or a missing argument
    // counts as no text.
    const auto* text = std::get_if<std::string>(&a.argument);
    return text && !text->empty();
}

// All three conditions are needed: a collider on the same object, set as a trigger, and a zone
// that reacts to the Player tag.
[[nodiscard]] bool player_trigger(const CarTrigger& zone) {
    const auto* box = zone.game_object().get_component<Collider>();
    return box && box->isTrigger && zone.detects("Player");
}

/// Scene components that make up each kind of level scripting; a level uses at least one of each.
struct Kind {
    const char* name;
    // Component type names, compared as strings with the names the scene's components report; a
    // misspelt one would simply never match.
    std::set<std::string> types;
};

const std::vector<Kind>& kinds() {
    // Built on the first call and returned by reference, so later calls share the same list.
    static const std::vector<Kind> all = {
        {"hazard or destructible",
         {"TruckExplode", "Lasers", "bladeCutter", "FireCollision", "WaterCollision", "ItemOnDead"}},
        {"trigger or scripted object",
         {"TimedEvent", "AutoObject", "CarSpawner", "CollisionPrompt", "PoliceTrigger", "WaitToWin",
          "MenuTrigger"}},
        {"camera, radar or minimap",
         {"Radar", "miniCameraScript", "GUIManager", "CameraShaker", "ShakeCamera", "BillBoard",
          "LookAtCamera"}},
        {"story text or instructions",
         {"AutoType", "CutSceneStory", "Instructions", "In_Game_Instructions", "Start_Screen",
          "Dialogues_Panel"}},
        {"cutscene",
         {"CutSceneFade", "Fade_Call", "CutScene_Skip", "CutSceneAnim", "CutSceneAnimator",
          "CutSceneAnimEvent", "CutSceneStopAnim", "CutSceneRandomAnimation"}},
    };
    return all;
}

/// Empty strings in lists of texts (failure causes, story lines, instructions) and in the text
/// arguments of bound actions, found through the fields' scene data.
void find_empty_texts(const nlohmann::json& j, const std::string& at, Faults& out) {
    // Inside an object only an argument's text is judged, then every value is searched further
    // under the same location prefix. A plain member such as {"title": ""} is not reported, as an
    // empty string there may just mean an unset field.
    if (j.is_object()) {
        if (auto arg = j.find("argument");
            arg != j.end() && arg->is_object() && arg->contains("text") && arg->at("text") == "")
            out.push_back(at + " binds " + j.value("operation", "?") + " with an empty text");
        for (const auto& [key, value] : j.items()) find_empty_texts(value, at, out);
    } else if (j.is_array()) {
        // An empty string in a list is a fault by itself: ["a", ""] adds one entry, while
        // non-empty elements are searched for nested lists and objects.
        for (const auto& e : j)
            if (e == "")
                out.push_back(at + " lists an empty text");
            else
                find_empty_texts(e, at, out);
    }
}

class LevelSceneCheckTest : public ShippedLevelTest, public ::testing::WithParamInterface<int> {
protected:
    // The scene's name is the bare level number, so parameter 3 loads "3". The controller is
    // fetched after the load because the tests compare against the one belonging to this scene.
    void SetUp() override {
        ASSERT_TRUE(h.load(std::to_string(GetParam()))) << h.log().lines.back().text;
        gm_ = GameManager::GM.get();
        ASSERT_NE(gm_, nullptr);
    }

    [[nodiscard]] const Scene& scene() { return h.engine().scenes().active(); }
    [[nodiscard]] GameObject* mode_root(bool expert) { return h.find(expert ? "ExpertMode" : "EasyMode"); }

    template <class T>
    [[nodiscard]] std::vector<T*> in_mode(bool expert) {
        // The mode root must exist, since it is dereferenced without a check here.
        return mode_root(expert)->get_components_in_children<T>();
    }

    GameManager* gm_ = nullptr;
};

TEST_P(LevelSceneCheckTest, HasBothModeRootsEachWithFinishAndRespawnPoints) {
    for (bool expert : {false, true}) {
        SCOPED_TRACE(expert ? "ExpertMode" : "EasyMode");
        GameObject* root = mode_root(expert);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ((expert ? gm_->ExpertMode : gm_->EasyMode).get(), root) << "the level controller's root";
        int finishes = 0;
        for (const CarTrigger* zone : in_mode<CarTrigger>(expert)) {
            // The finish is recognised by what its enter event is bound to, not by its object
            // name, so renaming the zone does not affect the count.
            const BoundAction* complete = find_action(zone->TriggerEnterEvent, "callLevelComplete");
            if (!complete) continue;
            ++finishes;
            EXPECT_TRUE(player_trigger(*zone)) << zone->game_object().path();
            // The argument must be held as a float; another type gives null here and fails the
            // same check as a wait of zero.
            const auto* wait = std::get_if<float>(&complete->argument);
            EXPECT_TRUE(wait && *wait > 0) << "the finish completes the level after a wait";
            EXPECT_NE(find_action(zone->TriggerEnterEvent, "FinishLine"), nullptr) << "and stops the clock";
        }
        // Zones are counted, not bindings, so a second zone that completes the level fails here
        // even if it lies elsewhere under the mode root.
        EXPECT_EQ(finishes, 1) << "one finish zone";
        EXPECT_GE(in_mode<RespawnTrigger>(expert).size(), 2u) << "respawn points along the route";
    }
}

/// Widths of a mode's deck pieces (the finish platform is not a section of the track).
std::vector<float> deck_widths(const GameObject& track) {
    std::vector<float> out;
    // Only direct children with a mesh count as sections; anything nested deeper in a piece is
    // left out.
    for (const auto& piece : track.children())
        if (piece->name != "Finish Platform")
            if (const auto* mesh = piece->get_component<MeshRenderer>()) out.push_back(mesh->width);
    return out;
}

// Expert's deck is at most 70 % as wide as Easy's wherever they run side by side, and it has at least one
// section more.
TEST_P(LevelSceneCheckTest, ExpertIsNarrowerAndLongerThanEasy) {
    const GameObject* easy = h.find("EasyMode/Track");
    const GameObject* expert = h.find("ExpertMode/Track");
    ASSERT_TRUE(easy && expert);
    const std::vector<float> easy_widths = deck_widths(*easy), expert_widths = deck_widths(*expert);
    ASSERT_FALSE(easy_widths.empty());
    ASSERT_FALSE(expert_widths.empty());
    // Comparing Expert's widest piece with Easy's narrowest covers every pairing at once. With an
    // Easy minimum of 10, Expert may reach 7; the 1e-4 absorbs float rounding.
    EXPECT_LE(std::ranges::max(expert_widths), 0.7f * std::ranges::min(easy_widths) + 1e-4f);
    EXPECT_GE(expert_widths.size(), easy_widths.size() + 1) << "sections of the Expert track";
}

TEST_P(LevelSceneCheckTest, FailZonesAndCountdownEndTheLevelWithATextEach) {
    int fail_zones = 0;
    // The whole scene is walked rather than one mode, so a fail zone outside both mode roots is
    // checked too.
    each_object(scene(), [&](const GameObject& g) {
        const auto* zone = g.get_component<CarTrigger>();
        // Objects without a CarTrigger give null here and are skipped, as are triggers bound to
        // something other than failing the level.
        const BoundAction* fail = zone ? find_action(zone->TriggerEnterEvent, "callLevelFail") : nullptr;
        if (!fail) return;
        ++fail_zones;
        EXPECT_TRUE(player_trigger(*zone)) << g.path();
        EXPECT_TRUE(has_text(*fail)) << g.path() << " fails the level without a text";
    });
    EXPECT_GE(fail_zones, 1);

    const auto* countdown = h.find("LevelHUD/InGame/Countdown")->get_component<countDownTimer>();
    ASSERT_NE(countdown, nullptr);
    EXPECT_NE(countdown->timer.get(), nullptr) << "the countdown has no label";
    const BoundAction* times_up = find_action(countdown->Ce, "callLevelFail");
    ASSERT_NE(times_up, nullptr) << "running out of time does not fail the level";
    EXPECT_TRUE(has_text(*times_up));
    EXPECT_GT(countdown->totalTime, 0);
    // The HUD's countdown and the one the screens controller refers to must be the same component,
    // not merely two that are set up alike.
    EXPECT_EQ(screens().countTimer.get(), countdown) << "the screens controller's countdown";
}

TEST_P(LevelSceneCheckTest, StartsOnItsSpawnPointWithEveryCar) {
    auto* spawner = h.find("LevelHUD")->get_component<PlayerCarSpawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_NE(spawner->spawnPoint.get(), nullptr);
    EXPECT_EQ(spawner->vehicles.size(), 8u);
    // The size check alone would accept empty slots, so each entry is also checked for null.
    EXPECT_THAT(spawner->vehicles, ::testing::Each(::testing::Ne(nullptr)));
}

TEST_P(LevelSceneCheckTest, EachModeEndsWithTheCelebrationOfEveryCar) {
    // The spawner's list sets the expected number, so adding a car there calls for a podium car in
    // both modes of each level.
    const size_t cars = h.find("LevelHUD")->get_component<PlayerCarSpawner>()->vehicles.size();
    for (bool expert : {false, true}) {
        SCOPED_TRACE(expert ? "ExpertMode" : "EasyMode");
        const std::vector<EndingShashka*> endings = in_mode<EndingShashka>(expert);
        // This has to be fatal, because the lines below index the first ending.
        ASSERT_EQ(endings.size(), 1u);
        const GameObject& ending = endings[0]->game_object();
        EXPECT_EQ(ending.name, "EndingShashka") << "completion silences it by this name";
        EXPECT_NE(ending.get_component<AudioSource>(), nullptr);
        EXPECT_EQ(endings[0]->cars.size(), cars) << "one podium car per car";
        EXPECT_THAT(endings[0]->cars, ::testing::Each(::testing::Ne(nullptr)));
        // The fireworks may hang anywhere below the mode root, not only on the ending object.
        EXPECT_FALSE(mode_root(expert)->get_components_in_children<FireWorks>().empty());
    }
}

TEST_P(LevelSceneCheckTest, UsesEveryKindOfLevelScripting) {
    std::set<std::string> used;
    each_object(scene(), [&](const GameObject& g) {
        // Names go into a set, so repeated components cost nothing, and components that report no
        // type are skipped.
        for (const auto& c : g.components())
            if (c->type()) used.insert(c->type()->name);
    });
    // One match is enough for a kind: a scene whose only camera component is a Radar still passes
    // that group.
    for (const Kind& kind : kinds())
        EXPECT_TRUE(std::ranges::any_of(kind.types, [&](const std::string& t) { return used.contains(t); }))
            << "no " << kind.name;
}

// Around the track the minimap shows the level's own ground, as the main view does: dark rock in the night
// canyon, sand on the coast, grass only where the ground is grass.
TEST_P(LevelSceneCheckTest, TheMinimapShowsTheLevelsGround) {
    const auto* ground = h.find("Ground")->get_component<MeshRenderer>();
    ASSERT_NE(ground, nullptr);
    for (bool expert : {false, true}) {
        SCOPED_TRACE(expert ? "ExpertMode" : "EasyMode");
        const GameObject* holder =
            h.find(std::string(expert ? "ExpertMode" : "EasyMode") + "/Minimap Rig/Minimap Camera");
        ASSERT_NE(holder, nullptr);
        const auto* map = holder->get_component<Camera>();
        ASSERT_NE(map, nullptr);
        // The colours must be exactly equal, so recolouring a level's ground means changing both
        // minimap cameras' backgrounds with it.
        EXPECT_EQ(map->background, ground->color);
    }
}

/// Relative luminance of an sRGB colour, as contrast ratios are reckoned.
float luminance(const Color& c) {
    // Each channel is made linear before weighting. The three weights add up to 1, so white gives
    // 1 and black gives 0.
    const auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrast(const Color& a, const Color& b) {
    const float la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the argument order does not matter. White on black gives
    // 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The track reads on the minimap over whatever ground the level has: every deck piece has a piece on the map
// that only the minimap camera draws, in a colour of at least the 4.5:1 contrast asked of text.
TEST_P(LevelSceneCheckTest, TheMinimapTrackStandsOutFromTheGround) {
    for (bool expert : {false, true}) {
        const std::string mode = expert ? "ExpertMode" : "EasyMode";
        SCOPED_TRACE(mode);
        const GameObject* holder = h.find(mode + "/Minimap Rig/Minimap Camera");
        ASSERT_NE(holder, nullptr);
        const auto& map = *holder->get_component<Camera>();
        const GameObject* track = h.find(mode + "/Minimap Rig/Minimap Track");
        ASSERT_NE(track, nullptr);
        const auto pieces = track->get_components_in_children<MeshRenderer>();
        const auto decks = h.find(mode + "/Track")->get_components_in_children<MeshRenderer>();
        // Other meshes under the track, such as supports or platforms of another shape, have no
        // counterpart on the map and are left out of the expected count.
        const auto is_deck = [](const MeshRenderer* r) { return r->shape == "track" || r->shape == "curve"; };
        EXPECT_EQ(pieces.size(), static_cast<size_t>(std::count_if(decks.begin(), decks.end(), is_deck)));
        const auto& main_view = *h.find("Main Camera")->get_component<Camera>();
        for (const MeshRenderer* piece : pieces) {
            // A layer number becomes one bit of the culling mask: layer 8 gives 256. The bit must
            // be set for the minimap camera and clear for the main camera.
            const std::uint32_t bit = 1u << piece->game_object().layer;
            EXPECT_NE(map.culling_mask() & bit, 0u) << piece->game_object().path();
            EXPECT_EQ(main_view.culling_mask() & bit, 0u)
                << "the main view draws " << piece->game_object().path();
            EXPECT_GE(contrast(piece->color, map.background), 4.5f) << piece->game_object().path();
        }
    }
}

TEST_P(LevelSceneCheckTest, HasNoEmptyText) {
    // Faults are collected rather than asserted one by one, so a single run lists all of them with
    // their object paths.
    Faults faults;
    for (bool expert : {false, true})
        for (const Text* text : in_mode<Text>(expert))
            if (text->text.empty()) faults.push_back(text->game_object().path() + " shows no text");
    // Writing a field needs a way to express object references; here each becomes the object's
    // path, or an empty string for null.
    WriteContext ctx{[](const GameObject* g) { return nlohmann::json(g ? g->path() : ""); }};
    // Unlike the label check above, which looks only below the mode roots, this scans the fields
    // of every typed component in the scene, HUD included.
    each_object(scene(), [&](const GameObject& g) {
        for (const auto& c : g.components())
            if (c->type())
                for (const FieldInfo& field : c->type()->fields)
                    find_empty_texts(field.write(*c, ctx),
                                     g.path() + ": " + c->type()->name + "." + field.name, faults);
    });
    EXPECT_THAT(faults, ::testing::IsEmpty());
}

// Range leaves out its end value, so this runs levels 1 to 10.
INSTANTIATE_TEST_SUITE_P(Levels, LevelSceneCheckTest, ::testing::Range(1, 11),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace skyramp::testing
