// Content packages: the largest level loaded from the cached gameplay package (alone, and up to its first
// physics step; beside the same level from the scenes folder), opening and verifying the cached package
// (beside hashing it alone), and a 64 MiB download from the content server over loopback through the cache
// (beside `curl -o` of the same file).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>

#include "app/game_components.h"
#include "platform/backends/headless/harness.h"
#include "platform/content/content_package.h"
#include "platform/content/content_service.h"
#include "platform/content/curl_transport.h"
#include "platform/content/package_cache.h"
#include "platform/core/reflection.h"
#include "platform/core/time.h"
#include "tools/content-server/content_server.h"
#include "tools/pack/reproducible_zip.h"

namespace {

using namespace skyramp;
namespace fs = std::filesystem;

const fs::path content_dir = SKYRAMP_CONTENT_DIR;
const fs::path bench_dir = fs::temp_directory_path() / "skyramp-content-bench";

/// The data folder of a run whose cache already holds the shipped gameplay package.
fs::path cached_data_folder(ContentHash& hash) {
    const fs::path data = bench_dir / "data";
    fs::remove_all(data);
    fs::create_directories(data / "packages");
    bool ok = false;
    hash = ContentHash::of_file((content_dir / "gameplay").string(), ok);
    fs::copy_file(content_dir / "gameplay", data / "packages" / hash.to_string());
    return data;
}

/// The level whose scene is the largest entry of the package.
std::string largest_level(const ContentPackage& package) {
    std::string best;
    size_t best_size = 0;
    for (const auto& [name, entry] : package.index().scenes()) {
        const size_t size = package.read(entry)->size();
        if (size <= best_size) continue;
        best = name;
        best_size = size;
    }
    return best;
}

/// Loads the largest level from the cached package, again and again; with `first_step`, each load is
/// followed by the frames up to the level's first physics step, where every component starts and the
/// physics builds its bodies and shapes (the triangle-mesh trees among them).
void load_from_cached_package(benchmark::State& state, bool first_step) {
    register_game_components(ComponentRegistry::global());
    ContentHash hash;
    const fs::path data = cached_data_folder(hash);
    HarnessOptions options;
    options.scenes_dir = (bench_dir / "no-scenes").string();  // levels come only from the package
    Harness h(options);
    ContentService service(h.engine(),
                           ContentSettings{data.string(), "file://" + content_dir.string(), true});
    auto package = service.open_cached(hash, "gameplay");
    if (!package) return state.SkipWithError("no cached package");
    service.add_scene_source(package);
    const std::string level = largest_level(*package);
    state.SetLabel("level " + level);
    for (auto _ : state) {
        if (!h.load(level)) return state.SkipWithError("level did not load");
        if (first_step) h.advance_game(Time::fixed_step);
    }
}

void LargestLevelLoad_FromCachedPackage(benchmark::State& state) {
    load_from_cached_package(state, false);
}
BENCHMARK(LargestLevelLoad_FromCachedPackage)->Unit(benchmark::kMillisecond);

void LargestLevelLoad_FromCachedPackageToFirstStep(benchmark::State& state) {
    load_from_cached_package(state, true);
}
BENCHMARK(LargestLevelLoad_FromCachedPackageToFirstStep)->Unit(benchmark::kMillisecond);

void LargestLevelLoad_FromScenesFolder(benchmark::State& state) {
    register_game_components(ComponentRegistry::global());
    auto package = ContentPackage::open_file((content_dir / "gameplay").string(), "gameplay");
    if (!package) return state.SkipWithError("no package");
    const std::string level = largest_level(*package);
    state.SetLabel("level " + level);
    Harness h;
    for (auto _ : state)
        if (!h.load(level)) return state.SkipWithError("level did not load");
}
BENCHMARK(LargestLevelLoad_FromScenesFolder)->Unit(benchmark::kMillisecond);

void CachedPackage_OpenAndVerify(benchmark::State& state) {
    ContentHash hash;
    const fs::path data = cached_data_folder(hash);
    for (auto _ : state) {
        PackageCache cache((data / "packages").string());  // a new run: the entry is hashed again
        auto path = cache.verified_path(hash);
        auto package = path ? ContentPackage::open_file(*path, "gameplay") : nullptr;
        if (!package) return state.SkipWithError("cached package refused");
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * fs::file_size(content_dir / "gameplay")));
}
BENCHMARK(CachedPackage_OpenAndVerify)->Unit(benchmark::kMillisecond);

void CachedPackage_HashOnly(benchmark::State& state) {
    bool ok = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(ContentHash::of_file((content_dir / "gameplay").string(), ok));
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * fs::file_size(content_dir / "gameplay")));
}
BENCHMARK(CachedPackage_HashOnly)->Unit(benchmark::kMillisecond);

/// A served folder with a valid 64 MiB package of incompressible entries; its hash.
ContentHash big_package(const fs::path& root) {
    const fs::path path = root / "big";
    bool ok = false;
    if (fs::exists(path)) return ContentHash::of_file(path.string(), ok);
    fs::create_directories(root);
    std::mt19937_64 random(7);
    ReproducibleZip zip;
    for (int entry = 0; entry < 4; ++entry) {
        std::string bytes(16 << 20, '\0');
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const uint64_t v = random();
            std::memcpy(&bytes[i], &v, 8);
        }
        zip.add("part" + std::to_string(entry), std::move(bytes));
    }
    std::string error;
    zip.write(path.string(), error);
    return ContentHash::of_file(path.string(), ok);
}

void Download64MiB_ContentService(benchmark::State& state) {
    const fs::path root = bench_dir / "served";
    const ContentHash hash = big_package(root);
    ContentServer server(ContentServerOptions{root.string()});
    server.set_log([](const std::string&) {});
    const auto port = server.start();
    const std::string base = "http://127.0.0.1:" + std::to_string(port.value_or(0)) + "/";
    Harness h;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(bench_dir / "dl");
        ContentService service(h.engine(), ContentSettings{(bench_dir / "dl").string(), base, false});
        h.engine().add_system(service);
        state.ResumeTiming();
        auto fetch = service.fetch_cached(base + "big", hash);
        while (!fetch->done()) {
            if (!service.wait_for_result()) break;
            h.frame();
        }
        state.PauseTiming();
        if (!fetch->package()) state.SkipWithError("download failed");
        h.engine().remove_system(service);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(root / "big")));
}
BENCHMARK(Download64MiB_ContentService)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

/// The transfer alone: curl into the cache's writer (hash while streaming, fsync, rename), no package open.
void Download64MiB_IntoCacheOnly(benchmark::State& state) {
    const fs::path root = bench_dir / "served";
    const ContentHash hash = big_package(root);
    ContentServer server(ContentServerOptions{root.string()});
    server.set_log([](const std::string&) {});
    const auto port = server.start();
    CurlTransport transport;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(bench_dir / "dl");
        PackageCache cache((bench_dir / "dl").string());
        state.ResumeTiming();
        std::shared_ptr<PackageCacheWriter> writer = cache.begin(hash);
        std::promise<std::string> done;
        TransferRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(port.value_or(0)) + "/big";
        request.max_bytes = ContentService::package_limit;
        request.on_data = [writer](const char* data, size_t size) { return writer->write(data, size); };
        request.on_done = [&done](const std::string& error) { done.set_value(error); };
        auto handle = transport.start(std::move(request));
        const std::string error = done.get_future().get();
        if (!error.empty() || !writer->commit()) state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(root / "big")));
}
BENCHMARK(Download64MiB_IntoCacheOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

/// The share of a download that is not transfer: hashing and opening the 64 MiB package (every entry read).
void Package64MiB_HashAndOpen(benchmark::State& state) {
    const fs::path root = bench_dir / "served";
    big_package(root);
    bool ok = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ContentHash::of_file((root / "big").string(), ok));
        if (!ContentPackage::open_file((root / "big").string(), "big")) state.SkipWithError("refused");
    }
}
BENCHMARK(Package64MiB_HashAndOpen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void Download64MiB_CurlCommand(benchmark::State& state) {
    const fs::path root = bench_dir / "served";
    big_package(root);
    ContentServer server(ContentServerOptions{root.string()});
    server.set_log([](const std::string&) {});
    const auto port = server.start();
    const std::string command = "curl -s -o " + (bench_dir / "curl-big").string() +
                                " http://127.0.0.1:" + std::to_string(port.value_or(0)) + "/big";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(root / "big")));
}
BENCHMARK(Download64MiB_CurlCommand)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
