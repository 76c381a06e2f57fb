// The content service in the headless engine: fetches through the cache against the content server on
// 127.0.0.1, the cache's guarantees, reachability, and packages as scene sources.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>

#include "platform/backends/headless/harness.h"
#include "platform/content/content_hasher.h"
#include "platform/content/content_service.h"
#include "platform/content/curl_transport.h"
#include "platform/content/reachability_probe.h"
#include "tests/platform/content/content_test_folder.h"
#include "tests/platform/content/raw_zip.h"
#include "tests/support/content_server_fixture.h"

namespace skyramp::testing {
namespace fs = std::filesystem;
namespace {

/// A small valid package whose bytes (and so hash) depend on `seed`.
std::string small_package(int seed) {
    // The filler is 204800 noisy bytes, large enough to be cut off mid-transfer. The seed is added
    // before the shift by 13, so it acts through carries: the odd multiplier reaches each
    // remainder modulo 8192 once in 8192 steps, and seeds 1 and 2 therefore differ in 204800 /
    // 8192 = 25 bytes, enough for different hashes.
    std::string filler(200 << 10, '\0');
    for (size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<char>((i * 2654435761u + seed) >> 13);
    return build_raw_zip({{"index.json", R"({"scenes": {"7": "scenes/7.json"}})"},
                          {"scenes/7.json", R"({"objects": []})", true},
                          {"filler.bin", filler}});
}

/// "p1", "p2": a served file name (built in two steps, as GCC 12 misreads "p" + to_string()).
std::string numbered(int n) {
    std::string name = "p";
    name += std::to_string(n);
    return name;
}

/// Fails its writes once `limit` bytes went through, as a full disk does.
class FullDiskWriter final : public FileWriter {
public:
    FullDiskWriter(std::unique_ptr<FileWriter> real, size_t limit) : real_(std::move(real)), left_(limit) {}
    // A write that does not fit is refused whole and nothing of it reaches the real writer. With a
    // limit of 51200, three writes of 16384 pass and leave 2048, and the fourth fails. Checking
    // before subtracting keeps the unsigned left_ from wrapping round.
    bool write(const char* data, size_t size) override {
        if (size > left_) return false;
        left_ -= size;
        return real_->write(data, size);
    }
    bool sync() override { return real_->sync(); }
    bool close() override { return real_->close(); }
    [[nodiscard]] std::string error() const override { return "No space left on device"; }

private:
    std::unique_ptr<FileWriter> real_;
    size_t left_;
};

// Gives each test a temporary folder with the served files and the service's data side by side,
// plus a headless engine. Tests publish files, create a service, run fetches to their end and then
// look at the cache folder and the log.
class ContentServiceTest : public ::testing::Test {
protected:
    ContentServiceTest() {
        fs::create_directories(root());
        publish("gameplay", small_package(1));
    }

    [[nodiscard]] fs::path root() const { return folder_.path() / "served"; }
    [[nodiscard]] std::string data() const { return (folder_.path() / "data").string(); }
    [[nodiscard]] fs::path cache_folder() const { return folder_.path() / "data" / "packages"; }

    // Replaces a file of the same name, and returns the hash a fetch must ask for to accept the
    // new bytes.
    ContentHash publish(const std::string& name, const std::string& bytes) {
        write_bytes(root() / name, bytes);
        return ContentHash::of_bytes(bytes);
    }

    // Registers the service with the engine, so h_.frame() drives it. The 0.5 is the number of
    // seconds without data after which a transfer fails; the "stalled" case expects that figure in
    // its error text. Tests replace the writer factory to make disk writes fail.
    std::unique_ptr<ContentService> service(const std::string& address,
                                            FileWriterFactory writers = open_posix_file_writer) {
        auto s = std::make_unique<ContentService>(h_.engine(), ContentSettings{data(), address, false, 0.5},
                                                  nullptr, std::move(writers));
        h_.engine().add_system(*s);
        return s;
    }
    void drop(std::unique_ptr<ContentService>& s) {
        // Removed from the engine before it is destroyed, so that no later frame calls into a dead
        // service.
        h_.engine().remove_system(*s);
        s.reset();
    }

    /// Waits for the fetch's end (a worker's result), then runs the frame that publishes it.
    template <class Fetch>
    void finish(ContentService& s, const Fetch& fetch) {
        h_.frame();
        while (!fetch->done()) {
            // ASSERT_TRUE returns from this helper alone, and needs it to return void. If no
            // result comes, the test goes on with a fetch that is not done, and its own checks
            // fail.
            ASSERT_TRUE(s.wait_for_result());
            h_.frame();
        }
    }

    /// Names in the cache folder, the verification order file left out.
    [[nodiscard]] std::set<std::string> cached() const {
        auto files = files_under(cache_folder());
        files.erase("verified.list");
        return files;
    }
    /// Whether a line holds `part`.
    [[nodiscard]] bool logged(const std::string& part) const {
        for (const LogLine& line : h_.log().lines)
            if (line.text.find(part) != std::string::npos) return true;
        return false;
    }
    // Counts over the harness's whole log, so the number includes errors of services the test has
    // already dropped.
    [[nodiscard]] size_t errors() const {
        size_t n = 0;
        for (const LogLine& line : h_.log().lines) n += line.level == LogLevel::error;
        return n;
    }

    // Declared before h_, so the engine is destroyed while the folder still exists.
    TestFolder folder_;
    // Mutable, so that the const helpers above can read the log through it.
    mutable Harness h_;
};

TEST_F(ContentServiceTest, DownloadsOnceVerifiesAndServesFromTheCacheNextRun) {
    ContentServerFixture server(root().string());
    const ContentHash hash = ContentHash::of_bytes(read_bytes(root() / "gameplay"));
    auto s = service(server.url());
    auto fetch = s->fetch_cached(server.url() + "gameplay", hash);
    finish(*s, fetch);
    ASSERT_NE(fetch->package(), nullptr) << fetch->error();
    EXPECT_FALSE(fetch->from_cache());
    EXPECT_EQ(fetch->package()->scene_paths(), std::vector<std::string>{"scenes/7.json"});
    // The cache file is named after the hash in its text form, which is how the other tests find
    // it.
    EXPECT_EQ(cached(), std::set<std::string>{hash.to_string()});
    EXPECT_EQ(s->cache().last_verified(), hash);
    drop(s);

    // A new service on the same data folder stands for the next run. The server's count of one GET
    // further down shows that this fetch made no request.
    auto next_run = service(server.url());
    auto again = next_run->fetch_cached(server.url() + "gameplay", hash);
    finish(*next_run, again);
    ASSERT_NE(again->package(), nullptr);
    EXPECT_TRUE(again->from_cache());
    EXPECT_EQ(server.count("GET", "gameplay"), 1u);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(ContentServiceTest, FlippedByteInTheCacheIsDiscardedAndFetchedAgain) {
    ContentServerFixture server(root().string());
    const ContentHash hash = ContentHash::of_bytes(read_bytes(root() / "gameplay"));
    auto s = service(server.url());
    finish(*s, s->fetch_cached(server.url() + "gameplay", hash));
    drop(s);
    std::string bytes = read_bytes(cache_folder() / hash.to_string());
    // A third of the way in lies inside the large filler, so the file keeps its length and its zip
    // structure, and comparing the hash is what reveals the damage.
    bytes[bytes.size() / 3] ^= 0x20;
    write_bytes(cache_folder() / hash.to_string(), bytes);

    auto next_run = service(server.url());
    auto fetch = next_run->fetch_cached(server.url() + "gameplay", hash);
    finish(*next_run, fetch);
    ASSERT_NE(fetch->package(), nullptr);
    EXPECT_FALSE(fetch->from_cache());
    // One request from the first run and one to replace the damaged entry. The damage is logged as
    // an error although the fetch itself succeeds.
    EXPECT_EQ(server.count("GET", "gameplay"), 2u);
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(logged("package cache: entry " + hash.to_string() + " has hash " +
                       ContentHash::of_bytes(bytes).to_string() + ", expected " + hash.to_string()));
    EXPECT_TRUE(read_bytes(cache_folder() / hash.to_string()) == read_bytes(root() / "gameplay"));
}

struct FailedFetch {
    const char* label;
    ServerFault fault;
    const char* error_line;  ///< part of the one error line
};

// Adds the table parameter to the service fixture, so the helpers above work unchanged.
class ContentServiceFaultTest : public ContentServiceTest,
                                public ::testing::WithParamInterface<FailedFetch> {};

TEST_P(ContentServiceFaultTest, NoPackageOneErrorLineAndAnEmptyCache) {
    ContentServerFixture server(root().string());
    server.set_fault("gameplay", GetParam().fault);
    // The hash is that of the intact file on disk; the fault changes what the server sends, not
    // the file.
    const ContentHash hash = ContentHash::of_bytes(read_bytes(root() / "gameplay"));
    auto s = service(server.url());
    auto fetch = s->fetch_cached(server.url() + "gameplay", hash);
    finish(*s, fetch);
    EXPECT_EQ(fetch->package(), nullptr);
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(logged(GetParam().error_line)) << fetch->error();
    EXPECT_EQ(cached(), std::set<std::string>{});
    // A failed download must not become the last verified package, since open_last_verified relies
    // on that record when offline.
    EXPECT_EQ(s->cache().last_verified(), std::nullopt);
}

// A body that is no archive and one with wrong bytes expect the same message, because the hash is
// compared before the archive is opened. The 404 text is curl's own wording.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentServiceFaultTest,
    ::testing::Values(FailedFetch{"dropped_mid_body", ServerFault::drop_mid_body, "transfer closed"},
                      FailedFetch{"stalled", ServerFault::stall, "no data for 0.5 s"},
                      FailedFetch{"not_found", ServerFault::not_found, "returned error: 404"},
                      FailedFetch{"not_archive", ServerFault::not_archive, "downloaded package has hash"},
                      FailedFetch{"wrong_bytes", ServerFault::wrong_bytes, "downloaded package has hash"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ContentServiceTest, ArchiveWithTheRightHashThatTheReaderRefusesLeavesTheCache) {
    // The hash matches these bytes, so the download passes verification and it is the reader that
    // refuses the entry name. The entry must then leave the cache, or a later fetch would find the
    // same unusable file again.
    const ContentHash hash = publish("gameplay", build_raw_zip({{"../escape", "x"}}));
    ContentServerFixture server(root().string());
    auto s = service(server.url());
    auto fetch = s->fetch_cached(server.url() + "gameplay", hash);
    finish(*s, fetch);
    EXPECT_EQ(fetch->package(), nullptr);
    EXPECT_TRUE(logged("package gameplay refused: \"..\" in entry name \"../escape\""));
    EXPECT_EQ(errors(), 1u);
    EXPECT_EQ(cached(), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(folder_.path() / "escape"));
}

TEST_F(ContentServiceTest, FullDiskGivesNoPackageAndNoPartialFile) {
    ContentServerFixture server(root().string());
    const ContentHash hash = ContentHash::of_bytes(read_bytes(root() / "gameplay"));
    auto s = service(server.url(), [](const std::string& path) -> std::unique_ptr<FileWriter> {
        // 50 << 10 is 51200 bytes, well below the 204800 bytes of filler, so the disk fills up
        // partway through the package. The empty cache at the end shows that the part already
        // written was removed.
        return std::make_unique<FullDiskWriter>(open_posix_file_writer(path), 50 << 10);
    });
    auto fetch = s->fetch_cached(server.url() + "gameplay", hash);
    finish(*s, fetch);
    EXPECT_EQ(fetch->package(), nullptr);
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(logged("failed: No space left on device"));
    EXPECT_EQ(cached(), std::set<std::string>{});
}

TEST_F(ContentServiceTest, CancelledFetchLeavesNothingAndShutdownJoinsAStalledOne) {
    ContentServerFixture server(root().string());
    server.set_fault("gameplay", ServerFault::stall);
    const ContentHash hash = ContentHash::of_bytes(read_bytes(root() / "gameplay"));
    auto s = service(server.url());
    auto fetch = s->fetch_cached(server.url() + "gameplay", hash);
    while (fetch->progress() == 0) {  // the first half arrived: the transfer is under way
        h_.frame();
        std::this_thread::yield();
    }
    // Cancelling does not finish the fetch at once; it still takes frames to reach done(). The
    // cancellation is logged, but not as an error.
    fetch->cancel();
    finish(*s, fetch);
    EXPECT_EQ(fetch->package(), nullptr);
    EXPECT_EQ(errors(), 0u);
    EXPECT_TRUE(logged("package gameplay: fetch of " + server.url() + "gameplay cancelled"));
    EXPECT_EQ(cached(), std::set<std::string>{});

    auto stalled = s->fetch_cached(server.url() + "gameplay", hash);
    drop(s);  // cancels and joins
    // Results are published by a frame, and none runs after the drop, so the fetch never becomes
    // done. The test's handle to it stays usable after the service is gone.
    EXPECT_FALSE(stalled->done());
    EXPECT_EQ(cached(), std::set<std::string>{});
}

TEST_F(ContentServiceTest, KilledDownloadLeavesOnlyAPartialFileThatTheNextStartRemoves) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer does not support fork() in a process that runs threads";
#endif
    const ContentHash hash = ContentHash::of_bytes(read_bytes(root() / "gameplay"));
    // The child signals through this pipe. The parent keeps its write end open as well, so a child
    // that dies early shows up as a timeout and not as a hang-up.
    int wrote[2];
    ASSERT_EQ(::pipe(wrote), 0);
    // Forked before any thread runs: a child forked from a threaded process may inherit a lock held for good.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child serves a stalling package, downloads it into the cache and tells the parent once bytes
        // are on disk.
        ContentServerFixture server(root().string());
        server.set_fault("gameplay", ServerFault::stall);
        PackageCache cache(cache_folder().string());
        // The child uses the cache and the transport directly, without a service or an engine, to
        // stop with a cache entry half written.
        auto writer = cache.begin(hash);
        CurlTransport transport;
        TransferRequest request;
        request.url = server.url() + "gameplay";
        // 1 << 20 is 1048576 bytes, several times the package's size, so this limit does not end
        // the transfer.
        request.max_bytes = 1 << 20;
        bool told = false;
        request.on_data = [&](const char* d, size_t n) {
            const bool ok = writer->write(d, n);
            // exchange returns the old flag, so just the first chunk sends the byte. It is sent
            // after the write, so the parent does not kill the child before data has gone to the
            // file.
            if (!std::exchange(told, true)) (void)!::write(wrote[1], "w", 1);
            return ok;
        };
        request.on_done = [](const std::string&) {};
        auto handle = transport.start(std::move(request));
        ::pause();
        ::_exit(0);
    }
    // Bounded, so a child that never writes fails the test instead of hanging it.
    pollfd ready{wrote[0], POLLIN, 0};
    // Waits up to 60000 ms; poll returns 1 if the byte arrived and 0 on a timeout.
    const bool wrote_bytes = ::poll(&ready, 1, 60'000) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(wrote[0]);
    ::close(wrote[1]);
    // Checked after the child is reaped and the pipe closed, so a failure leaves neither behind.
    ASSERT_TRUE(wrote_bytes);

    const auto left = cached();
    // SIGKILL gives the child no chance to clean up, so its unfinished file remains. It has a
    // ".part" name and not the plain hash, so it cannot be taken for a complete entry.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left.begin()->ends_with(".part"));
    EXPECT_FALSE(fs::exists(cache_folder() / hash.to_string()));

    // Constructing the cache is what removes the leftover; no fetch is needed.
    PackageCache next_start(cache_folder().string());
    EXPECT_EQ(cached(), std::set<std::string>{});
    EXPECT_TRUE(logged("package cache: removed " + *left.begin() + " left by an interrupted download"));
}

TEST_F(ContentServiceTest, KeepsTheTwoNewestAndKnowsTheLastVerified) {
    std::vector<ContentHash> hashes;
    for (int seed = 1; seed <= 3; ++seed) hashes.push_back(publish(numbered(seed), small_package(seed)));
    ContentServerFixture server(root().string());
    auto s = service(server.url());
    // Each fetch finishes before the next starts, so the order of verification is known: hashes[0]
    // is the oldest and gets evicted, and entries() lists the newest first.
    for (int i = 0; i < 3; ++i) finish(*s, s->fetch_cached(server.url() + numbered(i + 1), hashes[i]));
    EXPECT_EQ(cached(), (std::set<std::string>{hashes[1].to_string(), hashes[2].to_string()}));
    EXPECT_EQ(s->cache().entries(), (std::vector<ContentHash>{hashes[2], hashes[1]}));
    drop(s);

    // The third setting makes this service offline. It is not added to the engine, because opening
    // from the cache needs no frames.
    auto offline = std::make_unique<ContentService>(h_.engine(), ContentSettings{data(), server.url(), true});
    EXPECT_EQ(offline->open_cached(hashes[0], "gameplay"), nullptr);
    auto last = offline->open_last_verified("gameplay");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->scene_paths(), std::vector<std::string>{"scenes/7.json"});
    EXPECT_EQ(offline->cache().last_verified(), hashes[2]);
    // The count stays at the one GET of the original download, so opening the last verified
    // package sent no request.
    EXPECT_EQ(server.count("GET", "p3"), 1u);
}

TEST_F(ContentServiceTest, PlainGetReportsNetworkErrorsWithoutLogging) {
    write_bytes(root() / "Version.txt", "version 1.0.0\n");
    ContentServerFixture server(root().string());
    auto s = service(server.url());
    // Both requests are started before either is finished, so the failure of one must not affect
    // the other.
    auto ok = s->get(server.url() + "Version.txt");
    auto missing = s->get(server.url() + "Nothing.txt");
    finish(*s, ok);
    finish(*s, missing);
    EXPECT_FALSE(ok->network_error());
    EXPECT_EQ(ok->text(), "version 1.0.0\n");
    EXPECT_TRUE(missing->network_error());
    EXPECT_EQ(missing->error(), "The requested URL returned error: 404");
    // A failed plain get leaves the reporting to its caller, whereas a failed fetch_cached logs an
    // error itself.
    EXPECT_EQ(errors(), 0u);
}

struct AddressCase {
    const char* setting;
    const char* base;  ///< "" when refused
};

class ContentAddressTest : public ContentServiceTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(ContentAddressTest, OnlyFileAndHttpAddressesEndingWithASlash) {
    // Built directly and not added to the engine: the address is judged in the constructor, so no
    // frame is needed.
    auto s =
        std::make_unique<ContentService>(h_.engine(), ContentSettings{data(), GetParam().setting, false});
    EXPECT_EQ(s->content_address(), GetParam().base);
    const bool refused = std::string(GetParam().base).empty();
    EXPECT_EQ(errors(), refused ? 1u : 0u);
    if (refused) {
        EXPECT_EQ(s->reachability(), Reachability::not_reachable);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContentAddressTest,
    ::testing::Values(AddressCase{"http://127.0.0.1:9/c", "http://127.0.0.1:9/c/"},
                      AddressCase{"https://example.invalid/c/", "https://example.invalid/c/"},
                      AddressCase{"file:///srv/content", "file:///srv/content/"},
                      AddressCase{"ftp://example.invalid/c/", ""}, AddressCase{"file://relative/c", ""},
                      AddressCase{"/srv/content", ""}));

TEST_F(ContentServiceTest, ReachabilityFollowsTheFolderTheOfflineFlagAndTheScript) {
    auto s = service(ContentAddress::file_url(root().string()));
    h_.frame();
    EXPECT_EQ(h_.engine().device().reachability, Reachability::via_local_area);
    // A scripted value overrides the real state until nullopt is passed, which hands control back
    // to the check of the folder.
    s->script_reachability(Reachability::not_reachable);
    h_.frame();
    EXPECT_EQ(h_.engine().device().reachability, Reachability::not_reachable);
    s->script_reachability(std::nullopt);
    // Moving the folder away and back shows that its existence is checked again in later frames
    // and not just at the start.
    fs::rename(root(), folder_.path() / "moved");
    h_.frame();
    EXPECT_EQ(h_.engine().device().reachability, Reachability::not_reachable);
    fs::rename(folder_.path() / "moved", root());
    h_.frame();
    EXPECT_EQ(h_.engine().device().reachability, Reachability::via_local_area);
    drop(s);

    // The folder exists again by now, so it is the offline flag alone that makes the address
    // unreachable.
    auto offline = std::make_unique<ContentService>(
        h_.engine(), ContentSettings{data(), ContentAddress::file_url(root().string()), true});
    EXPECT_EQ(offline->reachability(), Reachability::not_reachable);
}

TEST(ReachabilityProbeTest, HttpAddressIsReachableWhileItsServerAnswers) {
    TestFolder folder;
    ContentServerFixture server(folder.path().string());
    // 0.01 is the probing interval in seconds, kept short so the waits below end quickly. They are
    // bounded at 30 seconds, so a probe that stops running fails the test instead of hanging it.
    ReachabilityProbe probe(ContentAddress::parse(server.url()), 0.01);
    ASSERT_TRUE(probe.wait_for_probes(1, std::chrono::seconds(30)));
    EXPECT_EQ(probe.current(), Reachability::via_local_area);
    server.stop();
    ASSERT_TRUE(probe.wait_for_probes(2, std::chrono::seconds(30)));  // one may have started before the stop
    EXPECT_EQ(probe.current(), Reachability::not_reachable);
    // The fixture restarts on its old port, so the address the probe was given is valid again.
    server.start();
    ASSERT_TRUE(probe.wait_for_probes(2, std::chrono::seconds(30)));
    EXPECT_EQ(probe.current(), Reachability::via_local_area);
}

TEST_F(ContentServiceTest, FileAddressFetchesThroughTheSamePath) {
    const ContentHash hash = ContentHash::of_bytes(read_bytes(root() / "gameplay"));
    auto s = service(ContentAddress::file_url(root().string()));
    auto fetch = s->fetch_cached(s->content_address() + "gameplay", hash);
    finish(*s, fetch);
    ASSERT_NE(fetch->package(), nullptr) << fetch->error();
    // A package from a local folder is also copied into the cache under its hash, not opened where
    // it lies.
    EXPECT_EQ(cached(), std::set<std::string>{hash.to_string()});
}

TEST_F(ContentServiceTest, ShippedGameplayPackageIsASceneSourceFirstUntilUnloaded) {
    // Overwriting is required because the fixture's constructor has already published a small
    // "gameplay" file, and copy_file would fail on it.
    for (const char* file : {"gameplay", "AssetBundles"})
        fs::copy_file(fs::path(SKYRAMP_CONTENT_DIR) / file, root() / file,
                      fs::copy_options::overwrite_existing);
    auto s = service(ContentAddress::file_url(root().string()));
    // Fetched without an expected hash, since this is the package that supplies the hash for
    // "gameplay". The manifest has to come first for that reason.
    auto manifest_fetch = s->fetch(s->content_address() + "AssetBundles");
    finish(*s, manifest_fetch);
    ASSERT_NE(manifest_fetch->package(), nullptr);
    std::string error;
    auto hash = manifest_fetch->package()->load_manifest(error)->hash_of("gameplay", error);
    ASSERT_TRUE(hash) << error;
    auto fetch = s->fetch_cached(s->content_address() + "gameplay", *hash);
    finish(*s, fetch);
    ASSERT_NE(fetch->package(), nullptr);
    EXPECT_EQ(fetch->package()->scene_paths().size(), 10u);

    s->add_scene_source(fetch->package());
    // Returns where a document was read from. A "gameplay:" prefix means the package answered, and
    // a plain path means the harness's scene folder did.
    auto label_of = [&](const std::string& name) {
        std::string label, why;
        EXPECT_TRUE(h_.engine().scenes().read_document(name, label, why)) << why;
        return label;
    };
    EXPECT_EQ(label_of("3"), "gameplay:scenes/3.json");
    EXPECT_EQ(label_of("prefabs/car0"), "gameplay:prefabs/car0.json");
    EXPECT_EQ(label_of("animations/police"), "gameplay:animations/police.json");
    // Unloading through the service also withdraws the package as a scene source, so the same name
    // falls back to the source tree. The fetch still returns its package pointer, but loaded() is
    // now false.
    s->unload(fetch->package(), true);
    EXPECT_EQ(label_of("3"), "scenes/3.json");  // the harness reads the source tree's scenes
    EXPECT_FALSE(fetch->package()->loaded());
}

}  // namespace
}  // namespace skyramp::testing
