/*
 * Checks that events reach attached sinks while their handles live, that the file sink appends one
 * JSON line per event, and that a file that cannot be opened costs one log line without holding up
 * other sinks. A handle detaches its sink when destroyed, so the block scopes in the tests decide
 * which events arrive.
 */
#include "platform/store/analytics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/store/log.h"

namespace skyramp::analytics {
namespace {

// [Analytics] both services reach every attached sink, and the file holds one JSON object per line.
TEST(Analytics, EventsReachTheAttachedSinksUntilTheyDetach) {
    auto capture = std::make_shared<CaptureSink>();
    {
        auto handle = attach(capture);
        custom_event("Level:3Started");
        event("LevelProgression", "Completed", "Level3");
    }
    // The handle ended with the block above, so this event must be missing from the two counted
    // below.
    custom_event("after detach");
    ASSERT_EQ(capture->events.size(), 2u);
    EXPECT_EQ(capture->events[0], (Event{"Level:3Started", std::nullopt, std::nullopt}));
    EXPECT_EQ(capture->events[1], (Event{"LevelProgression", "Completed", "Level3"}));
}

TEST(Analytics, FileSinkAppendsOneJsonObjectPerLine) {
    const char* tmp = std::getenv("SKYRAMP_TEST_TMP");
    const std::filesystem::path folder = tmp ? tmp : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "analytics_file_sink.jsonl").string();
    // The sink appends, so lines left by an earlier run would break the exact comparison below.
    std::filesystem::remove(path);
    {
        auto handle = attach(std::make_shared<FileSink>(path));
        custom_event("MainMenu Exit");
        event("LevelProgression", "Restart", "Level\"7\"");
    }
    {
        // A second sink on the same path must keep the two lines already there; truncating on open
        // would leave this event alone in the file.
        auto handle = attach(std::make_shared<FileSink>(path));
        custom_event("Level:8Started");
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"event":"MainMenu Exit"})",
                         R"({"event":"LevelProgression","parameter":"Restart","value":"Level\"7\""})",
                         R"({"event":"Level:8Started"})",
                     }));
}

TEST(Analytics, UnwritableFileIsOneErrorLineAndEventsGoOn) {
    auto lines = std::make_shared<CaptureSink>();
    auto log_lines = std::make_shared<skyramp::CaptureSink>();
    // The log sink is attached before the file sink is built, so the error is caught whether it
    // comes at construction or at the first event.
    auto log_handle = log::attach(log_lines);
    auto file = attach(std::make_shared<FileSink>("/nonexistent-folder/analytics.jsonl"));
    auto capture = attach(lines);
    custom_event("Level:1Started");
    EXPECT_EQ(log_lines->count(
                  "analytics: cannot open /nonexistent-folder/analytics.jsonl; events are not written"),
              1u);
    EXPECT_EQ(lines->events.size(), 1u) << "the other sinks still get the event";
}

}  // namespace
}  // namespace skyramp::analytics
