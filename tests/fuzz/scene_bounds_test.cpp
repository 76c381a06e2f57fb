// The bounds of a scene file: how deep, how many objects with prefab copies, how deep prefabs nest, numbers
// that fit their field, shape sizes, the size of the file. Each refusal is one line naming the file and the
// JSON path; nothing half built is left.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/view/particle_system.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

/// An object `levels` deep: {"children": [{"children": [...]}]}.
std::string nested(int levels) {
    // Leaf sits inside the wrappers, so the tree is levels + 1 objects deep: nested(63) gives 64
    // and nested(64) gives 65.
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += R"({"name": "L", "children": [)";
        close += "]}";
    }
    return R"({"objects": [)" + open + R"({"name": "Leaf"})" + close + "]}";
}

/// "/objects/0" then "/children/0" for each level below the root.
std::string nested_path(int levels) {
    // The root is level one, so nested_path(64) names the 65th object, the first one past the
    // limit.
    std::string path = "/objects/0";
    for (int i = 0; i < levels; ++i) path += "/children/0";
    return path;
}

using Files = std::vector<std::pair<std::string, std::string>>;

/// Prefabs p0..p(n-1), each holding `copies` of the next; the last holds one plain object.
Files prefab_chain(int n, int copies) {
    // The last prefab is N with its leaves, and each earlier one is N with that many copies of the
    // next. With three copies the sizes run 4, 13, 40 and so on from the last, which makes p0 of a
    // chain of eight 9,841 objects.
    Files files;
    for (int i = 0; i < n; ++i) {
        std::string children;
        for (int c = 0; c < copies; ++c)
            children += (c ? ", " : "") + (i + 1 < n ? R"({"prefab": "p)" + std::to_string(i + 1) + "\"}"
                                                     : std::string(R"({"name": "Leaf"})"));
        // Stored without an extension, though the error lines name the same prefab as
        // prefabs/p0.json.
        files.emplace_back("prefabs/p" + std::to_string(i),
                           R"({"objects": [{"name": "N", "children": [)" + children + "]}]}");
    }
    return files;
}

std::string copies_of(const std::string& prefab, int n) {
    std::string list;
    for (int i = 0; i < n; ++i) list += (i ? ", " : "") + std::string(R"({"prefab": ")") + prefab + "\"}";
    return R"({"objects": [)" + list + "]}";
}

// The value is pasted in as JSON text, so a number such as 1e39 or 4294967297 reaches the reader
// unchanged by any C++ type. A string value would need its own quotes.
std::string probe_field(const std::string& field, const std::string& value) {
    return R"({"objects": [{"id": 1, "components": [{"type": "Probe", "fields": {")" + field +
           "\": " + value + "}}]}]}";
}

std::string mesh(const std::string& fields) {
    return R"({"objects": [{"components": [{"type": "MeshRenderer", "fields": {)" + fields + "}}]}]}";
}

struct BoundCase {
    const char* what;
    std::string scene;
    Files prefabs;
    std::string error;        ///< the one error line; empty when the scene loads
    std::string error_end{};  ///< when set, `error` is how the line starts and this how it ends
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the whole
// struct, which in one case holds a scene of over 16 MiB.
void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << c.what;
}

// EngineTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class SceneBoundsTest : public EngineTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(SceneBoundsTest, RefusedWithFileAndPathOrLoaded) {
    const BoundCase& c = GetParam();
    // Gives the refused load something to leave alone: the checks at the end want this scene still
    // active and its object still shown.
    ASSERT_TRUE(h.load_json("Before", R"({"objects": [{"name": "Keep"}]})"));
    for (const auto& [name, text] : c.prefabs) h.memory_scenes().put(name, text);
    // Taken after the first scene and the prefabs are in place, so only lines logged by loading S
    // are counted.
    const size_t before = h.log().lines.size();
    const bool loaded = h.load_json("S", c.scene);
    std::vector<std::string> errors;
    for (size_t i = before; i < h.log().lines.size(); ++i)
        if (h.log().lines[i].level == LogLevel::error) errors.push_back(h.log().lines[i].text);
    if (c.error.empty()) {
        EXPECT_TRUE(loaded);
        // The streamed message is evaluated only when the check fails, and then errors has a first
        // element.
        EXPECT_TRUE(errors.empty()) << errors.front();
        return;
    }
    EXPECT_FALSE(loaded);
    // Stops the test unless there is exactly one line, which the calls to front below rely on.
    ASSERT_EQ(errors.size(), 1u);
    if (c.error_end.empty()) {
        EXPECT_EQ(errors.front(), c.error);
    } else {
        // Used where the path between the two parts depends on which nested copy crosses the
        // limit. substr stops at the end of a shorter line, so that case fails the comparison
        // without throwing.
        EXPECT_EQ(errors.front().substr(0, c.error.size()), c.error) << errors.front();
        EXPECT_TRUE(errors.front().ends_with(c.error_end)) << errors.front();
    }
    EXPECT_EQ(h.engine().scenes().active_name(), "Before");
    EXPECT_TRUE(h.shown("Keep"));
}

// Several limits are tried from both sides. Six copies of p0 make 59,046 objects and seven make
// 68,887, so the refusal names /objects/6. In the fan-out case p0 to p7 are the eight prefabs
// allowed, and the reference to p8 is refused. The unfinished JSON has 22 bytes and the error
// falls one past them, at 23; 1e395 ends on byte 46, counted from one. The padding alone fills 16
// MiB, so the text around it takes the file over.
INSTANTIATE_TEST_SUITE_P(
    Bounds, SceneBoundsTest,
    ::testing::Values(
        BoundCase{"tree 64 deep", nested(63), {}, ""},
        BoundCase{
            "tree 65 deep", nested(64), {}, "S.json: " + nested_path(64) + ": objects nest deeper than 64"},
        // Deep enough to overflow the stack of a reader that recursed without a bound.
        BoundCase{"tree 30000 deep",
                  nested(30000),
                  {},
                  "S.json: " + nested_path(64) + ": objects nest deeper than 64"},
        // 3^15 copies if nothing counted them as they were made.
        BoundCase{
            "prefab fan-out", R"({"objects": [{"prefab": "p0"}]})", prefab_chain(15, 3),
            "S.json: /objects/0/prefab: prefabs/p0.json: /objects/0/children/0/prefab: prefabs/p1.json: "
            "/objects/0/children/0/prefab: prefabs/p2.json: /objects/0/children/0/prefab: prefabs/p3.json: "
            "/objects/0/children/0/prefab: prefabs/p4.json: /objects/0/children/0/prefab: prefabs/p5.json: "
            "/objects/0/children/0/prefab: prefabs/p6.json: /objects/0/children/0/prefab: prefabs/p7.json: "
            "/objects/0/children/0/prefab: prefabs nest deeper than 8"},
        BoundCase{"prefabs 8 deep", R"({"objects": [{"prefab": "p0"}]})", prefab_chain(8, 1), ""},
        // Six copies of 9,841 objects fit, the seventh does not.
        BoundCase{"objects with copies beyond 65536", copies_of("p0", 7), prefab_chain(8, 3),
                  "S.json: /objects/6/prefab: prefabs/p0.json: ", ": more than 65536 objects"},
        BoundCase{"objects with copies up to 65536", copies_of("p0", 6), prefab_chain(8, 3), ""},
        BoundCase{"prefab in itself",
                  R"({"objects": [{"prefab": "a"}]})",
                  {{"prefabs/a", R"({"objects": [{"children": [{"prefab": "b"}]}]})"},
                   {"prefabs/b", R"({"objects": [{"prefab": "a"}]})"}},
                  "S.json: /objects/0/prefab: prefabs/a.json: /objects/0/children/0/prefab: prefabs/b.json: "
                  "/objects/0/prefab: prefab \"a\" holds itself"},
        BoundCase{"id beyond 32 bits",
                  R"({"objects": [{"id": 1}, {"id": 4294967297}]})",
                  {},
                  "S.json: /objects/1/id: expected an integer of 32 bits"},
        BoundCase{"reference beyond 32 bits",
                  probe_field("other", "4294967297"),
                  {},
                  "S.json: /objects/0/components/0/fields/other: expected an object id"},
        BoundCase{"int field beyond 32 bits",
                  probe_field("count", "2147483648"),
                  {},
                  "S.json: /objects/0/components/0/fields/count: expected an integer of 32 bits"},
        BoundCase{"int field at its limit", probe_field("count", "-2147483648"), {}, ""},
        BoundCase{"float field that overflows",
                  probe_field("number", "1e39"),
                  {},
                  "S.json: /objects/0/components/0/fields/number: expected a finite number"},
        BoundCase{"position that overflows",
                  R"({"objects": [{"transform": {"position": [0, 1e39, 0]}}]})",
                  {},
                  "S.json: /objects/0/transform/position: expected an array of 3 finite numbers"},
        BoundCase{"curve sweep",
                  mesh(R"("shape": "curve", "angle": 1e6)"),
                  {},
                  "S.json: /objects/0/components/0/fields/angle: expected a number from -720.0 to 720.0"},
        BoundCase{
            "curve of two turns", mesh(R"("shape": "curve", "angle": -720, "curveRadius": 5000)"), {}, ""},
        BoundCase{"box beyond its size",
                  mesh(R"("shape": "box", "size": [1, 1e5, 1])"),
                  {},
                  "S.json: /objects/0/components/0/fields/size: expected a number from 0.0 to 10000.0"},
        BoundCase{"file over 16 MiB",
                  R"({"objects": [], "pad": ")" + std::string(16u << 20, ' ') + "\"}",
                  {},
                  "S.json: larger than 16 MiB"},
        BoundCase{
            "text that is not JSON", R"({"objects": [{"name": )", {}, "S.json: not valid JSON at byte 23"},
        BoundCase{"number beyond a double",
                  R"({"objects": [{"transform": {"position": [1e395, 0, 0]}}]})",
                  {},
                  "S.json: not valid JSON at byte 46"},
        BoundCase{"line break in a member name",
                  R"({"objects": [{"na\nme": 1}]})",
                  {},
                  "S.json: /objects/0: unexpected member \"na\\x0ame\""}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name, so "tree 64
        // deep" becomes tree_64_deep. Names must also be unique: two labels that differ only in
        // punctuation would clash.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

class ParticleCapTest : public EngineTest {};

TEST_F(ParticleCapTest, ASystemNeverHoldsMoreThanItsCap) {
    // The rate is far more than the cap lets through, and the long lifetime and duration keep
    // expiry from being what holds the count down.
    ASSERT_TRUE(h.load_json("S", R"({"objects": [{"name": "Fire", "components": [{"type": "ParticleSystem",
        "fields": {"rate": 1e7, "lifetime": 1000, "duration": 1000}}]}]})"));
    auto* fire = h.find("Fire")->get_component<ParticleSystem>();
    size_t most = 0;
    for (int i = 0; i < 120; ++i) {
        h.frame();
        // Keeps the peak over all frames, so an overshoot that is gone by the last frame still
        // counts.
        most = std::max(most, fire->particles().size());
    }
    // Equality checks both ways: a higher peak breaks the cap, and a lower one means the test
    // never reached it.
    EXPECT_EQ(most, ParticleSystem::max_particles);
}

TEST_F(ParticleCapTest, BelowTheCapTheRateHolds) {
    ASSERT_TRUE(h.load_json("S", R"({"objects": [{"name": "Fire", "components": [{"type": "ParticleSystem",
        "fields": {"rate": 600, "lifetime": 10, "duration": 100}}]}]})"));
    h.advance_game(1);
    const auto* fire = h.find("Fire")->get_component<ParticleSystem>();
    // One unit of time at rate 600 gives 600 particles, and none has expired because the lifetime
    // is 10. Anything from 588 to 612 passes.
    EXPECT_NEAR(static_cast<double>(fire->particles().size()), 600, 12);
}

}  // namespace
}  // namespace skyramp::testing
