// The radar, the minimap camera and the minimap's place on the screen.
#include <gmock/gmock.h>

#include "platform/core/layers.h"
#include "platform/render/mesh.h"
#include "platform/view/camera.h"
#include "platform/view/frame_builder.h"
#include "tests/world/world_fixture.h"
#include "world/gui_manager.h"
#include "world/mini_camera_script.h"
#include "world/radar.h"

namespace skyramp::testing {
namespace {

// Where the radar stands. It is off the origin so that a result measured from the origin instead
// of the radar shows up: a rim point 100 to the east must be at x = 110, not 100.
constexpr Vec3 centre{10, 0, 20};

// Sets up a radar with a range of 100, a pivot and a hidden blip template, but nothing to track.
// Tests list their objects first and then call step(), after which the radar has a blip and a
// border blip for each.
class RadarTest : public WorldTest {
protected:
    RadarTest() {
        GameObject& hub = make("Radar Centre", centre);
        radar = &hub.add_component<Radar>();
        radar->switchDistance = 100;
        radar->helpPivot = &make("Pivot", {0, 0, 0}, &hub);
        GameObject& blip = make("Blip", {0, 0, 0});
        make("radarSprite", {0, 0.5f, 0}, &blip);
        // The template stays hidden, which is also how count_blips tells it from the copies.
        blip.set_active(false);
        radar->radarTemplate = &blip;
    }

    // Writes straight into the list, as scene data would, and builds no blips itself. For an
    // object that joins after the first step the tests use AddRadarObject instead.
    GameObject& tracked(const std::string& name, Vec3 at) {
        GameObject& g = make(name, at);
        radar->trackedObjects.emplace_back(&g);
        return g;
    }
    /// Blips alive in the scene, the hidden template left out.
    [[nodiscard]] size_t blips_in_scene() {
        size_t n = 0;
        // Has to search below every root, because the copies are children of the tracked objects.
        for (auto& root : h.engine().scenes().active().roots()) n += count_blips(*root);
        return n;
    }
    [[nodiscard]] static size_t count_blips(const GameObject& g) {
        // Border blips are copies of the same template and count as well, so each tracked object
        // adds two. A copy made from a template without radarSprite is not counted.
        size_t n = g.name == "Blip" && g.active_self() && g.find_child("radarSprite") ? 1 : 0;
        for (auto& child : g.children()) n += count_blips(*child);
        return n;
    }
    [[nodiscard]] static std::string layer_of(const Ref<GameObject>& g) {
        return Layers::global().name(g->layer);
    }
    [[nodiscard]] static std::string sprite_layer(const Ref<GameObject>& g) {
        return Layers::global().name(g->find_child("radarSprite")->layer);
    }
    // Gives plain pointers to compare by identity: equal lists mean the very same blips in the
    // same order, not just as many of them. Pointers kept from before a removal may be compared
    // but not dereferenced.
    [[nodiscard]] static std::vector<GameObject*> raw(const std::vector<Ref<GameObject>>& list) {
        std::vector<GameObject*> out;
        for (auto& r : list) out.push_back(r.get());
        return out;
    }
    /// The lists line up: blip i and border blip i are children of tracked object i.
    void expect_aligned() const {
        // The sizes are asserted first because the loop indexes all three lists with one counter.
        // A failed assertion leaves this helper only, and the calling test goes on.
        ASSERT_EQ(radar->radarObjects.size(), radar->trackedObjects.size());
        ASSERT_EQ(radar->borderObjects.size(), radar->trackedObjects.size());
        for (size_t i = 0; i < radar->trackedObjects.size(); ++i) {
            EXPECT_EQ(radar->radarObjects[i]->parent(), radar->trackedObjects[i].get()) << i;
            EXPECT_EQ(radar->borderObjects[i]->parent(), radar->trackedObjects[i].get()) << i;
        }
    }

    // Not owned: the component belongs to the "Radar Centre" object in the scene.
    Radar* radar = nullptr;
};

struct Range {
    const char* name;
    Vec3 offset;  ///< of the tracked object from the radar's centre
    // Whether the offset is longer than the switch distance of 100; exactly 100 is not beyond.
    bool beyond;
    Vec3 border;  ///< where the border blip stands, from the centre, when it is shown
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const Range& r, std::ostream* os) {
    *os << r.name;
}

class RadarRangeTest : public RadarTest, public ::testing::WithParamInterface<Range> {};

TEST_P(RadarRangeTest, ExactlyOneMarkerIsOnTheRadarLayer) {
    const Range r = GetParam();
    tracked("Target", centre + r.offset);
    step();
    ASSERT_EQ(radar->radarObjects.size(), 1u);
    const Ref<GameObject> blip = radar->radarObjects[0], border = radar->borderObjects[0];
    // The two markers swap layers: in range the real blip is on "Radar" and the border blip on
    // "Invisible", beyond it the other way round.
    EXPECT_EQ(layer_of(blip), r.beyond ? "Invisible" : "Radar");
    EXPECT_EQ(sprite_layer(blip), layer_of(blip)) << "the sprite follows its blip";
    EXPECT_EQ(layer_of(border), r.beyond ? "Radar" : "Invisible");
    EXPECT_EQ(sprite_layer(border), layer_of(border));
    EXPECT_NEAR(glm::distance(blip->transform().position(), centre + r.offset), 0, 1e-4f)
        << "the real blip stays on its object";
    // In range the border blip is on the invisible layer and its place is left open, so those
    // cases give no border value.
    if (r.beyond) {
        const Vec3 at = border->transform().position() - centre;
        EXPECT_NEAR(at.x, r.border.x, 1e-3f);
        EXPECT_NEAR(at.y, r.border.y, 1e-3f);
        EXPECT_NEAR(at.z, r.border.z, 1e-3f);
    }
}

// The rim point is the offset scaled to length 100 with height included: (0, -120, -160) is 200
// long, so it is halved to (0, -60, -80). The inside case is about 36 long.
INSTANTIATE_TEST_SUITE_P(Radar, RadarRangeTest,
                         ::testing::Values(Range{"ExactlyAtTheRange", {100, 0, 0}, false, {}},
                                           Range{"Inside", {30, 4, -20}, false, {}},
                                           Range{"East150", {150, 0, 0}, true, {100, 0, 0}},
                                           Range{"SouthAndBelow", {0, -120, -160}, true, {0, -60, -80}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadarTest, ABorderBlipFollowsItsObjectBetweenStepsAndIsPutBackOnTheRim) {
    GameObject& far = tracked("Far", centre + Vec3(0, 0, 300));
    step();
    const Ref<GameObject> border = radar->borderObjects[0];
    far.transform().set_position(centre + Vec3(-400, 0, 0));
    // After the first step the object is 300 and the border blip 100 along z, so the blip hangs
    // 200 behind its parent. Moved to z offset 0, the object carries it to -200 until the next
    // step corrects it.
    EXPECT_NEAR(border->transform().position().z - centre.z, 100 - 300, 1e-3f) << "a child, it moved along";
    step();
    EXPECT_NEAR(glm::distance(border->transform().position(), centre + Vec3(-100, 0, 0)), 0, 1e-3f);
}

TEST_F(RadarTest, AddingATrackedObjectAgainKeepsTheSameBlips) {
    GameObject& a = tracked("A", {0, 0, 0});
    tracked("B", {5, 0, 0});
    step();
    const auto blips = raw(radar->radarObjects), borders = raw(radar->borderObjects);
    // A is already tracked, so this must neither lengthen the list nor rebuild the blips; the
    // saved pointers would differ after a rebuild.
    radar->AddRadarObject(&a);
    step();
    EXPECT_EQ(radar->trackedObjects.size(), 2u);
    EXPECT_EQ(raw(radar->radarObjects), blips);
    EXPECT_EQ(raw(radar->borderObjects), borders);
    EXPECT_EQ(blips_in_scene(), 4u);
}

TEST_F(RadarTest, AFourthObjectLeavesFourBlipsAndFourBorderBlipsAtTheEndOfTheFrame) {
    for (int i = 0; i < 3; ++i) tracked("T" + std::to_string(i), {i * 5.0f, 0, 0});
    step();
    ASSERT_EQ(blips_in_scene(), 6u);
    radar->AddRadarObject(&make("T3", {0, 0, 500}));
    // The count is taken after a whole frame because replaced blips leave the scene only at its
    // end. Four objects with two blips each make 8.
    h.frame();
    EXPECT_EQ(blips_in_scene(), 8u) << "the replaced blips are gone";
    expect_aligned();
    step();
    // T3 is about 480 from the radar centre, well past the range of 100.
    EXPECT_EQ(layer_of(radar->borderObjects[3]), "Radar") << "the new object, far away, is on the rim";
}

TEST_F(RadarTest, RemovingTheSecondOfThreeKeepsTheFirstAndThirdInOrder) {
    GameObject& a = tracked("A", {0, 0, 0});
    GameObject& b = tracked("B", {5, 0, 0});
    GameObject& c = tracked("C", {9, 0, 0});
    step();
    // Saved before the removal, to show that the surviving blips are the same objects and not new
    // copies.
    auto blips = raw(radar->radarObjects), borders = raw(radar->borderObjects);
    radar->RemoveRadarObject(&b);
    h.frame();
    EXPECT_EQ(raw(radar->trackedObjects), (std::vector<GameObject*>{&a, &c}));
    EXPECT_EQ(raw(radar->radarObjects), (std::vector<GameObject*>{blips[0], blips[2]}));
    EXPECT_EQ(raw(radar->borderObjects), (std::vector<GameObject*>{borders[0], borders[2]}));
    // Both of B's blips were its children under this name, so finding none shows that the pair is
    // gone.
    EXPECT_EQ(b.find_child("Blip"), nullptr) << "its blips were destroyed";
    EXPECT_EQ(blips_in_scene(), 4u);
    radar->RemoveRadarObject(&b);
    EXPECT_EQ(radar->trackedObjects.size(), 2u) << "an object not tracked changes nothing";
}

TEST_F(RadarTest, RemovingWhileTheRadarIsHiddenDoesNothing) {
    GameObject& a = tracked("A", {0, 0, 0});
    step();
    // The removal below acts only while the radar's object is active; here it leaves both the
    // tracked list and the blips as they were.
    radar->game_object().set_active(false);
    radar->RemoveRadarObject(&a);
    EXPECT_EQ(radar->trackedObjects.size(), 1u);
    EXPECT_EQ(radar->radarObjects.size(), 1u);
}

TEST_F(RadarTest, AnObjectDestroyedWithoutRemovalLeavesAtTheNextAdd) {
    GameObject& a = tracked("A", {0, 0, 0});
    GameObject& b = tracked("B", {5, 0, 0});
    GameObject& c = tracked("C", {9, 0, 200});
    step();
    // Destroys the object behind the radar's back. Its blips are children and go with it, while
    // its entries stay in the lists, so the next step has to cope with empty references.
    h.engine().destroy(b);
    step();  // the refresh skips the entries whose blips went with their object
    EXPECT_FALSE(radar->radarObjects[1]);
    GameObject& d = make("D", {0, 0, -50});
    // Adding a new object is what clears the dead entry: B drops out, A and C keep their order and
    // D goes to the end.
    radar->AddRadarObject(&d);
    h.frame();
    EXPECT_EQ(raw(radar->trackedObjects), (std::vector<GameObject*>{&a, &c, &d}));
    expect_aligned();
    EXPECT_EQ(blips_in_scene(), 6u);
    step();
    // C has moved from index 2 to 1. It is about 180 from the radar centre, so its border blip is
    // the one on the radar layer.
    EXPECT_EQ(layer_of(radar->borderObjects[1]), "Radar") << "C, 200 away, after the rebuild";
}

TEST_F(RadarTest, NoTemplateOrNoObjectBuildsNothing) {
    tracked("A", {0, 0, 0});
    radar->radarTemplate = nullptr;
    step();
    radar->AddRadarObject(nullptr);
    // Without a template B is still tracked, but gets no blips. The null before it is not listed,
    // so A and B make the final count of 2.
    radar->AddRadarObject(&make("B", {1, 0, 0}));
    step();
    EXPECT_TRUE(radar->radarObjects.empty());
    EXPECT_TRUE(radar->borderObjects.empty());
    EXPECT_EQ(radar->trackedObjects.size(), 2u);
    EXPECT_EQ(blips_in_scene(), 0u);
}

TEST_F(RadarTest, ABlipTemplateWithoutSpriteStillSwitchesItsOwnLayer) {
    // Has no radarSprite child, so the layer switch must work on the blip alone. sprite_layer
    // would dereference null here and is not used.
    GameObject& plain = make("Plain Blip", {0, 0, 0});
    plain.set_active(false);
    radar->radarTemplate = &plain;
    tracked("Far", centre + Vec3(0, 0, 250));
    step();
    EXPECT_EQ(layer_of(radar->radarObjects[0]), "Invisible");
    EXPECT_EQ(layer_of(radar->borderObjects[0]), "Radar");
}

// [miniCameraScript] It slides above its target at its own height, whichever object that is.
TEST_F(WorldTest, MinimapCameraKeepsItsHeightAboveItsTarget) {
    GameObject& target = make("Target", {3, 1, 4});
    GameObject& cam = make("Minimap Camera", {0, 80, 0});
    cam.transform().set_euler({90, 0, 0});
    cam.add_component<miniCameraScript>().MiniMapTarget = &target;
    h.frame();
    // Changes the target's height from 1 to 12 as well, so a camera that copied y would not stay
    // at 80.
    target.transform().set_position({-40, 12, 250});
    h.frame();
    EXPECT_EQ(cam.transform().position(), Vec3(-40, 80, 250));
    EXPECT_NEAR(cam.transform().euler().x, 90, 1e-3f) << "its rotation is kept";
}

// [GUIManager] The rectangle is in screen fractions from the top left, and the frame draws the camera that
// fills the named texture there, not over the main view.
TEST_F(WorldTest, MinimapIsDrawnIntoItsScreenRectangle) {
    GameObject& main = make("Main Camera", {0, 5, -10});
    main.tag = "MainCamera";
    main.add_component<Camera>();
    GameObject& map = make("Minimap Camera", {7, 90, 3});
    // The texture name is the only link between this camera and the GUI's rectangle, as both use
    // "MiniMap".
    map.add_component<Camera>().targetTexture = "MiniMap";
    auto& material = make("Minimap Material", {0, 0, 0}).add_component<ScreenMaterial>();
    // A fraction of the drawn width: 0.5 of 480 pixels gives the radius of 240 checked below.
    material.cornerRadius = 0.5f;
    auto& gui = make("GUI", {0, 0, 0}).add_component<GUIManager>();
    gui.MiniMapTexture = "MiniMap";
    gui.MiniMapMaterial = &material;
    // On a 1920 by 1080 screen, 0.75 of the width puts the left edge at 1440, and a size of 0.25
    // each way gives 480 by 270.
    gui._Pos = {0.75f, 0};
    gui._Size = {0.25f, 0.25f};
    h.frame();

    render::MeshLibrary meshes;
    const render::RenderFrame frame = build_frame(h.engine(), meshes, {1920, 1080});
    ASSERT_TRUE(frame.minimap.enabled);
    EXPECT_EQ(frame.minimap.screen_position, glm::vec2(1440, 0));
    EXPECT_EQ(frame.minimap.screen_size, glm::vec2(480, 270));
    EXPECT_EQ(frame.minimap.corner_radius, 240) << "half the width: a round map";
    EXPECT_EQ(frame.minimap.camera.position, Vec3(7, 90, 3));
    EXPECT_EQ(frame.camera.position, Vec3(0, 5, -10)) << "the texture camera is not the screen's";

    // No engine frame runs between these changes and the checks, so build_frame has to read the
    // GUI's fields at the time of the call.
    gui.MiniMapTexture = "Elsewhere";
    EXPECT_FALSE(build_frame(h.engine(), meshes, {1920, 1080}).minimap.enabled) << "no camera fills it";
    // The name is restored first, so that the missing material alone can switch the minimap off.
    gui.MiniMapTexture = "MiniMap";
    gui.MiniMapMaterial = nullptr;
    EXPECT_FALSE(build_frame(h.engine(), meshes, {1920, 1080}).minimap.enabled) << "no material, no draw";
}

// [Camera] Blips: the radar layer only for cameras that name it, the invisible layer for none.
TEST(CameraCulling, RadarLayersAreDrawnOnlyWhenNamedAndInvisibleNever) {
    const Layers& layers = Layers::global();
    // A layer's index is its bit position in the culling mask, so index 3 gives 8.
    const auto bit = [&](const char* name) { return 1u << layers.index(name); };
    Camera everything, radar;
    // "Invisible" is named on purpose: the exact comparison of the mask below shows that it is
    // dropped even when asked for.
    radar.culling = {"Radar", "Track", "Invisible"};
    EXPECT_NE(everything.culling_mask() & bit("Track"), 0u);
    EXPECT_EQ(everything.culling_mask() & bit("Radar"), 0u);
    EXPECT_EQ(everything.culling_mask() & bit("Invisible"), 0u);
    EXPECT_EQ(radar.culling_mask(), bit("Radar") | bit("Track"));
}

}  // namespace
}  // namespace skyramp::testing
