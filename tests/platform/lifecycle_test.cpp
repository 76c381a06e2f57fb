// Lifecycle order of the engine: awake/enable/start/update, hide/show, destroy, kept objects.
#include <gmock/gmock.h>

#include "platform/core/reflection.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

using ::testing::ElementsAre;

// Adds labelled probes to the engine fixture. The tests drive objects and frames through h, then
// compare the journal, in which probes note their hooks as "label.hook".
class LifecycleTest : public EngineTest {
protected:
    // The label and the flag are set before attach(), because attaching to a shown object can wake
    // the probe and its entries carry the label. The object owns the probe afterwards, so the
    // reference is good only as long as the object lives.
    Probe& probe(GameObject& g, std::string label, bool record_updates = false) {
        auto p = std::make_unique<Probe>();
        p->label = std::move(label);
        p->record_updates = record_updates;
        return static_cast<Probe&>(g.attach(std::move(p)));
    }
};

TEST_F(LifecycleTest, ShowWalksParentsFirstAndStartComesBeforeFirstUpdate) {
    GameObject& root = h.engine().scenes().active().create("Root");
    root.set_active(false);
    auto child = std::make_unique<GameObject>("Child");
    probe(*child, "child");
    root.add_child(std::move(child));
    // Attached after the child's probe, yet expected to wake before it: the order follows the
    // tree, not the time of attaching.
    probe(root, "root");
    EXPECT_TRUE(journal().empty()) << "nothing wakes while hidden";

    root.set_active(true);
    EXPECT_THAT(journal(), ElementsAre("root.awake", "root.enable", "child.awake", "child.enable"))
        << "components of an object first, in order, then its children";
    journal().clear();

    // Only the root's probe records per-frame hooks, so the child adds just its start. No fixed
    // entry is expected in this first frame; the tests that journal a second frame do expect one,
    // between start and update.
    root.get_component<Probe>()->record_updates = true;
    h.frame();
    EXPECT_THAT(journal(), ElementsAre("root.start", "child.start", "root.update", "root.late"));
}

TEST_F(LifecycleTest, HideAndShowAgainWakeOnceAndEnableEachTime) {
    GameObject& g = h.engine().scenes().active().create("G");
    probe(g, "p");
    h.frame();
    // The three switches run with no frame between them, so the entries they leave show that
    // hiding and showing act at once.
    g.set_active(false);
    g.set_active(true);
    g.set_active(false);
    EXPECT_THAT(journal(),
                ElementsAre("p.awake", "p.enable", "p.start", "p.disable", "p.enable", "p.disable"));
}

TEST_F(LifecycleTest, HiddenParentHidesChildrenWhateverTheirOwnFlag) {
    GameObject& root = h.engine().scenes().active().create("Root");
    GameObject& child = root.add_child(std::make_unique<GameObject>("Child"));
    Probe& p = probe(child, "c");
    p.record_updates = true;
    h.frame();
    root.set_active(false);
    // Hiding the parent adds entries of its own; clearing them here means that anything found
    // later came from the three frames.
    journal().clear();
    h.frames(3);
    EXPECT_TRUE(child.active_self());
    EXPECT_FALSE(child.shown());
    EXPECT_TRUE(journal().empty()) << "no updates while a parent is hidden";
}

TEST_F(LifecycleTest, DisabledComponentWakesButGetsNoUpdatesUntilEnabled) {
    GameObject& g = h.engine().scenes().active().create("G");
    g.set_active(false);
    Probe& p = probe(g, "p");
    // Switched off while the object is still hidden, so the probe is already disabled when it
    // wakes. Waking depends on the object being shown; enable, start and the per-frame hooks also
    // wait for the component's own flag.
    p.set_enabled(false);
    p.record_updates = true;
    g.set_active(true);
    h.frame();
    EXPECT_THAT(journal(), ElementsAre("p.awake"));
    p.set_enabled(true);
    h.frame();
    EXPECT_THAT(journal(), ElementsAre("p.awake", "p.enable", "p.start", "p.fixed", "p.update", "p.late"));
}

TEST_F(LifecycleTest, DestroyHidesAtOnceAndFreesAtTheEndOfTheFrame) {
    GameObject& g = h.engine().scenes().active().create("G");
    probe(g, "p");
    // The handle does not keep the object alive. It turns false once the object is freed, which
    // makes the moment of freeing visible to the test.
    Ref<GameObject> handle(&g);
    h.frame();
    // Called between frames, so the object is hidden at once but lives until the end of the next
    // h.frame().
    h.engine().destroy(g);
    EXPECT_THAT(journal().back(), "p.disable");
    EXPECT_TRUE(handle) << "freed only at the end of the frame";
    h.frame();
    EXPECT_FALSE(handle) << "a handle to a destroyed object reads as missing";
    EXPECT_EQ(journal().back(), "p.destroy");
    EXPECT_EQ(h.find("G"), nullptr);
}

TEST_F(LifecycleTest, ComponentShownDuringUpdateStartsBeforeItsFirstUpdate) {
    struct Spawner : Component {
        bool done = false;
        void update() override {
            // Spawns a single probe, or each later frame would attach another and add to the
            // journal.
            if (done) return;
            done = true;
            auto p = std::make_unique<Probe>();
            p->label = "late";
            p->record_updates = true;
            game_object().attach(std::move(p));
        }
    };
    GameObject& g = h.engine().scenes().active().create("G");
    g.add_component<Spawner>();
    h.frame();
    // The probe wakes within the frame that attached it, but its start and its first per-frame
    // hooks wait for the next one.
    EXPECT_THAT(journal(), ElementsAre("late.awake", "late.enable")) << "no per-frame hook before start";
    journal().clear();
    h.frame();
    EXPECT_THAT(journal(), ElementsAre("late.start", "late.fixed", "late.update", "late.late"));
}

/// A kept manager: the first one survives loads, a later duplicate removes itself.
class KeptManager : public Component {
public:
    // Shared by all managers. As a Ref it reads as missing once its object is gone, so a later
    // manager can then take the place.
    static Ref<KeptManager> instance;
    static void describe(Describer<KeptManager>& d) { d.static_field("instance", &KeptManager::instance); }
    void awake() override {
        // A duplicate destroys its whole object and returns early, so it neither replaces the
        // instance nor gets kept across loads.
        if (instance && instance.get() != this) {
            engine().destroy(game_object());
            return;
        }
        instance = this;
        engine().scenes().keep_across_loads(game_object());
    }
};
Ref<KeptManager> KeptManager::instance;

TEST_F(LifecycleTest, KeptObjectSurvivesLoadsAndALaterDuplicateRemovesItself) {
    auto& registry = ComponentRegistry::global();
    // Registered before loading, so that the scene's "type": "KeptManager" can be turned into a
    // component.
    registry.add<KeptManager>();
    const std::string scene = R"({"objects": [{"name": "Ads", "components": [{"type": "KeptManager"}]},
                                              {"name": "Local"}]})";
    ASSERT_TRUE(h.load_json("A", scene));
    KeptManager* first = KeptManager::instance.get();
    ASSERT_NE(first, nullptr);
    // Scene B has the same JSON, so loading it creates a second "Ads" beside the kept one.
    h.memory_scenes().put("B", scene);
    h.engine().scenes().load("B");
    h.frame();
    EXPECT_EQ(h.engine().scenes().active_name(), "B");
    EXPECT_EQ(KeptManager::instance.get(), first);
    // Destroyed objects are freed at the end of a frame, so the managers are counted after one
    // more frame.
    h.frame();
    EXPECT_EQ(h.engine().find_components<KeptManager>().size(), 1u);
    // The single persistent root is the first "Ads"; the duplicate left awake() before it could be
    // added.
    EXPECT_EQ(h.engine().scenes().persistent().roots().size(), 1u);
    EXPECT_NE(h.find("Local"), nullptr) << "the new scene's own objects are there";
}

}  // namespace
}  // namespace skyramp::testing
