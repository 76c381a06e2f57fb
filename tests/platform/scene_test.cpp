// Scene files: loading at the end of the frame, references, bindings of every argument kind, colour texts,
// prefabs, copies, and the refusal of files that do not match their components.
#include <gmock/gmock.h>

#include "platform/core/reflection.h"
#include "platform/view/mesh_renderer.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

using ::testing::HasSubstr;

class SceneTest : public EngineTest {
protected:
    // Gives null both when no object has that path and when the object has no Probe. Most callers
    // dereference the result at once, so a wrong path there crashes the test instead of failing a
    // check.
    Probe* probe_at(std::string_view path) {
        GameObject* g = h.find(path);
        return g ? g->get_component<Probe>() : nullptr;
    }
};

TEST_F(SceneTest, LoadAskedDuringAFrameHappensAtItsEnd) {
    // This only stores the text of "Next"; the scene is read when the loader asks for it by index.
    h.memory_scenes().put("Next", R"({"objects": [{"name": "N", "components": [{"type": "Probe",
        "fields": {"label": "next"}}]}]})");
    ASSERT_TRUE(h.load_json("First", R"({"objects": [{"name": "F", "components": [{"type": "Probe",
        "fields": {"label": "first"}}]}]})"));
    // The order sets the indices: "First" is 0 and "Next" is 1, the number the loader passes to
    // load().
    h.engine().scenes().set_build_list({"First", "Next"});
    // The loader is destroyed with its scene, so what it saw is kept outside it.
    struct Loader : Component {
        // Reads the active name straight after the request, in the same update, so a load that
        // took effect at once would record "Next".
        void update() override {
            engine().scenes().load(1);
            *seen_after_request = engine().scenes().active_name();
        }
        // Must be set before the first frame, as update() writes through it unchecked.
        std::string* seen_after_request = nullptr;
    };
    std::string seen_after_request;
    h.find("F")->add_component<Loader>().seen_after_request = &seen_after_request;
    // Drops what loading "First" journalled, so the list below holds only what this one frame
    // caused.
    journal().clear();
    h.frame();
    EXPECT_EQ(seen_after_request, "First");
    EXPECT_EQ(h.engine().scenes().active_name(), "Next");
    EXPECT_EQ(h.engine().scenes().active_index(), 1);
    EXPECT_EQ(h.find("F"), nullptr);
    // The old scene is disabled and destroyed before the new one wakes. There is no "next.start",
    // as the new scene arrives at the end of the frame and has not yet had one of its own.
    EXPECT_THAT(journal(), ::testing::ElementsAre("first.start", "first.disable", "first.destroy",
                                                  "next.awake", "next.enable"));
}

TEST_F(SceneTest, BindingsOfEveryArgumentKindLoadAndCallTheirOperations) {
    // The first four bindings pass a bool, an int, a float and an object, the fifth passes
    // nothing, and the last calls an operation of the GameObject itself. "Other" starts hidden, so
    // finding it shown later proves that the last one ran.
    ASSERT_TRUE(h.load_json("S", R"({"objects": [
        {"id": 1, "name": "Target", "components": [{"type": "Probe"}]},
        {"id": 2, "name": "Other", "active": false},
        {"id": 3, "name": "Caller", "components": [{"type": "Probe", "fields": {"onFire": [
            {"target": 1, "component": "Probe", "operation": "SetFlag", "argument": {"bool": true}},
            {"target": 1, "component": "Probe", "operation": "SetCount", "argument": {"int": 7}},
            {"target": 1, "component": "Probe", "operation": "SetNumber", "argument": {"float": 2.5}},
            {"target": 1, "component": "Probe", "operation": "SetOther", "argument": {"object": 2}},
            {"target": 1, "component": "Probe", "operation": "Ping"},
            {"target": 2, "component": "GameObject", "operation": "SetActive", "argument": {"bool": true}}
        ]}}]}]})"))
        << h.log().lines.back().text;
    probe_at("Caller")->Fire();
    Probe* t = probe_at("Target");
    EXPECT_TRUE(t->flag);
    EXPECT_EQ(t->count, 7);
    EXPECT_FLOAT_EQ(t->number, 2.5f);
    EXPECT_EQ(t->other.get(), h.find("Other"));
    EXPECT_TRUE(h.shown("Other"));
    // Ping is the fifth of six actions. The sixth only activates "Other", which has no Probe to
    // journal anything, so Ping's entry stays last.
    EXPECT_EQ(journal().back(), "probe.Ping") << "order of actions kept";
}

TEST_F(SceneTest, MissingTextArgumentStaysDistinctFromAnEmptyText) {
    ASSERT_TRUE(h.load_json("S", R"({"objects": [
        {"id": 1, "name": "T", "components": [{"type": "Probe"}]},
        {"name": "NoArg", "components": [{"type": "Probe", "fields": {"onFire": [
            {"target": 1, "component": "Probe", "operation": "SetText"}]}}]},
        {"name": "Empty", "components": [{"type": "Probe", "fields": {"onFire": [
            {"target": 1, "component": "Probe", "operation": "SetText", "argument": {"text": ""}}]}}]}]})"));
    // Both callers act on the same target, so the order matters: the call without an argument sets
    // text_missing, and the call with an empty text must then clear it.
    probe_at("NoArg")->Fire();
    EXPECT_TRUE(probe_at("T")->text_missing);
    probe_at("Empty")->Fire();
    EXPECT_FALSE(probe_at("T")->text_missing);
    EXPECT_EQ(probe_at("T")->text, "");
}

// One scene file that must be refused, with the exact log line it must give.
struct RefusedCase {
    // Says what is wrong with the file; the suite turns it into the test's name, so it must be
    // unique.
    const char* what;
    // The JSON array that becomes the value of "objects"; the test wraps the rest of the file
    // around it.
    const char* objects;
    // The whole text of the line, compared for equality, so any change of wording in the loader
    // must be made here too.
    const char* expected;
};

// SceneTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class RefusedSceneTest : public SceneTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSceneTest, IsRefusedWithOneLineAndTheEngineStaysInItsScene) {
    // A scene must be running first, so that the end of the test can show it survived the refused
    // load.
    ASSERT_TRUE(h.load_json("Good", R"({"objects": [{"name": "Keep"}]})"));
    const size_t before = h.log().lines.size();
    // The file is stored under the name "2", which is why every expected text begins with "2.json:
    // ".
    h.memory_scenes().put("2", std::string(R"({"objects": )") + GetParam().objects + "}");
    EXPECT_FALSE(h.load("2"));
    // Exactly one new line: a refusal that went on to report follow-up errors would fail here. As
    // an ASSERT it also stops the test before it reads a line that an earlier load left.
    ASSERT_EQ(h.log().lines.size(), before + 1);
    const LogLine& line = h.log().lines.back();
    EXPECT_EQ(line.level, LogLevel::error);
    EXPECT_EQ(line.text, GetParam().expected);
    EXPECT_EQ(h.engine().scenes().active_name(), "Good");
    EXPECT_TRUE(h.shown("Keep"));
}

// The expected texts locate the fault by a path with indices counted from 0: in the first case the
// bad field sits in the fourth object, "D", so the path starts with /objects/3. A fault in a
// binding is reported at the binding's place in the list, such as onFire/0, and not at the member
// inside it.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedSceneTest,
    ::testing::Values(
        RefusedCase{
            "wrong field type",
            R"([{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D", "components": [{"type": "Probe",
                       "fields": {"number": "soon"}}]}])",
            "2.json: /objects/3/components/0/fields/number: expected a number"},
        RefusedCase{"unknown field", R"([{"components": [{"type": "Probe", "fields": {"waitTime": 1}}]}])",
                    "2.json: /objects/0/components/0/fields/waitTime: no field \"waitTime\" in Probe"},
        RefusedCase{"unknown component", R"([{"components": [{"type": "Nope"}]}])",
                    "2.json: /objects/0/components/0/type: unknown component type \"Nope\""},
        RefusedCase{"dangling reference", R"([{"components": [{"type": "Probe", "fields": {"other": 9}}]}])",
                    "2.json: /objects/0/components/0/fields/other: no object with id 9"},
        RefusedCase{"reference to an object without the component",
                    R"([{"id": 1}, {"components": [{"type": "Probe", "fields": {"peer": 1}}]}])",
                    "2.json: /objects/1/components/0/fields/peer: expected an object with a Probe component"},
        RefusedCase{"binding to a missing operation",
                    R"([{"id": 1, "components": [{"type": "Probe", "fields": {"onFire": [
                       {"target": 1, "component": "Probe", "operation": "Explode"}]}}]}])",
                    "2.json: /objects/0/components/0/fields/onFire/0: no operation \"Explode\" in Probe"},
        RefusedCase{
            "binding with the wrong argument kind",
            R"([{"id": 1, "components": [{"type": "Probe", "fields": {"onFire": [
                       {"target": 1, "component": "Probe", "operation": "SetCount", "argument": {"text": "7"}}]}}]}])",
            "2.json: /objects/0/components/0/fields/onFire/0: Probe.SetCount takes an int argument, not a "
            "text argument"},
        RefusedCase{
            "binding to a target without that component",
            R"([{"id": 1}, {"components": [{"type": "Probe", "fields": {"onFire": [
                       {"target": 1, "component": "Probe", "operation": "Ping"}]}}]}])",
            "2.json: /objects/1/components/0/fields/onFire/0: target GameObject has no Probe component"},
        RefusedCase{"duplicate id", R"([{"id": 1}, {"id": 1}])", "2.json: /objects/1/id: duplicate id"},
        RefusedCase{"misspelt member", R"([{"nmae": "A"}])",
                    "2.json: /objects/0: unexpected member \"nmae\""},
        RefusedCase{"bad transform", R"([{"transform": {"position": [1, 2]}}])",
                    "2.json: /objects/0/transform/position: expected an array of 3 numbers"},
        RefusedCase{"unknown prefab", R"([{"prefab": "ghost"}])",
                    "2.json: /objects/0/prefab: scene \"prefabs/ghost\" not found"},
        RefusedCase{"colour text with a sign in it",
                    R"([{"components": [{"type": "MeshRenderer", "fields": {"color": "#+f0000"}}]}])",
                    "2.json: /objects/0/components/0/fields/color: expected a colour"},
        RefusedCase{"colour text with a digit too few",
                    R"([{"components": [{"type": "MeshRenderer", "fields": {"color": "#ff000"}}]}])",
                    "2.json: /objects/0/components/0/fields/color: expected a colour"}),
    [](const auto& info) {
        // GoogleTest accepts only ASCII letters, digits and underscores in these names, so "wrong
        // field type" becomes "wrong_field_type". Two descriptions that differ only in punctuation
        // would end up as the same name, which it rejects.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        // The cast matters in the test above, as isalnum is undefined for a negative char.
        return name;
    });

TEST_F(SceneTest, ColourTextsGiveTheirChannels) {
    // Six digits leave alpha at 1, and a fourth pair gives the alpha. Hex 80 is 128, so that
    // channel is 128 / 255, about 0.502. One text is in capitals and the other in small letters,
    // so both must be read.
    ASSERT_TRUE(h.load_json("Paint", R"({"objects": [
        {"name": "Opaque", "components": [{"type": "MeshRenderer", "fields": {"color": "#FF8000"}}]},
        {"name": "Clear", "components": [{"type": "MeshRenderer", "fields": {"color": "#00ff0080"}}]}]})"));
    EXPECT_EQ(h.find("Opaque")->get_component<MeshRenderer>()->color, (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(h.find("Clear")->get_component<MeshRenderer>()->color, (Color{0, 1, 0, 128 / 255.0f}));
}

TEST_F(SceneTest, TextThatIsNotJsonIsRefused) {
    h.memory_scenes().put("Broken", "{\"objects\": [");
    EXPECT_FALSE(h.load("Broken"));
    // The text is 13 bytes long, so byte 14, counted from 1, is the point just past its end, where
    // the parser still wanted more.
    EXPECT_EQ(h.log().lines.back().text, "Broken.json: not valid JSON at byte 14");
}

TEST_F(SceneTest, PrefabInstancesTakeOverridesAndOuterReferencesReachInside) {
    // The prefab is stored under "prefabs/panel", while the scene below names it just "panel". Its
    // Button refers to id 1, the root of the prefab.
    h.memory_scenes().put("prefabs/panel", R"({"objects": [{"id": 1, "name": "Panel", "children": [
        {"id": 2, "name": "Button", "components": [{"type": "Probe", "fields": {"label": "inner", "peer": 1}}]}],
        "components": [{"type": "Probe", "fields": {"label": "panel"}}]}]})");
    // Two instances of one prefab repeat its inner ids without clashing. "User" reaches inside one
    // of them with the scene's id for the instance, 6, and a path from there to the Button.
    ASSERT_TRUE(h.load_json("S", R"({"objects": [
        {"id": 5, "prefab": "panel", "name": "Left", "transform": {"position": [1, 2, 3]},
         "overrides": [{"path": "Button", "components": [{"type": "Probe", "fields": {"count": 4}}]}]},
        {"id": 6, "prefab": "panel", "name": "Right", "active": false},
        {"name": "User", "components": [{"type": "Probe", "fields": {"other": {"id": 6, "path": "Button"}}}]}]})"));
    Probe* inner = probe_at("Left/Button");
    // Stops the test here if the path is wrong, as the checks below dereference the pointer.
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->count, 4);
    // Compares identity: a peer bound to the Panel in "Right" would have the same label but be
    // another object.
    EXPECT_EQ(inner->peer.get(), probe_at("Left")) << "ids inside a prefab bind within its instance";
    EXPECT_EQ(probe_at("Right/Button")->count, 0) << "overrides touch only their instance";
    EXPECT_EQ(h.find("Left")->transform().local_position, Vec3(1, 2, 3));
    EXPECT_FALSE(h.shown("Right"));
    EXPECT_EQ(probe_at("User")->other.get(), h.find("Right/Button"));
}

// The template refers to "World", which lies outside it, and to its own child "Part" twice, once
// by the field "peer" and once by the binding's target. The copy must keep the first and redirect
// both of the others to its own "Part".
TEST_F(SceneTest, CopyPointsInternalReferencesIntoTheCopyAndKeepsOutsideOnes) {
    ASSERT_TRUE(h.load_json("S", R"({"objects": [
        {"id": 1, "name": "World"},
        {"id": 2, "name": "Template", "active": false, "components": [{"type": "Probe", "fields": {
            "label": "copy", "other": 1, "peer": 3, "onFire": [
                {"target": 3, "component": "Probe", "operation": "SetCount", "argument": {"int": 9}}]}}],
         "children": [{"id": 3, "name": "Part", "components": [{"type": "Probe"}]}]}]})"));
    GameObject* copy = h.engine().instantiate(*h.find("Template"));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->active_self()) << "a copy of a hidden template stays hidden";
    copy->set_active(true);
    Probe* p = copy->get_component<Probe>();
    EXPECT_EQ(p->other.get(), h.find("World"));
    EXPECT_EQ(p->peer.get(), copy->find_child("Part")->get_component<Probe>());
    // Fires the copy's binding: the copy's Part must get the 9 while the template's Part stays at
    // 0, which shows that the target was redirected and not shared.
    p->Fire();
    EXPECT_EQ(copy->find_child("Part")->get_component<Probe>()->count, 9);
    EXPECT_EQ(probe_at("Template/Part")->count, 0);
}

TEST_F(SceneTest, StaticsResetToTheirFirstValue) {
    // The static belongs to the class and outlives any scene, so a value left by one run would
    // reach the next without the reset.
    Probe::static_counter = 41;
    ComponentRegistry::global().reset_statics();
    EXPECT_EQ(Probe::static_counter, 0);
}

TEST_F(SceneTest, MissingTargetAtFireTimeIsAnErrorLineNotACrash) {
    ASSERT_TRUE(h.load_json("S", R"({"objects": [
        {"id": 1, "name": "T", "components": [{"type": "Probe"}]},
        {"name": "C", "components": [{"type": "Probe", "fields": {"onFire": [
            {"target": 1, "component": "Probe", "operation": "Ping"}]}}]}]})"));
    // The target goes only after loading, when the binding has already been accepted; a target
    // absent from the file would be refused at load. The frame that follows lets the destruction
    // finish before the binding fires.
    h.engine().destroy(*h.find("T"));
    h.frame();
    probe_at("C")->Fire();
    EXPECT_THAT(h.log().lines.back().text, HasSubstr("target is missing"));
}

}  // namespace
}  // namespace skyramp::testing
