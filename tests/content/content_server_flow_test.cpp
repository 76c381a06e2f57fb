// The content scene against the content server on 127.0.0.1, one table of cases: each checks the status
// line, the bar, the stored hash, the cache folder, the server's request log and the scene that follows.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "content/app_constants.h"
#include "platform/content/content_hash.h"
#include "platform/content/package_manifest.h"
#include "tests/content/content_test_support.h"
#include "tests/support/content_server_fixture.h"
#include "tools/pack/content_packer.h"
#include "tools/pack/reproducible_zip.h"

namespace skyramp::testing {
namespace {

constexpr const char* marker = "UpdateMarker";  // a root object only the updated level 1 has

// Binary mode keeps the bytes as they are on disk, which matters because the gameplay package read
// here is cut in half and then hashed.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is closed at the end of the statement and the bytes can be read
// back as soon as this returns. An existing file is replaced, which is how level 1 is rewritten in
// the copied scenes.
void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// The published versions: "A" as the build made it, "B" an update of level 1, "T" a truncated package
/// whose hash the manifest names.
class Versions {
public:
    // Built at the first call and shared by the cases that run in this process. The B and T
    // folders come from fresh_folder, so processes running side by side don't write into each
    // other's versions.
    static const Versions& get() {
        static const Versions versions;
        return versions;
    }
    // Any name other than "A" and "B" gives the folder of T.
    [[nodiscard]] fs::path folder(const std::string& v) const { return v == "A" ? a_ : v == "B" ? b_ : t_; }
    [[nodiscard]] std::string hash(const std::string& v) const { return published_hash(folder(v)); }
    // The size of A's package also sets the throttle when B is served. B differs by one small
    // object, so the download time comes out close to what the case asks for.
    [[nodiscard]] size_t package_bytes() const { return fs::file_size(a_ / "gameplay"); }

private:
    // A is the build's own folder and is only read here. B and T get folders of their own, so the
    // published content stays as the build made it.
    Versions() : a_(built_content_folder()), b_(fresh_folder("version-b")), t_(fresh_folder("version-t")) {
        const fs::path scenes = fresh_folder("version-b-scenes");
        // The scenes are copied before the edit, so the source tree keeps its level 1.
        fs::copy(std::string(SKYRAMP_SOURCE_DIR) + "/scenes", scenes, fs::copy_options::recursive);
        auto level = nlohmann::json::parse(read_file(scenes / "1.json"));
        // One more root object changes the package and so its hash, and gives the tests something
        // to look for in level 1 when they ask which version is in use.
        level["objects"].push_back({{"name", marker}});
        write_file(scenes / "1.json", level.dump());
        const PackResult packed = pack_content({scenes.string(), b_.string(), "1.0.1"});
        EXPECT_TRUE(packed.ok) << packed.error;

        const std::string whole = read_file(a_ / "gameplay");
        // With a package of 1000 bytes, T gets the first 500. A zip keeps its directory at the
        // end, so the cut removes what a reader needs to open it.
        const std::string half = whole.substr(0, whole.size() / 2);
        write_file(t_ / "gameplay", half);
        write_file(t_ / "Version.txt", "1.0.2\n");
        PackageManifest manifest;
        // The manifest names the hash of the half, not of the whole package. The bytes therefore
        // match their hash, and the refusal has to come from reading them as an archive. The
        // WrongHash case covers the other kind of refusal.
        manifest.set(APPCONSTANTS::AS_BUNDLE_NAME, ContentHash::of_bytes(half));
        ReproducibleZip bundle;
        // The manifest is an entry inside an archive, as published_hash opens AssetBundles as a
        // package before it reads the manifest.
        bundle.add(PackageManifest::object_name, manifest.to_json());
        std::string error;
        EXPECT_TRUE(bundle.write((t_ / "AssetBundles").string(), error)) << error;
    }
    fs::path a_, b_, t_;
};

// Copies into the server's root, so a fault or a later publish never touches the version folders.
// Overwriting allows a root that already holds a version to be given another.
void publish(const fs::path& root, const std::string& version) {
    for (const char* file : {"AssetBundles", "gameplay", "Version.txt"})
        fs::copy_file(Versions::get().folder(version) / file, root / file,
                      fs::copy_options::overwrite_existing);
}

/// A data folder after a good run with version A, through the build's own file:// content.
fs::path after_good_run(const std::string& name) {
    const fs::path data = fresh_folder(name);
    // No content_url is given, so this run reads the build's folder by file address and leaves
    // nothing in a server's log. The run is destroyed on return, before the case opens the same
    // data folder.
    ContentRun run({.data_folder = data});
    EXPECT_TRUE(run.tap());
    EXPECT_TRUE(run.run_until([&] { return run.scene() == "Menu"; }, 100'000));
    return data;
}

enum class Start { fresh, after_good_run };
// offline_at_start keeps the device unreachable for the whole run. lose_reachability cuts it at
// the first bar value between 0 and 1. back_online_later also stops the server, then brings both
// back after 4.5 s of game time.
enum class During { nothing, offline_at_start, lose_reachability, back_online_later };

// The table fills this with designated initializers, which C++ requires in declaration order, so
// moving a field here means moving it in the rows too.
struct FlowCase {
    const char* name = "";
    Start start = Start::fresh;
    const char* published = "A";
    // Keyed by the file name the server publishes, such as "gameplay", and set before the run
    // starts.
    std::map<std::string, ServerFault> faults{};
    int download_seconds = 0;  ///< the server sends the package in about this long; 0 unthrottled
    During during = During::nothing;
    // What follows.
    const char* status = "";
    // Requests beyond the end of this list are accepted, so a row names as many as it wants to pin
    // down.
    std::vector<std::string> requests{};  ///< the start of each line of the server's log
    // This can differ from the cache: after a failed update to B, B's hash is stored while the
    // cache still holds A alone.
    const char* stored = "A";             ///< version whose hash is stored
    // Must be in alphabetical order, as cache_versions sorts what it finds before the comparison.
    std::vector<std::string> cache{};     ///< versions in the cache
    const char* next_scene = "Menu";
    // Only "B" expects the marker in level 1. An empty text is checked the same way as "A": the
    // marker must be absent.
    const char* in_use = "";   ///< version whose level 1 the next scene sees, when it is the menu
    size_t min_bar_steps = 0;  ///< distinct bar values seen while downloading
    bool retries = false;      ///< the message, and the load again 2 s later
};

// Each case gets a server folder and a data folder named after it, so the case names must differ
// and must be usable as folder names.
class ContentServerFlowTest : public ::testing::TestWithParam<FlowCase> {
protected:
    // The order matters: the files are in place before the server starts on them, the earlier good
    // run is over before the server exists, and the faults are set before the test body makes its
    // first request.
    void SetUp() override {
        const FlowCase& c = GetParam();
        root_ = fresh_folder(std::string("server-") + c.name);
        publish(root_, c.published);
        data_ = c.start == Start::fresh ? fresh_folder(std::string("data-") + c.name)
                                        : after_good_run(std::string("data-") + c.name);
        // Bytes per second: a package of 200000 bytes and 2 seconds give 100000. Zero seconds
        // stays zero, meaning unthrottled, and is kept out of the division.
        const uint64_t throttle =
            c.download_seconds ? Versions::get().package_bytes() / c.download_seconds : 0;
        server_ = std::make_unique<ContentServerFixture>(root_.string(), throttle);
        for (const auto& [file, fault] : c.faults) server_->set_fault(file, fault);
    }
    void TearDown() override {
        // A transfer held by the stall fault is let go before the server is destroyed. The pointer
        // is null when SetUp ended before making the server.
        if (server_) server_->release_stalls();
    }

    // Turns cache file names back into version letters by comparing them with the published
    // hashes. Names that match no version, such as verified.list, are left out here; Flow checks
    // them separately.
    [[nodiscard]] std::vector<std::string> cache_versions() const {
        std::vector<std::string> versions;
        for (const std::string& file : cache_files(data_))
            for (const char* v : {"A", "B", "T"})
                if (file == Versions::get().hash(v)) versions.push_back(v);
        // The files come sorted by hash, which says nothing about the order of the letters.
        std::sort(versions.begin(), versions.end());
        return versions;
    }
    // Compares line by line from the start of the log, by prefix. The size check returns early
    // when the log is too short, so the loop stays within it; a longer log passes, since a retry
    // may have asked for more by then.
    void expect_requests(const std::vector<std::string>& expected) const {
        const std::vector<std::string> seen = server_->requests();
        ASSERT_GE(seen.size(), expected.size()) << ::testing::PrintToString(seen);
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(seen[i].starts_with(expected[i])) << seen[i];
    }

    fs::path root_, data_;
    std::unique_ptr<ContentServerFixture> server_;
};

// Runs the scene until it reaches the menu or shows the connection message, then checks the retry,
// the stored state and the package in use. The run lives in an inner block, so it is gone before
// the cache is inspected and before a second run opens the same data folder.
TEST_P(ContentServerFlowTest, Flow) {
    const FlowCase& c = GetParam();
    const bool offline = c.during == During::offline_at_start || c.during == During::back_online_later;
    // Stopped before the run is made, so none of the offline attempts can reach it.
    if (c.during == During::back_online_later) server_->stop();
    std::vector<float> bar_values;
    bool stored_while_downloading = false;
    {
        // One second instead of the default 30 lets the stalled case fail soon.
        ContentRun run({.data_folder = data_, .content_url = server_->url(), .stall_seconds = 1});
        // The constructor of ContentRun has just set the device reachable, so this has to come
        // after it and before the first frame, which reads the value.
        if (offline) run.content().script_reachability(Reachability::not_reachable);
        run.host().frame();
        ASSERT_TRUE(run.tap());

        if (c.during == During::back_online_later) {
            // Attempts 2 s apart, the first shortly after the tap, fall at about 0, 2 and 4 s. The
            // fourth would come at about 6 s, so 4.5 s gives exactly three.
            ASSERT_TRUE(run.host().advance_game(4.5));
            const std::vector<double> t = run.attempts();
            ASSERT_EQ(t.size(), 3u) << "an attempt every 2 s";
            // The tolerance of 1.5/60 is 25 ms, as an attempt can only start on a frame.
            EXPECT_NEAR(t[2] - t[1], 2.0, 1.5 / 60);
            EXPECT_EQ(run.status(), APPCONSTANTS::NO_INTERNET_CONNECTION_MSG);
            EXPECT_TRUE(server_->requests().empty());
            server_->start();
            run.content().script_reachability(Reachability::via_local_area);
        }
        // Holds the last text seen in the content scene. It is not updated once the menu is
        // active, so the check after the run still sees what the player was last told.
        std::string status;
        const auto downloading = [&] {
            if (run.scene() == "Content") status = run.status();
            const float bar = run.bar();
            // bar() gives -1 when the scene has no bar, so the lower bound also drops those
            // frames. Values under the connection message belong to a failed attempt and don't
            // count.
            if (bar > 0 && bar < 1 && status != APPCONSTANTS::NO_INTERNET_CONNECTION_MSG) {
                // Repeats are dropped: 0.2, 0.2, 0.3 is kept as 0.2, 0.3. The size then counts
                // distinct steps, and a bar that falls back shows up as an unsorted list.
                if (bar_values.empty() || bar != bar_values.back()) bar_values.push_back(bar);
                // Overwritten on each frame with a bar value in range, so the last such frame
                // decides.
                stored_while_downloading = run.stored_hash() == Versions::get().hash(c.published);
                if (c.during == During::lose_reachability)
                    run.content().script_reachability(Reachability::not_reachable);
            }
        };
        // Back online, the message of the offline attempts stays until the next attempt replaces it.
        const bool menu_only = c.during == During::back_online_later;
        // The sample is taken before the end is tested, so the frame that first shows the
        // connection message still records it in status.
        const bool settled = run.run_until([&] {
            downloading();
            return run.scene() == "Menu" ||
                   (!menu_only && run.status() == APPCONSTANTS::NO_INTERNET_CONNECTION_MSG);
        });
        ASSERT_TRUE(settled);
        if (c.retries) {
            // The loop above stopped on the frame that showed the message, so the game time now is
            // the time of the message.
            const double message_time = run.host().engine().time().game_time();
            // Both counts are taken before any further frame, so that the retry shows up as an
            // increase.
            const size_t gets = server_->count("GET", "gameplay");
            const size_t attempts = run.attempts().size();
            EXPECT_EQ(run.scene(), "Content");
            // The limit of 1000 frames turns a missing retry into a failure instead of a long
            // wait.
            ASSERT_TRUE(run.run_until([&] { return run.attempts().size() > attempts; }, 1000));
            EXPECT_NEAR(run.attempts().back() - message_time, 2.0, 1.5 / 60)
                << "the retry follows the message by 2 s";
            // A new GET for the package shows that the broken bytes were not kept as a usable
            // cache entry.
            EXPECT_TRUE(run.run_until([&] { return server_->count("GET", "gameplay") > gets; }))
                << "the retry downloads the broken package again";
        }
        // The retry loops don't call downloading, so for those cases this is still the message of
        // the first failure.
        EXPECT_EQ(status, c.status);
        // When a download fails this is the new version's hash, as it is stored when the download
        // starts and not when it succeeds.
        EXPECT_EQ(run.stored_hash(), Versions::get().hash(c.stored));
        EXPECT_EQ(run.scene(), c.next_scene);
        if (std::string(c.next_scene) == "Menu") {
            // Loads level 1 directly, without playing through the menu, to see which package the
            // scenes now come from.
            ASSERT_TRUE(run.host().load("1"));
            EXPECT_EQ(run.host().find(marker) != nullptr, std::string(c.in_use) == "B")
                << "level 1 of the package in use";
        }
    }
    expect_requests(c.requests);
    EXPECT_EQ(cache_versions(), c.cache) << "cache: " << ::testing::PrintToString(cache_files(data_));
    for (const std::string& file : cache_files(data_)) {
        // A finished package is named by its hash, 32 lowercase hex digits. Apart from the list of
        // verified packages, any other name counts as a partial file.
        const bool entry =
            file.size() == 32 && file.find_first_not_of("0123456789abcdef") == std::string::npos;
        EXPECT_TRUE(entry || file == "verified.list") << "a partial file was left: " << file;
    }
    EXPECT_GE(bar_values.size(), c.min_bar_steps);
    EXPECT_TRUE(std::is_sorted(bar_values.begin(), bar_values.end())) << "the bar only rises";
    // Cases that download nothing, such as SameHash, have no bar values and so nothing to say
    // about the hash.
    if (!bar_values.empty()) {
        EXPECT_TRUE(stored_while_downloading) << "the hash is stored as the download starts";
    }

    if (c.during == During::lose_reachability) {
        // The next start offline takes the package verified last, the one of the earlier run. The device
        // reads reachability at the start of a frame, so one frame passes before the tap.
        ContentRun later({.data_folder = data_, .content_url = server_->url()});
        later.content().script_reachability(Reachability::not_reachable);
        later.host().frame();
        // Taken before the tap while the server is still running, so an equal count at the end
        // shows that the offline start asked it for nothing.
        const size_t requests = server_->requests().size();
        ASSERT_TRUE(later.tap());
        // Collects each text the content scene shows, so a message visible for a single frame
        // would fail the check too.
        std::set<std::string> statuses;
        ASSERT_TRUE(later.run_until(
            [&] {
                if (later.scene() == "Content") statuses.insert(later.status());
                return later.scene() == "Menu";
            },
            1000));
        EXPECT_EQ(statuses, std::set<std::string>{""}) << "no message";
        ASSERT_TRUE(later.host().load("1"));
        // B's hash is the stored one by now, yet its download never finished, so the level has to
        // come from A.
        EXPECT_EQ(later.host().find(marker), nullptr) << "version A's level 1";
        EXPECT_EQ(server_->requests().size(), requests) << ::testing::PrintToString(server_->requests());
    }
}

const char* const new_version = APPCONSTANTS::DOWNLOADING_GAME_ASSETS_MSG_NEW_AS_BUNDLE;
const char* const no_connection = APPCONSTANTS::NO_INTERNET_CONNECTION_MSG;
// Without a code, these match a request whatever its answer was. A row adds one where it matters:
// manifest + " 404" is "GET /AssetBundles 404".
const std::string manifest = "GET /AssetBundles", version = "GET /Version.txt", package = "GET /gameplay";

// The failures fall in two groups. When the manifest can't be used, the game goes on to the menu
// with A and its stored hash. When the package fails, the new hash is already stored, the cache
// keeps A and the scene stays with the message. In the retry rows that list five requests, the
// second attempt asks for the manifest and the package but not for Version.txt. The lambda at the
// end names the tests, and GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentServerFlowTest,
    ::testing::Values(FlowCase{.name = "SameHash",
                               .start = Start::after_good_run,
                               .published = "A",
                               .status = "",
                               .requests = {manifest + " 200"},
                               .stored = "A",
                               .cache = {"A"},
                               .next_scene = "Menu"},
                      FlowCase{.name = "ChangedHash",
                               .start = Start::after_good_run,
                               .published = "B",
                               .download_seconds = 2,
                               .status = new_version,
                               .requests = {manifest + " 200", version + " 200", package + " 200"},
                               .stored = "B",
                               .cache = {"A", "B"},
                               .next_scene = "Menu",
                               .in_use = "B",
                               .min_bar_steps = 3},
                      FlowCase{.name = "FreshInstall",
                               .start = Start::fresh,
                               .published = "A",
                               .status = new_version,
                               .requests = {manifest, version, package},
                               .stored = "A",
                               .cache = {"A"},
                               .next_scene = "Menu"},
                      FlowCase{.name = "FreshInstallOffline",
                               .start = Start::fresh,
                               .published = "A",
                               .during = During::back_online_later,
                               .status = new_version,
                               .requests = {manifest, version, package},
                               .stored = "A",
                               .cache = {"A"},
                               .next_scene = "Menu"},
                      FlowCase{.name = "OfflineAfterAGoodRun",
                               .start = Start::after_good_run,
                               .published = "A",
                               .during = During::offline_at_start,
                               .status = "",
                               .requests = {},
                               .stored = "A",
                               .cache = {"A"},
                               .next_scene = "Menu"},
                      FlowCase{.name = "DroppedMidBody",
                               .start = Start::after_good_run,
                               .published = "B",
                               .faults = {{"gameplay", ServerFault::drop_mid_body}},
                               .status = no_connection,
                               .requests = {manifest, version, package, manifest, package},
                               .stored = "B",
                               .cache = {"A"},
                               .next_scene = "Content",
                               .retries = true},
                      FlowCase{.name = "WrongHash",
                               .start = Start::after_good_run,
                               .published = "B",
                               .faults = {{"gameplay", ServerFault::wrong_bytes}},
                               .status = no_connection,
                               .requests = {manifest, version, package, manifest, package},
                               .stored = "B",
                               .cache = {"A"},
                               .next_scene = "Content",
                               .retries = true},
                      FlowCase{.name = "TruncatedArchive",
                               .start = Start::after_good_run,
                               .published = "T",
                               .status = no_connection,
                               .requests = {manifest, version, package, manifest, package},
                               .stored = "T",
                               .cache = {"A"},
                               .next_scene = "Content",
                               .retries = true},
                      FlowCase{.name = "SlowServer",
                               .start = Start::fresh,
                               .published = "A",
                               .download_seconds = 1,
                               .status = new_version,
                               .requests = {manifest, version, package},
                               .stored = "A",
                               .cache = {"A"},
                               .next_scene = "Menu",
                               .in_use = "A",
                               .min_bar_steps = 10},
                      FlowCase{.name = "StalledServer",
                               .start = Start::after_good_run,
                               .published = "B",
                               .faults = {{"gameplay", ServerFault::stall}},
                               .status = no_connection,
                               .requests = {manifest, version, package},
                               .stored = "B",
                               .cache = {"A"},
                               .next_scene = "Content",
                               .retries = true},
                      FlowCase{.name = "Manifest404",
                               .start = Start::after_good_run,
                               .published = "B",
                               .faults = {{"AssetBundles", ServerFault::not_found}},
                               .status = "",
                               .requests = {manifest + " 404"},
                               .stored = "A",
                               .cache = {"A"},
                               .next_scene = "Menu"},
                      FlowCase{.name = "ManifestNotAnArchive",
                               .start = Start::after_good_run,
                               .published = "B",
                               .faults = {{"AssetBundles", ServerFault::not_archive}},
                               .status = "",
                               .requests = {manifest},
                               .stored = "A",
                               .cache = {"A"},
                               .next_scene = "Menu"},
                      FlowCase{.name = "ReachabilityLostMidDownload",
                               .start = Start::after_good_run,
                               .published = "B",
                               .download_seconds = 2,
                               .during = During::lose_reachability,
                               .status = no_connection,
                               .requests = {manifest, version, package},
                               .stored = "B",
                               .cache = {"A"},
                               .next_scene = "Content"}),
    [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyramp::testing
