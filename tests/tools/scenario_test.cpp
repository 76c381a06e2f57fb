// The scenario runner: a script in, JSON lines out, on the headless game.
#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

#include "tests/support/engine_fixture.h"
#include "tools/scenario/scenario_runner.h"

namespace skyramp::testing {
namespace {

/// Loads an interstitial and logs the result on the main loop, as game code must.
class AdProbe : public Component {
public:
    static void describe(Describer<AdProbe>& d) { d.operation("Load", &AdProbe::Load); }
    void Load() {
        Engine* e = &engine();
        ad_sdk::InterstitialAd::load("unit", {}, [e](auto ad, std::optional<ad_sdk::LoadAdError> error) {
            const bool loaded = ad != nullptr;
            e->post([loaded, error] { log::info(loaded ? "loaded" : "failed: " + error->to_string()); });
        });
    }
};

using nlohmann::json;

class ScenarioTest : public EngineTest {
protected:
    ScenarioTest() {
        if (!ComponentRegistry::global().find("AdProbe")) ComponentRegistry::global().add<AdProbe>("AdProbe");
        options.scenes_dir = std::string(SKYRAMP_SOURCE_DIR) + "/tests/data/scenes";
        const char* tmp = std::getenv("SKYRAMP_TEST_TMP");
        data_dir =
            std::filesystem::path(tmp ? tmp : "/tmp") /
            ("scenario-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(data_dir);
    }

    std::vector<json> run(const json& script, int expected_exit = 0) {
        std::ostringstream out;
        ScenarioRunner runner(options, out);
        EXPECT_EQ(runner.run(script), expected_exit) << out.str();
        std::vector<json> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }

    static std::vector<json> with_key(const std::vector<json>& lines, const char* key) {
        std::vector<json> out;
        for (auto& l : lines)
            if (l.contains(key)) out.push_back(l);
        return out;
    }

    HarnessOptions options;
    std::filesystem::path data_dir;
};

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
    EXPECT_EQ(lines.back()["store"], json::parse(R"({"CarOpen": 2, "Coins": 450})"));
}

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
    EXPECT_NEAR(last["game_time"].get<double>(), 1.0, 0.02);
    EXPECT_NEAR(last["real_time"].get<double>(), 3.0, 0.02);
}

TEST_F(ScenarioTest, BadStepsStopTheScriptWithAnErrorLine) {
    struct Case {
        const char* step;
        const char* message;
    };
    const Case cases[] = {
        {R"({"fly": 1})", "scenario: /steps/0: unknown step \"fly\""},
        {R"({"advance": "soon"})", "scenario: /steps/0: expected seconds of game time"},
        {R"({"call": "Logic", "component": "Probe", "operation": "Explode"})",
         "scenario: /steps/0: no operation \"Explode\" in Probe"},
        {R"({"call": "Logic", "component": "Probe", "operation": "SetCount", "argument": {"text": "3"}})",
         "scenario: /steps/0: Probe.SetCount takes an int argument, not a text argument"},
        {R"({"clock": "yesterday"})",
         "scenario: /steps/0: expected an instant like \"2026-12-23T10:00:00Z\""},
    };
    for (const Case& c : cases) {
        const auto lines = run(json{{"scene", "Counter"}, {"steps", json::array({json::parse(c.step)})}}, 2);
        EXPECT_EQ(with_key(lines, "log").back()["log"], c.message) << c.step;
        EXPECT_TRUE(with_key(lines, "store").empty()) << "no final store after a failed script";
    }
}

TEST_F(ScenarioTest, RestartOnTheSameDataFolderKeepsTheStore) {
    options.data_dir = data_dir.string();
    const auto again = run(json::parse(R"({"scene": "Counter", "steps": [
        {"store": {"Coins": 77}}, {"restart": true}, {"dump": "Canvas/Label"}]})"));
    EXPECT_EQ(again.back()["store"]["Coins"], 77);
    EXPECT_EQ(with_key(again, "dump").at(0)["text"], "ready") << "the scene was loaded afresh";
}

TEST_F(ScenarioTest, PointerStepsPressTheButtonOnScreen) {
    const auto lines = run(json::parse(R"({"scene": "Counter", "steps": [
        {"device": {"screen": [1600, 900]}},
        {"pointer": "press", "at": [800, 450]},
        {"pointer": "release", "at": [800, 450]},
        {"fields": "Logic"}]})"));
    EXPECT_EQ(with_key(lines, "fields").at(0)["components"]["Probe"]["text"], "clicked");
}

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

TEST_F(ScenarioTest, UnknownAdSettingIsRefused) {
    const auto lines = run(json::parse(R"({"scene": "Counter", "steps": [{"ads": {"rewarded": {"fil": 1}}}]})"), 2);
    EXPECT_EQ(with_key(lines, "log").back()["log"],
              "scenario: /steps/0: rewarded/fil: not a setting of an ad format, or the wrong kind of value");
}

TEST(ParseInstant, ReadsUtcAndOffsets) {
    const auto utc = parse_instant("2026-12-23T10:00:00Z");
    const auto east = parse_instant("2026-12-23T12:00:00+02:00");
    ASSERT_TRUE(utc && east);
    EXPECT_EQ(*utc, *east);
    EXPECT_FALSE(parse_instant("2026-12-23 10:00"));
}

}  // namespace
}  // namespace skyramp::testing
