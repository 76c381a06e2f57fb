// The scenario runner: a script in, JSON lines out, on the headless game.
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "platform/store/analytics.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/render/renderer.h"
#include "platform/store/save_store.h"
#include "platform/view/view_system.h"
#include "tests/support/engine_fixture.h"
#include "tools/scenario/scenario_runner.h"

namespace skyramp::testing {
namespace {

/// Loads an interstitial and logs the result on the main loop, as game code must.
class AdProbe : public Component {
public:
    // The name given here is the one a script's "call" step uses, as in {"call": "Ads",
    // "component": "AdProbe", "operation": "Load"}.
    static void describe(Describer<AdProbe>& d) { d.operation("Load", &AdProbe::Load); }
    void Load() {
        // The callback can run many frames after this call returns, so it captures the engine and
        // not the component. The engine has to outlive any pending load.
        Engine* e = &engine();
        // The error is read only when no ad came back, so the code relies on a null ad being
        // accompanied by an error. A "load_error" of [3, "No fill."] ends up as the log line
        // "failed: Code: 3, Message: No fill.".
        ad_sdk::InterstitialAd::load("unit", {}, [e](auto ad, std::optional<ad_sdk::LoadAdError> error) {
            const bool loaded = ad != nullptr;
            e->post([loaded, error] { log::info(loaded ? "loaded" : "failed: " + error->to_string()); });
        });
    }
};

/// What a game component does that a script must see: links, analytics, axes, random draws, the ads'
/// start, and a pause in the middle of a run.
class ScenarioTool : public Component {
public:
    float pauseAt = -1;  ///< game time at which the update sets the time scale to 0; negative: never

    // These strings are what scripts use in "field" and "operation". Renaming one here breaks the
    // step cases and the scene data that refer to it, even though the C++ still compiles.
    static void describe(Describer<ScenarioTool>& d) {
        d.field("pauseAt", &ScenarioTool::pauseAt)
            .operation("OpenLink", &ScenarioTool::OpenLink)
            .operation("Report", &ScenarioTool::Report)
            .operation("ReadAxis", &ScenarioTool::ReadAxis)
            .operation("Draw", &ScenarioTool::Draw)
            .operation("LightUp", &ScenarioTool::LightUp)
            .operation("Quiet", &ScenarioTool::Quiet)
            .operation("StartAds", &ScenarioTool::StartAds);
    }
    void update() override {
        // The test is "at or after", because frame times need not land exactly on pauseAt. Once
        // that time is reached, each further update sets the scale to 0 again, so a script cannot
        // resume the game for long without changing pauseAt.
        if (pauseAt >= 0 && engine().time().game_time() >= pauseAt) engine().time().set_time_scale(0);
    }
    // The Canvas/Link button of the Gadgets scene calls this with its address, which the
    // OpenedAddress case and the trace test both depend on.
    void OpenLink(std::string url) { engine().device().open_url(url); }
    void Report(std::string level) { analytics::event("LevelStart", "level", level); }
    void ReadAxis(std::string axis) {
        // Dumping the value as JSON gives a short form that still shows it is a float: 1.0, 0.0 or
        // -0.5. std::to_string would give 1.000000, and the step cases compare the whole log text.
        log::info(axis + " " + nlohmann::json(engine().input().axis(axis)).dump());
    }
    // The wide range makes it unlikely that two seeds give the same pair of draws, which the seed
    // test needs when it expects seeds 7 and 8 to differ.
    void Draw() { log::info("draw " + std::to_string(engine().random().index(1'000'000))); }
    // Neither lookup is checked, so this may be called only in a scene that has an object Rig with
    // an Animator. The parameter is only set here; the step case runs one frame before it reads
    // the layer states.
    void LightUp() { engine().find("Rig")->get_component<Animator>()->set_bool("On", true); }
    void Quiet(float db) { engine().audio().mixer().set_float("EngineVol", db); }
    // The log line is posted from the initialization callback, so its real time shows when startup
    // finished and not when the script made the call.
    void StartAds() {
        Engine* e = &engine();
        ad_sdk::initialize(
            [e](const ad_sdk::InitializationStatus&) { e->post([] { log::info("ads ready"); }); });
    }
};

using nlohmann::json;

/// Every member of `expected` is in `actual` with the same value; arrays match element by element.
bool matches(const json& actual, const json& expected) {
    // The comparison works in one direction: members found only in `actual` are ignored at every
    // depth. An expected {"components": {"Probe": {"count": 7}}} therefore matches a line that
    // lists further fields of Probe.
    if (expected.is_object()) {
        if (!actual.is_object()) return false;
        // The key is checked before it is read, because operator[] on a const json object must not
        // be given a missing key.
        for (auto& [key, value] : expected.items())
            if (!actual.contains(key) || !matches(actual[key], value)) return false;
        return true;
    }
    // Lengths are compared first, which keeps the index in range and makes a missing or surplus
    // element a mismatch. Objects inside the array are still compared as subsets.
    if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size()) return false;
        for (size_t i = 0; i < expected.size(); ++i)
            if (!matches(actual[i], expected[i])) return false;
        return true;
    }
    // Times are sums of many frame steps and carry rounding errors, so numbers match within a
    // millionth. An expected 0.5 accepts 0.4999999, and an integer 1 accepts 1.0.
    if (expected.is_number() && actual.is_number())
        return std::abs(actual.get<double>() - expected.get<double>()) < 1e-6;
    // Texts, booleans and nulls must be equal. Values of different kinds also end up here and do
    // not match, such as an expected number against a text.
    return actual == expected;
}

// The constructor prepares the options, run() hands them to a new runner and turns its output into
// one JSON value per line, and with_key() picks out the lines of one kind. Options must be set
// before run(), since the runner is built from them there.
class ScenarioTest : public EngineTest {
protected:
    // Both components are registered before any scene loads, because the test scenes refer to them
    // by name.
    ScenarioTest() {
        ComponentRegistry::global().add<AdProbe>();
        ComponentRegistry::global().add<ScenarioTool>();
        options.scenes_dir = std::string(SKYRAMP_SOURCE_DIR) + "/tests/data/scenes";
        const char* tmp = std::getenv("SKYRAMP_TEST_TMP");
        // The test's name keeps the folders of different tests apart. A parameterized test has a
        // slash in its name, so its folder lies one level deeper. The name is available here
        // because GoogleTest sets the current test before it constructs the fixture.
        data_dir =
            std::filesystem::path(tmp ? tmp : "/tmp") /
            ("scenario-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The folder is removed but not created again, so a test that puts a file in it beforehand
        // has to create it.
        std::filesystem::remove_all(data_dir);
    }

    // Each call builds a new runner and stream, so several scripts in one test do not share
    // output. A script that stops at a bad step is expected to exit with 2.
    std::vector<json> run(const json& script, int expected_exit = 0) {
        std::ostringstream out;
        ScenarioRunner runner(options, out);
        return run(runner, out, script, expected_exit);
    }

    // For tests that set up the runner themselves before the script starts. `out` must be the
    // stream that runner was built with, or there is nothing to parse.
    static std::vector<json> run(ScenarioRunner& runner, std::ostringstream& out, const json& script,
                                 int expected_exit) {
        // This check does not end the test, so the lines are still returned after a wrong exit
        // status and the caller's own checks run too.
        EXPECT_EQ(runner.run(script), expected_exit) << out.str();
        std::vector<json> lines;
        std::istringstream in(out.str());
        // json::parse throws on anything that is not JSON, so a stray line of plain text in the
        // output fails the test.
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }

    // A line's kind is told by a member it has, such as "dump", "fields" or "log". The order of
    // the output is kept, so at(0) is the earliest line and back() the latest.
    static std::vector<json> with_key(const std::vector<json>& lines, const char* key) {
        std::vector<json> out;
        for (auto& l : lines)
            if (l.contains(key)) out.push_back(l);
        return out;
    }

    HarnessOptions options;
    // The constructor only works out this path. It has no effect on the runner until a test copies
    // it into options.data_dir.
    std::filesystem::path data_dir;
};

// The same "fields" step appears twice to show that each prints the state at its own place in the
// script: the first sees the effect of the click, the second the count set by the call.
TEST_F(ScenarioTest, StepsRunInOrderAndPrintDumpsLogLinesAndTheStore) {
    const auto lines = run(json::parse(R"({
        "scene": "Counter", "store": {"Coins": 500, "CarOpen": 2},
        "steps": [
          {"dump": "Canvas/Label"},
          {"click": "Canvas/Go"},
          {"fields": "Logic"},
          {"advance": 1.5},
          {"call": "Logic", "component": "Probe", "operation": "SetCount", "argument": {"int": 3}},
          {"fields": "Logic"},
          {"store": {"Coins": 450}},
          {"count": "Probe"},
          {"statics": "Probe"}
        ]})"));
    const auto dumps = with_key(lines, "dump");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["text"], "ready");
    EXPECT_EQ(dumps[0]["shown"], true);
    const auto fields = with_key(lines, "fields");
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]["components"]["Probe"]["text"], "clicked");
    EXPECT_EQ(fields[1]["components"]["Probe"]["count"], 3);
    EXPECT_EQ(with_key(lines, "count").at(0)["objects"], 1);
    EXPECT_EQ(with_key(lines, "statics").at(0)["values"]["staticCounter"], 0);
    // The last line is the store as the script left it, printed without a step asking for it. The
    // "store" step changes only the keys it names, so Coins goes from 500 to 450 and CarOpen stays
    // 2. This is a full comparison, so an extra key would fail it.
    EXPECT_EQ(lines.back()["store"], json::parse(R"({"CarOpen": 2, "Coins": 450})"));
}

// The first advance moves both clocks by 1 s. At time scale 0 only real time moves, by 2 s more,
// so the last line is written at game time 1 and real time 3. The last call fails on purpose, to
// give a log line at a known moment; steps count from 0, so the fifth is /steps/4.
TEST_F(ScenarioTest, LogLinesCarryTheGameAndRealTimeTheyWereWrittenAt) {
    const auto lines = run(json::parse(R"({"scene": "Counter", "steps": [
        {"advance": 1.0},
        {"time_scale": 0},
        {"advance_real": 2.0},
        {"call": "Logic", "component": "Probe", "operation": "Ping"},
        {"call": "Nowhere", "component": "Probe", "operation": "Ping"}]})"),
                           2);
    const auto logs = with_key(lines, "log");
    ASSERT_FALSE(logs.empty());
    const json& last = logs.back();
    EXPECT_EQ(last["error"], true);
    EXPECT_EQ(last["log"], "scenario: /steps/4: no object at Nowhere");
    // The tolerance is a little more than one frame of 1/60 s, about 0.0167.
    EXPECT_NEAR(last["game_time"].get<double>(), 1.0, 0.02);
    EXPECT_NEAR(last["real_time"].get<double>(), 3.0, 0.02);
}

TEST_F(ScenarioTest, BadStepsStopTheScriptWithAnErrorLine) {
    struct Case {
        const char* step;
        const char* message;
    };
    // Several numbers are picked to look valid if cut to 32 bits: 4294967297 is 2^32 + 1 and would
    // become 1, and 4294968896 is 2^32 + 1600 and would become a screen width of 1600. The frame
    // limit 5184000 is 86400 s at 60 frames per second. Of the clock texts, 2026-99-99 has the
    // right shape but no such date exists, while the years 9999 and 0001 are real dates that are
    // refused as well.
    const Case cases[] = {
        {R"({"fly": 1})", "scenario: /steps/0: unknown step \"fly\""},
        {R"({"advance": "soon"})", "scenario: /steps/0: expected seconds of game time, 0 to 86400"},
        // Times, counts and stored integers are bounded, so a typo can neither hang the run nor wrap.
        {R"({"advance": 1e12})", "scenario: /steps/0: expected seconds of game time, 0 to 86400"},
        {R"({"advance": -1})", "scenario: /steps/0: expected seconds of game time, 0 to 86400"},
        {R"({"advance_real": 1e300})", "scenario: /steps/0: expected seconds of real time, 0 to 86400"},
        {R"({"hold": "W", "seconds": 1e12})",
         "scenario: /steps/0: seconds: expected real seconds, 0 to 86400"},
        {R"({"frames": 4294967297})", "scenario: /steps/0: expected a frame count, 0 to 5184000"},
        {R"({"frame_step": 1e9})", "scenario: /steps/0: expected seconds per frame, above 0 and at most 1"},
        {R"({"time_scale": -1})", "scenario: /steps/0: expected a time scale, 0 to 100"},
        {R"({"store": {"Coins": 4294967297}})",
         "scenario: /steps/0: \"Coins\": the integer does not fit 32 bits"},
        {R"({"store": {"Coins": 1.5}})", "scenario: /steps/0: \"Coins\": expected an integer or a text"},
        {R"({"device": {"screen": [4294968896, 900]}})",
         "scenario: /steps/0: screen: expected [width, height], 1 to 65536 each"},
        {R"({"ads": {"fault": "broken"}})",
         "scenario: /steps/0: fault: expected normal, failing, no-init, late, twice or out-of-order"},
        {R"({"call": "Logic", "component": "Probe", "operation": "Explode"})",
         "scenario: /steps/0: no operation \"Explode\" in Probe"},
        {R"({"call": "Logic", "component": "Probe", "operation": "SetCount", "argument": {"text": "3"}})",
         "scenario: /steps/0: Probe.SetCount takes an int argument, not a text argument"},
        {R"({"clock": "yesterday"})",
         "scenario: /steps/0: expected an instant like \"2026-12-23T10:00:00Z\""},
        {R"({"clock": "2026-99-99T99:99:99Z"})",
         "scenario: /steps/0: expected an instant like \"2026-12-23T10:00:00Z\""},
        {R"({"clock": "9999-12-31T00:00:00Z"})",
         "scenario: /steps/0: expected an instant like \"2026-12-23T10:00:00Z\""},
        {R"({"clock": "0001-01-01T00:00:00Z"})",
         "scenario: /steps/0: expected an instant like \"2026-12-23T10:00:00Z\""},
        {R"({"set": "Logic", "component": "Probe", "field": "count", "value": "many"})",
         "scenario: /steps/0: expected an integer"},
        {R"({"set": "Logic", "component": "Probe", "field": "height", "value": 1})",
         "scenario: /steps/0: no field \"height\" in Probe"},
        {R"({"set_static": "Probe", "field": "nothing", "value": 1})",
         "scenario: /steps/0: no static \"nothing\" in Probe"},
        {R"({"mixer": "LoudVol"})", "scenario: /steps/0: no mixer volume \"LoudVol\""},
        {R"({"animator": "Logic"})", "scenario: /steps/0: no Animator on Logic"},
        {R"({"hold_axis": "Vertical"})",
         "scenario: /steps/0: expected {\"hold_axis\": name, \"value\": -1..1}"},
        {R"({"destroy": "Nowhere"})", "scenario: /steps/0: no object at Nowhere"},
        {R"({"drawn": true})", "scenario: /steps/0: the drawing list needs a window (--window)"},
        {R"({"trace": "on"})", "scenario: /steps/0: expected true or false"},
    };
    for (const Case& c : cases) {
        // Each case is a script of its own with a single step, so the messages all name /steps/0
        // and one failure cannot hide the next.
        const auto lines = run(json{{"scene", "Counter"}, {"steps", json::array({json::parse(c.step)})}}, 2);
        // Only the last log line is compared, because the scene may log before the step is
        // refused.
        EXPECT_EQ(with_key(lines, "log").back()["log"], c.message) << c.step;
        EXPECT_TRUE(with_key(lines, "store").empty()) << "no final store after a failed script";
    }
}

// The store needs a folder on disk here, as the restart has to find again what was written before
// it. The final store line comes from the game after the restart.
TEST_F(ScenarioTest, RestartOnTheSameDataFolderKeepsTheStore) {
    options.data_dir = data_dir.string();
    const auto again = run(json::parse(R"({"scene": "Counter", "steps": [
        {"store": {"Coins": 77}}, {"restart": true}, {"dump": "Canvas/Label"}]})"));
    EXPECT_EQ(again.back()["store"]["Coins"], 77);
    EXPECT_EQ(with_key(again, "dump").at(0)["text"], "ready") << "the scene was loaded afresh";
}

// A store written outside the game may hold keys and texts that are not UTF-8: they come out escaped and
// every output line stays JSON.
TEST_F(ScenarioTest, StoredTextsThatAreNotUtf8ComeOutEscaped) {
    options.data_dir = data_dir.string();
    // The constructor removed this folder, and SQLite creates a missing database file but not a
    // missing directory.
    std::filesystem::create_directories(data_dir);
    {
        // The enclosing block releases the store before the runner opens the same save.db.
        const auto store = open_sqlite_store((data_dir / "save.db").string());
        // 0xC3 starts a two-byte character and nothing follows it. Below, 0xFF never occurs in
        // UTF-8, and 0xE2 0x82 are the first two bytes of a three-byte character.
        store->set_text("totalCar", "0\xC3");
        store->set_text("Name\xFF", "\xE2\x82");
    }
    const auto lines = run(json::parse(R"({"scene": "Counter", "steps": [{"dump_store": true}]})"));
    const auto stores = with_key(lines, "store");
    ASSERT_FALSE(stores.empty());
    // The doubled backslash is a literal one: the output holds the four characters \xC3 in place
    // of the byte.
    EXPECT_EQ(stores.back()["store"]["totalCar"], "0\\xC3");
    EXPECT_EQ(stores.back()["store"]["Name\\xFF"], "\\xE2\\x82");
}

// The screen size is set first because the positions are in its pixels. The point (800, 450) is
// the centre of 1600 by 900, and the press and the release share it so that together they count as
// a click.
TEST_F(ScenarioTest, PointerStepsPressTheButtonOnScreen) {
    const auto lines = run(json::parse(R"({"scene": "Counter", "steps": [
        {"device": {"screen": [1600, 900]}},
        {"pointer": "press", "at": [800, 450]},
        {"pointer": "release", "at": [800, 450]},
        {"fields": "Logic"}]})"));
    EXPECT_EQ(with_key(lines, "fields").at(0)["components"]["Probe"]["text"], "clicked");
}

// The first load is asked for at 0 s with a latency of 1 s. The error is configured at 0.9 s,
// while that load is still pending, and the load still succeeds at 1.0 s. The second is asked for
// at 1.1 s and fails; the last advance of 1.1 s leaves room for another full latency.
TEST_F(ScenarioTest, AdStepsConfigureTheSimulatedNetworkPerFormat) {
    const auto lines = run(json::parse(R"({"scene": "Counter", "steps": [
        {"ads": {"interstitial": {"fill": 1, "latency": 1.0}}},
        {"call": "Ads", "component": "AdProbe", "operation": "Load"},
        {"advance_real": 0.9},
        {"ads": {"interstitial": {"load_error": [3, "No fill."]}}},
        {"advance_real": 0.2},
        {"call": "Ads", "component": "AdProbe", "operation": "Load"},
        {"advance_real": 1.1}]})"));
    std::vector<std::pair<std::string, double>> results;
    for (auto& l : with_key(lines, "log")) results.emplace_back(l["log"], l["real_time"]);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].first, "loaded") << "a setting applies to loads asked for after it";
    EXPECT_NEAR(results[0].second, 1.0, 0.05) << "after the configured latency";
    EXPECT_EQ(results[1].first, "failed: Code: 3, Message: No fill.");
}

// The misspelled "fil" has to stop the script. If it were ignored, the script would run on with a
// fill rate its writer did not choose.
TEST_F(ScenarioTest, UnknownAdSettingIsRefused) {
    const auto lines =
        run(json::parse(R"({"scene": "Counter", "steps": [{"ads": {"rewarded": {"fil": 1}}}]})"), 2);
    EXPECT_EQ(with_key(lines, "log").back()["log"],
              "scenario: /steps/0: rewarded/fil: not a setting of an ad format, or the wrong kind of value");
}

/// A script on the Gadgets scene and a line it must print (a subset of that line's members).
struct StepCase {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* steps;
    const char* expected;
    const char* script_extra = "";  ///< members of the script beside scene and steps
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

// Uses WithParamInterface and not TestWithParam, because ScenarioTest already derives from
// testing::Test and a second Test base would be ambiguous.
class ScenarioStepTest : public ScenarioTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ScenarioStepTest, PrintsTheLineThePlayerWouldSee) {
    const StepCase& c = GetParam();
    // The script is joined as text, so script_extra must be empty or end with a comma.
    // AdStartupLatency gives {"scene": "Gadgets", "ads": {"startup_latency": 1.5}, "steps":
    // [...]}.
    const std::string script =
        std::string(R"({"scene": "Gadgets", )") + c.script_extra + R"("steps": )" + c.steps + "}";
    const auto lines = run(json::parse(script));
    const json expected = json::parse(c.expected);
    // One matching line anywhere is enough. Its position and the other lines are not checked, so a
    // case cannot show that something was not printed.
    const bool found =
        std::any_of(lines.begin(), lines.end(), [&](const json& l) { return matches(l, expected); });
    // The whole output goes into the failure message, since a missing line is best explained by
    // the lines that did appear.
    std::string all;
    for (auto& l : lines) all += l.dump() + "\n";
    EXPECT_TRUE(found) << "expected a line with " << expected.dump() << " in\n" << all;
}

// The times follow from 60 frames per second. One real second at scale 0.5 is 60 frames and 0.5 s
// of game time. In ReleasedKeyLetsGo the key is held for 0.5 s, or 30 frames, and one more frame
// gives 31/60 = 0.51667. The running clock goes from 10:00:00.5 by 1.25 s to 10:00:01.750, while a
// clock without "running" stays where it was set; 12:00 at +02:00 is printed as 10:00Z.
// AdvanceStopsWhenAFramePausesGameTime asks for 5 s, but game time stands still from 0.5 s on, so
// the step has to end early.
const StepCase step_cases[] = {
    {"AdvanceStopsWhenAFramePausesGameTime",
     R"([{"set": "Tools", "component": "ScenarioTool", "field": "pauseAt", "value": 0.5}, {"advance": 5}])",
     R"({"advance": 5, "stopped": "game time stopped at time scale 0", "game_time": 0.5, "real_time": 0.5})"},
    {"StoreDumpMidRun", R"([{"store": {"Coins": 5}}, {"dump_store": true}, {"store": {"Coins": 6}}])",
     R"({"store": {"Coins": 5}})"},
    {"TimeScaleAndClocks", R"([{"time_scale": 0.5}, {"advance_real": 1}, {"time": true}])",
     R"({"time": {"scale": 0.5, "game_time": 0.5, "real_time": 1, "frame": 60}})"},
    {"MixerVolume",
     R"([{"call": "Tools", "component": "ScenarioTool", "operation": "Quiet", "argument": {"float": -12}},
                       {"mixer": "EngineVol"}])",
     R"({"mixer": "EngineVol", "db": -12})"},
    {"AnimatorStatePerLayerAndParameters",
     R"([{"call": "Tools", "component": "ScenarioTool", "operation": "LightUp"}, {"frames": 1}, {"animator": "Rig"}])",
     R"({"animator": "Rig", "controller": "Lamp", "layers": [{"name": "Base", "state": "Lit"},
         {"name": "Glow", "state": "Steady"}], "parameters": {"On": true, "Level": 2}})"},
    {"SetComponentField",
     R"([{"set": "Logic", "component": "Probe", "field": "count", "value": 7}, {"fields": "Logic"}])",
     R"({"fields": "Logic", "components": {"Probe": {"count": 7}}})"},
    {"SetStatic", R"([{"set_static": "Probe", "field": "staticCounter", "value": 4}, {"statics": "Probe"}])",
     R"({"statics": "Probe", "values": {"staticCounter": 4}})"},
    {"AnalyticsEventWithTimes",
     R"([{"advance": 0.5}, {"call": "Tools", "component": "ScenarioTool", "operation": "Report", "argument": {"text": "Level_3"}}])",
     R"({"analytics": "LevelStart", "parameter": "level", "value": "Level_3", "game_time": 0.5, "real_time": 0.5})"},
    {"OpenedAddress", R"([{"click": "Canvas/Link"}])", R"({"open_url": "https://example.com/skyramp"})"},
    {"RunningClockMovesWithRealTime",
     R"([{"clock": "2026-12-23T10:00:00.5Z", "running": true}, {"advance_real": 1.25}, {"time": true}])",
     R"({"time": {"clock": "2026-12-23T10:00:01.750Z"}})"},
    {"SetClockStaysPut", R"([{"clock": "2026-12-23T12:00:00+02:00"}, {"advance_real": 1}, {"time": true}])",
     R"({"time": {"clock": "2026-12-23T10:00:00Z"}})"},
    {"AdStartupLatency",
     R"([{"call": "Tools", "component": "ScenarioTool", "operation": "StartAds"}, {"advance_real": 2}])",
     R"({"log": "ads ready", "real_time": 1.5})", R"("ads": {"startup_latency": 1.5}, )"},
    {"HeldKeyDrivesItsAxis",
     R"([{"hold": "W"}, {"frames": 3}, {"call": "Tools", "component": "ScenarioTool", "operation": "ReadAxis", "argument": {"text": "Vertical"}}])",
     R"({"log": "Vertical 1.0"})"},
    {"ReleasedKeyLetsGo",
     R"([{"hold": "Left", "seconds": 0.5}, {"frames": 1}, {"call": "Tools", "component": "ScenarioTool", "operation": "ReadAxis", "argument": {"text": "Horizontal"}}])",
     R"({"log": "Horizontal 0.0", "real_time": 0.5166666666666667})"},
    {"HeldAxis",
     R"([{"hold_axis": "Horizontal", "value": -0.5}, {"frames": 2}, {"call": "Tools", "component": "ScenarioTool", "operation": "ReadAxis", "argument": {"text": "Horizontal"}}])",
     R"({"log": "Horizontal -0.5"})"},
    {"AudioSourceState",
     R"([{"call": "Rig", "component": "AudioSource", "operation": "Play"}, {"frames": 1}, {"audio": "Rig"}])",
     R"({"audio": "Rig", "sources": [{"clip": "coin", "playing": true, "paused": false, "muted": false, "volume": 0.5, "loop": true}]})"},
    {"PausedAudioSource",
     R"([{"call": "Rig", "component": "AudioSource", "operation": "Play"}, {"call": "Rig", "component": "AudioSource", "operation": "Pause"}, {"frames": 1}, {"audio": "Rig"}])",
     R"({"audio": "Rig", "sources": [{"clip": "coin", "playing": false, "paused": true}]})"},
    {"DestroyedObjectIsGone", R"([{"destroy": "Rig"}, {"dump": "Rig"}])",
     R"({"dump": "Rig", "exists": false})"},
    {"FieldsShowLayerScaleAndChildren", R"([{"fields": "Rig"}])",
     R"({"fields": "Rig", "layer": "UI", "scale": [2, 2, 2], "children": ["Bulb", "Base"]})"},
};

// The case name lets one row run alone, for example with the filter
// Steps/ScenarioStepTest.PrintsTheLineThePlayerWouldSee/MixerVolume.
INSTANTIATE_TEST_SUITE_P(Steps, ScenarioStepTest, ::testing::ValuesIn(step_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScenarioTest, TraceListsFiredEventsAndTheRootsOfWhatShowsOrHides) {
    const auto lines = run(json::parse(R"({"scene": "Gadgets", "steps": [
        {"trace": true},
        {"click": "Canvas/Link"},
        {"call": "Rig", "component": "GameObject", "operation": "SetActive", "argument": {"bool": false}},
        {"trace": false},
        {"call": "Rig", "component": "GameObject", "operation": "SetActive", "argument": {"bool": true}}]})"));
    const auto traces = with_key(lines, "trace");
    // Two events and one hidden object make three lines. Showing Rig again adds none, because
    // tracing is off by then.
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_TRUE(matches(traces[0], json::parse(R"({"trace": "event", "actions": [{"target": "Tools",
        "component": "ScenarioTool", "operation": "OpenLink", "argument": "https://example.com/skyramp"}]})")));
    EXPECT_TRUE(matches(traces[1], json::parse(R"({"trace": "event", "actions": [{"target": "Rig",
        "component": "GameObject", "operation": "SetActive", "argument": false}]})")));
    EXPECT_TRUE(matches(traces[2], json::parse(R"({"trace": "hidden", "object": "Rig"})")))
        << "its children follow it and are left out";
    // The hook is not part of the fixture or the runner, so one left set would still be there
    // after this script.
    EXPECT_FALSE(trace_hook) << "off once the script turned it off";
}

TEST_F(ScenarioTest, SeedMakesTheGameDrawTheSameNumbers) {
    // Each call plays a complete script with its own runner, so nothing but the seed connects one
    // pair of draws with another.
    auto draws = [&](int seed) {
        std::vector<std::string> out;
        // nlohmann reads a braced list of pairs that start with a text as an object, which is how
        // this becomes the script. The steps are parsed from text instead.
        const json script = {{"scene", "Gadgets"}, {"seed", seed}, {"steps", json::parse(R"([
            {"call": "Tools", "component": "ScenarioTool", "operation": "Draw"},
            {"call": "Tools", "component": "ScenarioTool", "operation": "Draw"}])")}};
        for (auto& l : with_key(run(script), "log")) out.push_back(l["log"]);
        return out;
    };
    const auto first = draws(7);
    // Checked first, because two empty lists would also compare as equal below.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(draws(7), first);
    EXPECT_NE(draws(8), first);
}

TEST_F(ScenarioTest, DrawnListsTheScreenPassInOrderWithRectangles) {
    // The declaration order matters: locals are destroyed in reverse, so the runner with its
    // engine goes first, then the view that engine refers to, and last the screen the view draws
    // on.
    render::NullRenderer screen({1600, 900});
    std::unique_ptr<ViewSystem> view;
    std::ostringstream out;
    ScenarioRunner runner(options, out);
    // The "drawn" step needs a view, which a plain headless run refuses for lack of a window. The
    // hook adds one to the engine before the script's steps run; the view is owned outside the
    // lambda because it has to last after the hook returns.
    runner.on_new_harness([&](Harness& h) {
        view = std::make_unique<ViewSystem>(screen);
        h.engine().add_system(*view);
    });
    const auto lines =
        run(runner, out, json::parse(R"({"scene": "Counter", "steps": [{"drawn": true}]})"), 0);
    const auto drawn = with_key(lines, "drawn");
    ASSERT_EQ(drawn.size(), 1u);
    // The list must hold exactly these two entries in this order. The rectangle is x, y, width and
    // height, and it is centred: (1600 - 200) / 2 = 700 and (900 - 100) / 2 = 400.
    EXPECT_TRUE(
        matches(drawn[0]["drawn"],
                json::parse(R"([{"kind": "text"}, {"kind": "image", "rect": [700, 400, 200, 100]}])")))
        << drawn[0].dump();
}

TEST_F(ScenarioTest, SceneFromTheCommandLineWinsOverTheScripts) {
    std::ostringstream out;
    ScenarioRunner runner(options, out);
    // Has to come before run(), which loads the scene. The script still names Counter, so finding
    // the one ScenarioTool shows that Gadgets was loaded instead.
    runner.set_start_scene("Gadgets", true);
    const auto lines =
        run(runner, out, json::parse(R"({"scene": "Counter", "steps": [{"count": "ScenarioTool"}]})"), 0);
    EXPECT_EQ(with_key(lines, "count").at(0)["objects"], 1);
}

TEST(ParseInstant, ReadsUtcAndOffsets) {
    const auto utc = parse_instant("2026-12-23T10:00:00Z");
    const auto east = parse_instant("2026-12-23T12:00:00+02:00");
    // Both must hold a value before they are dereferenced. 12:00 at two hours east of UTC is 10:00
    // UTC, so the two are equal.
    ASSERT_TRUE(utc && east);
    EXPECT_EQ(*utc, *east);
    // Refused for a space in place of the T, missing seconds and no zone. The next text has a
    // decimal point with no digits after it.
    EXPECT_FALSE(parse_instant("2026-12-23 10:00"));
    EXPECT_FALSE(parse_instant("2026-12-23T10:00:00.Z"));
    const auto fraction = parse_instant("2026-12-23T10:00:00.25Z");
    ASSERT_TRUE(fraction);
    EXPECT_EQ(*fraction - *utc, std::chrono::milliseconds(250));
    // A fraction is written with three digits, so .25 comes back as .250, and a whole second is
    // written without any.
    EXPECT_EQ(format_instant(*fraction), "2026-12-23T10:00:00.250Z");
    EXPECT_EQ(format_instant(*utc), "2026-12-23T10:00:00Z");
}

}  // namespace
}  // namespace skyramp::testing
