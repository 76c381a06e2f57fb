// The world objects of the shipped levels 1 and 2, as the game loads them: a check of their scene data, and
// the minimap and radar at work in a real drive.
#include <gmock/gmock.h>

#include <functional>

#include "platform/physics/car_camera.h"
#include "platform/physics/collider.h"
#include "platform/core/scene.h"
#include "platform/view/particle_system.h"
#include "tests/app/shipped_level.h"
#include "world/camera_shaker.h"
#include "world/fire_collision.h"
#include "world/lasers.h"
#include "world/radar.h"

namespace skyramp::testing {
namespace {

using Faults = std::vector<std::string>;

// Visits depth first, a parent before its children and the roots in scene order. The active flag
// is not consulted, so hidden objects are visited too. The inner walk has a std::function type
// because a lambda cannot call itself through an auto variable; it captures by reference and must
// not outlive this call.
void each_object(const Scene& scene, const std::function<void(const GameObject&)>& visit) {
    std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
        visit(g);
        for (auto& child : g.children()) walk(*child);
    };
    for (auto& root : scene.roots()) walk(*root);
}

// One null entry is enough to make a list count as empty: [true, null] is empty, [true, true] is
// not. Values other than lists count only when they are null, so false, 0 or an empty string pass.
[[nodiscard]] bool empty_reference(const nlohmann::json& j) {
    if (j.is_array()) return j.empty() || std::ranges::any_of(j, [](const auto& e) { return e.is_null(); });
    return j.is_null();
}

// Reads c.type() without a null check, so the caller has to leave out components that have no type
// record.
void check_references(const Component& c, Faults& out) {
    // Objects are written as a plain true instead of an id, because empty_reference only asks
    // whether a value is null.
    WriteContext ctx{[](const GameObject*) { return nlohmann::json(true); }};
    for (const FieldInfo& field : c.type()->fields)
        if (field.need == Need::required && empty_reference(field.write(c, ctx)))
            out.push_back(c.game_object().path() + ": " + c.type()->name + "." + field.name + " is empty");
}

// Covers the object itself and its children at any depth, and stops at the first collider. The
// lookup is by the base type, so a BoxCollider counts.
[[nodiscard]] bool has_collider(const GameObject& g) {
    if (g.get_component<Collider>()) return true;
    return std::ranges::any_of(g.children(), [](const auto& child) { return has_collider(*child); });
}

// Appends and does not stop at the first fault, so one object can report several: the doctored
// "Fire" below reports two.
void check_world_object(const GameObject& g, Faults& out) {
    const std::string at = g.path() + ": ";
    // The walk starts at the object itself and climbs until parent() is null. For "Frame/Beam
    // Holder" with _Laser set to Frame, the first round finds no match and the second does.
    if (const auto* lasers = g.get_component<Lasers>(); lasers && lasers->_Laser)
        for (const GameObject* p = &g; p; p = p->parent())
            if (p == lasers->_Laser.get()) out.push_back(at + "Lasers._Laser is its own object or a parent");
    if (g.get_component<CameraShaker>() && g.get_component<CarCamera>())
        out.push_back(at + "CameraShaker on the follow camera");
    // A radar without a template is passed over here, since both checks below dereference it.
    if (const auto* radar = g.get_component<Radar>(); radar && radar->radarTemplate) {
        if (!radar->radarTemplate->find_child("radarSprite"))
            out.push_back(at + "blip template without radarSprite");
        if (has_collider(*radar->radarTemplate)) out.push_back(at + "blip template with a collider");
    }
    // The box collider has to be on this very object, while the particle system may also sit on a
    // child.
    if (g.get_component<FireCollision>()) {
        if (!g.get_component<BoxCollider>()) out.push_back(at + "FireCollision without box collider");
        if (g.get_components_in_children<ParticleSystem>().empty())
            out.push_back(at + "FireCollision without particle system");
    }
}

/// Every fault of the loaded scene's objects, shown or not (both modes' content).
[[nodiscard]] Faults scene_faults(const Scene& scene) {
    Faults out;
    each_object(scene, [&](const GameObject& g) {
        // Components without a type record are skipped, because check_references dereferences it.
        for (auto& c : g.components())
            if (c->type()) check_references(*c, out);
        check_world_object(g, out);
    });
    return out;
}

class LevelCheckTest : public ShippedLevelTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelCheckTest, ShippedLevelHasNoFaultyWorldObject) {
    // Stops here when loading fails, as the checks below would then judge some other scene; the
    // last log line is printed as the reason.
    ASSERT_TRUE(h.load(std::to_string(GetParam()))) << h.log().lines.back().text;
    const Scene& scene = h.engine().scenes().active();
    EXPECT_THAT(scene_faults(scene), ::testing::IsEmpty());
    size_t radars = 0;
    // Counts hidden objects as well, so the radars of both modes are found whichever mode is
    // shown.
    each_object(scene, [&](const GameObject& g) { radars += g.get_component<Radar>() ? 1 : 0; });
    EXPECT_EQ(radars, 2u) << "one minimap radar in each mode";
}

// The end of Range is exclusive, so the parameter runs from 1 to 10 and the cases are named Level1
// to Level10. The number is also the scene name passed to load.
INSTANTIATE_TEST_SUITE_P(World, LevelCheckTest, ::testing::Range(1, 11),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// The check itself finds each kind of fault, in a scene made to have them.
TEST_F(ShippedLevelTest, LevelCheckFindsEachFaultOfADoctoredScene) {
    // Reference fields hold the ids given in this scene: Gate's _Laser is Gate itself, Beam
    // Holder's is its parent Frame. Template 3 has a collider and no radarSprite, which makes two
    // faults on one radar.
    const char* scene = R"({"objects": [
      {"id": 1, "name": "Gate", "components": [{"type": "Lasers", "fields": {"_Laser": 1}}]},
      {"id": 2, "name": "Frame", "children": [
        {"name": "Beam Holder", "components": [{"type": "Lasers", "fields": {"_Laser": 2}}]}]},
      {"name": "Follow", "components": [{"type": "Camera"}, {"type": "CarCamera"}, {"type": "CameraShaker"}]},
      {"id": 3, "name": "Bad Blip", "active": false, "components": [{"type": "BoxCollider"}]},
      {"id": 4, "name": "Pivot"},
      {"name": "Radar", "components": [{"type": "Radar", "fields": {"radarTemplate": 3, "helpPivot": 4}}]},
      {"name": "Fire", "components": [{"type": "FireCollision"}]},
      {"name": "Sign", "components": [{"type": "LookAtCamera"}]}
    ]})";
    ASSERT_TRUE(h.load_json("doctored", scene));
    // The match is exact apart from order: a ninth fault fails the test just as a missing one
    // does, so the check is also shown not to report the other objects.
    EXPECT_THAT(scene_faults(h.engine().scenes().active()),
                ::testing::UnorderedElementsAre(
                    "Gate: Lasers._Laser is its own object or a parent",
                    "Frame/Beam Holder: Lasers._Laser is its own object or a parent",
                    "Follow: CameraShaker on the follow camera", "Radar: blip template without radarSprite",
                    "Radar: blip template with a collider", "Fire: FireCollision without box collider",
                    "Fire: FireCollision without particle system", "Sign: LookAtCamera.CameraObj is empty"));
}

// [miniCameraScript] With no target in scene data, the minimap and the radar centre follow the spawned car.
TEST_F(ShippedLevelTest, MinimapFollowsTheSpawnedCarAtItsOwnHeight) {
    ASSERT_NO_FATAL_FAILURE(start_level(1));
    GameObject* camera = h.find("EasyMode/Minimap Rig/Minimap Camera");
    GameObject* centre = h.find("EasyMode/Minimap Rig/Radar Centre");
    ASSERT_TRUE(camera && centre);
    // Read before the drive, so that the later comparison is with the camera's own starting height
    // and not with the car's.
    const float height = camera->transform().position().y;
    drive();
    h.advance_game(3);
    const Vec3 car_at = car_position(), map_at = camera->transform().position();
    // Without this, a car that never left the start could satisfy the position checks below.
    EXPECT_GT(car_at.z, 20) << "the car moved";
    EXPECT_FLOAT_EQ(map_at.x, car_at.x);
    EXPECT_FLOAT_EQ(map_at.z, car_at.z);
    EXPECT_EQ(map_at.y, height);
    EXPECT_FLOAT_EQ(centre->transform().position().z, car_at.z);
}

// [Radar] Level 1's fire, put out from the sprinkler pad, takes itself off the radar; the finish stays.
TEST_F(ShippedLevelTest, PutOutFireLeavesTheRadarOfLevelOne) {
    ASSERT_NO_FATAL_FAILURE(start_level(1));
    auto* radar = h.find("EasyMode/Minimap Rig/Radar Centre")->get_component<Radar>();
    GameObject* fire = h.find("EasyMode/Fire");
    ASSERT_TRUE(radar && fire);
    // Counts entries instead of asking for presence, so the assertion of 1 also rules out a double
    // entry.
    const auto tracks_fire = [&] { return std::ranges::count(radar->trackedObjects, Ref<GameObject>(fire)); };
    ASSERT_EQ(tracks_fire(), 1);
    ASSERT_EQ(radar->radarObjects.size(), 2u);
    drive();
    // Waits at most 1200 steps of 0.05 s, which is 60 s of game time, and ends early once the fire
    // is off the list or the level has failed.
    for (int i = 0; i < 1200 && tracks_fire() == 1 && !GameManager::Level_Failed; ++i) h.advance_game(0.05);
    EXPECT_EQ(tracks_fire(), 0);
    EXPECT_EQ(radar->trackedObjects.size(), 1u) << "the finish is still on the radar";
    EXPECT_EQ(radar->radarObjects.size(), 1u);
    EXPECT_EQ(radar->borderObjects.size(), 1u);
    EXPECT_FALSE(GameManager::Level_Failed) << failure_text();
}

// [Radar] Level 2's zones put the police car on the radar as the car nears it and take it off once passed.
TEST_F(ShippedLevelTest, PoliceCarJoinsAndLeavesTheRadarOfLevelTwo) {
    ASSERT_NO_FATAL_FAILURE(start_level(2));
    auto* radar = h.find("EasyMode/Minimap Rig/Radar Centre")->get_component<Radar>();
    GameObject* police = h.find("EasyMode/Police Car");
    ASSERT_TRUE(radar && police);
    const auto tracks_police = [&] {
        return std::ranges::count(radar->trackedObjects, Ref<GameObject>(police));
    };
    ASSERT_EQ(tracks_police(), 0);
    ASSERT_EQ(radar->radarObjects.size(), radar->trackedObjects.size()) << "the finish has its blips";
    drive();
    // Remembers that the police car was listed at some time. A count of 0 holds both before it
    // joins and after it leaves, so the count alone could not end the loop correctly.
    bool seen = false;
    // At most 600 steps of 0.05 s, or 30 s of game time.
    for (int i = 0; i < 600 && !GameManager::levelFinished && !(seen && tracks_police() == 0); ++i) {
        h.advance_game(0.05);
        seen = seen || tracks_police() == 1;
    }
    EXPECT_TRUE(seen) << "added on the way";
    EXPECT_EQ(tracks_police(), 0) << "removed once passed";
    EXPECT_EQ(radar->radarObjects.size(), radar->trackedObjects.size());
    EXPECT_EQ(radar->borderObjects.size(), radar->trackedObjects.size());
    EXPECT_FALSE(GameManager::Level_Failed) << failure_text();
}

}  // namespace
}  // namespace skyramp::testing
