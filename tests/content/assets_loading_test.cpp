// The content scene's loader against a transport the test answers: the bar and its percent label during a
// download, the hash stored when the download starts, the closing sequence, the guards that keep one load
// at a time, and the manifest and version-file failures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "content/app_constants.h"
#include "platform/content/package_manifest.h"
#include "tests/content/content_test_support.h"
#include "tools/pack/reproducible_zip.h"

namespace skyramp::testing {
namespace {

// Reads in binary so that archive bytes come through unchanged. A path that can't be opened gives
// an empty string, not an error.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bytes of a file as the content build wrote it, which the tests hand back as the server's
// good answer.
std::string published(const std::string& file) {
    return read_file(built_content_folder() / file);
}

/// A manifest package holding `entries` (name -> bytes).
std::string zip_of(const std::map<std::string, std::string>& entries) {
    // The archive is written to a fresh folder and read back because the writer takes a path. The
    // check is an EXPECT, since an ASSERT can't be used in a function that returns a value.
    ReproducibleZip zip;
    for (const auto& [name, bytes] : entries) zip.add(name, bytes);
    const fs::path file = fresh_folder("zip") / "AssetBundles";
    std::string error;
    EXPECT_TRUE(zip.write(file.string(), error)) << error;
    return read_file(file);
}

// Counts over the whole log, so a caller takes the number before and after the step it watches and
// compares the two.
size_t error_lines(Harness& h) {
    return std::count_if(h.log().lines.begin(), h.log().lines.end(),
                         [](const LogLine& l) { return l.level == LogLevel::error; });
}

class AssetsLoadingTest : public ::testing::Test {
protected:
    // With the scripted transport a transfer stays open until the test calls progress, finish or
    // fail on it, so each stage of a load can be held and looked at.
    ContentRun run{{.scripted_transport = true}};
    ScriptedTransport& transport() { return run.transport(); }

    // Runs frames until the loader has asked for `file` and the transfer is open. It returns false
    // when the limit runs out, so a request that never comes fails the test instead of hanging it.
    bool frame_until_transfer(const std::string& file) {
        return run.run_until([&] { return transport().find(file) != nullptr; }, 600);
    }
    /// Tap, the manifest answered with `manifest`, up to the start of the gameplay download.
    void start_download(const std::string& manifest) {
        // The answers follow the order of the loader's requests: manifest, version file, package.
        // Each wait has to come before its finish, as there is no transfer to answer until the
        // loader has asked. The gameplay transfer is left open for the caller.
        ASSERT_TRUE(run.tap());
        ASSERT_TRUE(frame_until_transfer("AssetBundles"));
        transport().finish("AssetBundles", manifest);
        ASSERT_TRUE(frame_until_transfer("Version.txt"));
        transport().finish("Version.txt", published("Version.txt"));
        ASSERT_TRUE(frame_until_transfer("gameplay"));
    }
    bool run_until_menu() {
        return run.run_until([&] { return run.scene() == "Menu"; }, 600);
    }
};

// The bar follows the download each frame; the label is the bar as a whole percent, halves to even.
TEST_F(AssetsLoadingTest, BarAndPercentFollowTheDownloadAndTheHashIsStoredAsItStarts) {
    // The rest of the test needs a store with no hash in it, since that is what selects the
    // new-version message checked below.
    EXPECT_FALSE(run.host().engine().store().has_key(APPCONSTANTS::AS_BUNDLE_HASH));
    start_download(published("AssetBundles"));
    EXPECT_EQ(run.status(), APPCONSTANTS::DOWNLOADING_GAME_ASSETS_MSG_NEW_AS_BUNDLE)
        << "an absent stored hash takes the new-version path";
    EXPECT_EQ(run.stored_hash(), published_hash(built_content_folder())) << "stored before the download ends";

    // The eighths are exact in binary, so they land on true halves: 0.125 is 12.5 and goes to 12,
    // 0.375 is 37.5 and goes to 38, 0.625 is 62.5 and goes to 62. Rounding halves up would give 13
    // and 63. The pair 0.3749 and 0.375 shows the label changing right at the half.
    const std::pair<double, const char*> steps[] = {{0.125, "12%"}, {0.37, "37%"},  {0.3749, "37%"},
                                                    {0.375, "38%"}, {0.625, "62%"}, {0.875, "88%"}};
    for (auto [progress, label] : steps) {
        transport().progress("gameplay", progress);
        // The bar takes up the transport's progress in the loader's frame, so one frame has to
        // pass before it is read.
        run.host().frame();
        EXPECT_FLOAT_EQ(run.bar(), static_cast<float>(progress));
        EXPECT_EQ(run.percent(), label) << progress;
    }
    transport().finish("gameplay", published("gameplay"));
    ASSERT_TRUE(run_until_menu());
    EXPECT_EQ(AssetsLoadingScript::gameplayPackage->name(), "gameplay");
    EXPECT_EQ(run.host().log().count("scene \"Menu\" loaded from scenes/Menu.json"), 1u);
}

TEST_F(AssetsLoadingTest, ClosingWaitsASecondResetsTheBarAndLoadsTheMenuOneFrameLater) {
    start_download(published("AssetBundles"));
    // Puts the bar at a value other than 0 first, so that the return to 0 awaited below is a
    // change that can be seen.
    transport().progress("gameplay", 0.5);
    run.host().frame();
    ASSERT_EQ(run.percent(), "50%");
    transport().finish("gameplay", published("gameplay"));
    ASSERT_TRUE(run.run_until([&] { return AssetsLoadingScript::gameplayPackage != nullptr; }, 600));
    EXPECT_EQ(run.loader().scene_names().size(), 10u) << "the package's ten level scenes";
    // The time is taken on the frame where the package is first seen, which is where the
    // one-second wait is measured from.
    const double ready = run.host().engine().time().game_time();
    ASSERT_TRUE(run.run_until([&] { return run.bar() == 0; }, 600));
    // The wait can only end on a frame, so the tolerance is a frame and a half at 60 frames a
    // second, 0.025 s.
    EXPECT_NEAR(run.host().engine().time().game_time() - ready, 1.0, 1.5 / 60);
    EXPECT_EQ(run.percent(), "0%");
    // The content scene must still be active on the frame that resets the bar. Together with the
    // single frame below, this pins the menu's load to exactly the next one.
    EXPECT_EQ(run.scene(), "Content");
    run.host().frame();
    EXPECT_EQ(run.scene(), "Menu") << "the menu, build index 0, loads one frame after the bar is reset";
}

// A number of instructions and the amount the closing bar must gain with them every 0.1 s.
struct BarStepCase {
    int instructions;
    float step;
};

class ClosingBarTest : public ::testing::TestWithParam<BarStepCase> {};

// The closing bar steps by 1 / (entries × 20) every 0.1 s; an empty list counts as one entry. The menu
// is kept out of the build list so the content scene stays to be watched.
TEST_P(ClosingBarTest, StepsByTheShareOfTheInstructionsEveryTenthOfASecond) {
    ContentRun run({.scripted_transport = true});
    // Frames of 0.05 s make each 0.1 s step two whole frames and the opening second twenty, so the
    // checks fall on the bar's own steps.
    run.host().set_frame_seconds(0.05);
    run.host().engine().scenes().set_build_list({});
    // Just the number of entries matters to the expected step, so they all hold the same text. A
    // count of 0 leaves the list empty.
    run.loader().Instructions.assign(GetParam().instructions, "TIP");
    // Starts the closing sequence directly, with no tap and no download before it.
    run.loader().StartDisclaimer();
    ASSERT_TRUE(run.host().advance_game(1.0));
    // The bar is still at 0 when the opening second ends. Its first step comes 0.1 s later, which
    // is why the loop below counts from 1.
    EXPECT_EQ(run.bar(), 0);
    for (int step = 1; step <= 6; ++step) {
        ASSERT_TRUE(run.host().advance_game(0.1));
        EXPECT_NEAR(run.bar(), step * GetParam().step, 1e-5) << "step " << step;
        // The expected label is worked out from the bar's actual value, not from the ideal step,
        // so a small float error near a half can't make the two disagree. In the default rounding
        // mode lrint takes halves to even, as the label does.
        EXPECT_EQ(run.percent(), std::to_string(std::lrint(run.bar() * 100)) + "%");
    }
    // Six steps bring the bar to 0.3 at most, yet the menu has already been asked for: its load
    // doesn't wait for the bar to fill.
    EXPECT_TRUE(run.host().log().contains("scene index 0 is not in the build list"));
}

// Five entries give 1 / (5 × 20) = 0.01 and ten give 0.005. The rows for 0 and 1 expect the same
// 0.05, which checks that an empty list counts as one entry and never divides by zero.
INSTANTIATE_TEST_SUITE_P(Instructions, ClosingBarTest,
                         ::testing::Values(BarStepCase{5, 0.01f}, BarStepCase{0, 0.05f},
                                           BarStepCase{1, 0.05f}, BarStepCase{10, 0.005f}));

TEST_F(AssetsLoadingTest, ATapWhileALoadRunsDoesNothing) {
    ASSERT_TRUE(run.tap());
    ASSERT_TRUE(frame_until_transfer("AssetBundles"));
    // Tries three ways in while the manifest transfer is still open: a second tap, the internet
    // panel's handler and the closing sequence. The guard has to hold for each of them.
    ASSERT_TRUE(run.tap());
    run.loader().DisableInternetPanel();
    run.loader().StartDisclaimer();
    run.host().frames(5);
    // The list keeps every address asked for, so a second load would show as another entry even if
    // it had been dropped since.
    EXPECT_EQ(transport().urls(), std::vector<std::string>{APPCONSTANTS::SERVER_URL + "AssetBundles"});
    EXPECT_EQ(run.attempts().size(), 1u);
}

TEST_F(AssetsLoadingTest, ATapWhileClosingDoesNothingAndTheMenuLoadsOnce) {
    start_download(published("AssetBundles"));
    transport().finish("gameplay", published("gameplay"));
    // The package is set but the menu isn't loaded yet, so the tap and the handler below fall
    // inside the closing wait.
    ASSERT_TRUE(run.run_until([&] { return AssetsLoadingScript::gameplayPackage != nullptr; }, 600));
    ASSERT_TRUE(run.tap());
    run.loader().DisableInternetPanel();
    ASSERT_TRUE(run_until_menu());
    // A few more frames give a second menu load, if one had been queued, time to reach the log
    // before the count.
    run.host().frames(3);
    EXPECT_EQ(run.attempts().size(), 1u);
    EXPECT_EQ(run.host().log().count("scene \"Menu\" loaded from scenes/Menu.json"), 1u);
}

// No reachability, no cached package: the message, and a new attempt every 2 s; a tap in the wait takes
// the waiting retry's place rather than adding a load.
TEST_F(AssetsLoadingTest, ATapDuringTheRetryWaitReplacesTheRetry) {
    run.content().script_reachability(Reachability::not_reachable);
    run.host().frame();
    ASSERT_TRUE(run.tap());
    EXPECT_EQ(run.status(), APPCONSTANTS::NO_INTERNET_CONNECTION_MSG);
    ASSERT_TRUE(run.host().advance_game(1.0));
    ASSERT_TRUE(run.tap());
    // Taking the first tap as 0 s, the second comes at 1 s and its retries at 3 s and 5 s, so four
    // attempts fit into the 5.5 s. Had the first tap's retry stayed alive, it would have added
    // another attempt at 2 s.
    ASSERT_TRUE(run.host().advance_game(4.5));
    const std::vector<double> t = run.attempts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_NEAR(t[1] - t[0], 1.0, 1.5 / 60);
    EXPECT_NEAR(t[2] - t[1], 2.0, 1.5 / 60);
    EXPECT_NEAR(t[3] - t[2], 2.0, 1.5 / 60);
    EXPECT_TRUE(transport().urls().empty()) << "an offline start only looks in the cache";
}

TEST_F(AssetsLoadingTest, AFailedVersionFileIsLoggedAndTheDownloadGoesOn) {
    ASSERT_TRUE(run.tap());
    ASSERT_TRUE(frame_until_transfer("AssetBundles"));
    transport().finish("AssetBundles", published("AssetBundles"));
    ASSERT_TRUE(frame_until_transfer("Version.txt"));
    transport().fail("Version.txt", "HTTP 503");
    ASSERT_TRUE(frame_until_transfer("gameplay"));
    // The transport's text is logged unchanged, and it is still the last line once the package
    // download has begun.
    EXPECT_EQ(run.host().log().lines.back().text, "HTTP 503");
    EXPECT_EQ(run.host().log().lines.back().level, LogLevel::error);
}

TEST_F(AssetsLoadingTest, ReachabilityLostWhileTheManifestLoadsTakesTheOfflinePath) {
    ASSERT_TRUE(run.tap());
    ASSERT_TRUE(frame_until_transfer("AssetBundles"));
    run.content().script_reachability(Reachability::not_reachable);
    run.host().frames(2);
    // The address stays in the list of requests while the open transfer is gone, which is how a
    // cancelled fetch is told from one that was never made.
    EXPECT_TRUE(transport().urls().size() == 1 && !transport().find("AssetBundles"))
        << "the manifest fetch is cancelled";
    EXPECT_EQ(run.status(), APPCONSTANTS::NO_INTERNET_CONNECTION_MSG) << "a fresh install has nothing cached";
}

struct ManifestCase {
    const char* name;
    // Plays the server's part: called once the manifest transfer is open, it either fails the
    // transfer or finishes it with unusable bytes.
    std::function<void(ScriptedTransport&)> answer;
    const char* error;  ///< the start of the one error line
};

// Takes the parameter through WithParamInterface because the fixture it extends is a plain one, so
// the download helpers are shared with the tests above.
class BadManifestTest : public AssetsLoadingTest, public ::testing::WithParamInterface<ManifestCase> {};

// A manifest fetch without a usable manifest while reachable: one error line saying which, then the
// offline path (nothing cached here: the message), and no package download.
TEST_P(BadManifestTest, LogsOneErrorAndTakesTheOfflinePath) {
    ASSERT_TRUE(run.tap());
    ASSERT_TRUE(frame_until_transfer("AssetBundles"));
    // Counted before the answer, so errors logged earlier don't affect the check for exactly one
    // more.
    const size_t errors = error_lines(run.host());
    GetParam().answer(transport());
    ASSERT_TRUE(run.run_until([&] { return run.status() == APPCONSTANTS::NO_INTERNET_CONNECTION_MSG; }, 600));
    EXPECT_EQ(error_lines(run.host()), errors + 1);
    EXPECT_TRUE(run.host().log().lines.back().text.starts_with(GetParam().error))
        << run.host().log().lines.back().text;
    EXPECT_EQ(transport().urls().size(), 1u) << "neither the version file nor the package is asked for";
    // A hash stored here would make the next start treat the package as a known version although
    // nothing had been downloaded.
    EXPECT_FALSE(run.host().engine().store().has_key(APPCONSTANTS::AS_BUNDLE_HASH));
}

// Shared by the cases where the archive itself opens; the two that fail earlier report the package
// instead.
constexpr const char* manifest_error = "AssetsLoadingScript: no usable manifest in ";

INSTANTIATE_TEST_SUITE_P(
    Manifests, BadManifestTest,
    ::testing::Values(
        ManifestCase{"HttpError", [](ScriptedTransport& t) { t.fail("AssetBundles", "HTTP 500"); },
                     "package AssetBundles: fetch of "},
        ManifestCase{"NotAnArchive",
                     [](ScriptedTransport& t) { t.finish("AssetBundles", "<html>maintenance</html>"); },
                     "package AssetBundles"},
        ManifestCase{"NoManifestObject",
                     [](ScriptedTransport& t) {
                         // A sound archive whose one entry isn't the manifest object.
                         t.finish("AssetBundles", zip_of({{"readme.txt", "hello"}}));
                     },
                     manifest_error},
        ManifestCase{"NoGameplayEntry",
                     [](ScriptedTransport& t) {
                         // The manifest is well formed and its hash has the usual shape, so the
                         // missing gameplay name is the one thing that makes it unusable.
                         t.finish("AssetBundles",
                                  zip_of({{PackageManifest::object_name,
                                           R"({"other": "0123456789abcdef0123456789abcdef"})"}}));
                     },
                     manifest_error},
        ManifestCase{"AllZeroHash",
                     [](ScriptedTransport& t) {
                         t.finish("AssetBundles",
                                  zip_of({{PackageManifest::object_name,
                                           R"({"gameplay": "00000000000000000000000000000000"})"}}));
                     },
                     manifest_error}),
    [](const ::testing::TestParamInfo<ManifestCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyramp::testing
