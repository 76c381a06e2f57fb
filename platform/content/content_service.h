#pragma once
// The content-package facility the game asks for: fetches (plain and through the cache by hash), plain GETs,
// reachability, cached packages, unloading, and packages as scene sources. An engine system: the app adds
// it and components reach it with engine.find_system<ContentService>().
//
// Workers only download, verify and open; everything the game sees, log lines included, changes at the
// start of a frame.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/content_address.h"
#include "platform/content/content_hash.h"
#include "platform/content/package_cache.h"
#include "platform/content/package_fetch.h"
#include "platform/content/transport.h"
#include "platform/content/web_request.h"
#include "platform/core/engine.h"
#include "platform/store/log.h"

namespace skyramp {

class ReachabilityProbe;
class PackageSceneSource;

struct ContentSettings {
    std::string data_folder;      ///< the cache is "<data_folder>/packages" (empty: a temporary folder)
    std::string content_address;  ///< SERVER_URL: file, http or https; a missing final "/" is added
    bool offline = false;         ///< --offline: never reachable
    double stall_seconds = 30;    ///< a transfer receiving nothing this long is aborted
    double probe_interval_seconds = 5;
};

class ContentService final : public EngineSystem {
public:
    static constexpr size_t manifest_limit = 1u << 20;
    static constexpr size_t version_file_limit = 64u << 10;
    static constexpr size_t package_limit = 512u << 20;

    /// `transport` null: the desktop's libcurl transport.
    ContentService(Engine& engine, ContentSettings settings, std::unique_ptr<Transport> transport = nullptr,
                   FileWriterFactory writers = open_posix_file_writer);
    ~ContentService() override;  // shutdown()

    /// The base address with its final "/", or "" when the setting was refused (then nothing is reachable).
    [[nodiscard]] const std::string& content_address() const { return base_; }

    /// A package kept in memory only (the manifest package), named after the address's last segment.
    [[nodiscard]] std::shared_ptr<PackageFetch> fetch(const std::string& url,
                                                      size_t max_bytes = manifest_limit);
    /// Through the cache: the verified cached copy of `expected`, otherwise downloaded, verified and cached.
    [[nodiscard]] std::shared_ptr<PackageFetch> fetch_cached(const std::string& url,
                                                             const ContentHash& expected,
                                                             size_t max_bytes = package_limit);
    [[nodiscard]] std::shared_ptr<WebRequest> get(const std::string& url,
                                                  size_t max_bytes = version_file_limit);

    /// Also mirrored into engine.device().reachability at the start of every frame.
    [[nodiscard]] Reachability reachability() const;
    /// Tests and scripts: a fixed answer instead of the probe (nullopt returns to the probe).
    void script_reachability(std::optional<Reachability> answer);

    /// Looks only in the cache (never the network); null when absent, damaged or refused.
    [[nodiscard]] std::shared_ptr<ContentPackage> open_cached(const ContentHash& hash,
                                                              const std::string& name);
    /// The package the cache verified last, for an offline start whose stored hash is not cached.
    [[nodiscard]] std::shared_ptr<ContentPackage> open_last_verified(const std::string& name);

    /// The scene manager then finds the package's build-list names before the app's own scenes.
    void add_scene_source(const std::shared_ptr<ContentPackage>& package);
    /// Removes it as a scene source and closes it; `loaded_objects` also releases what was read from it.
    void unload(const std::shared_ptr<ContentPackage>& package, bool loaded_objects);

    [[nodiscard]] PackageCache& cache() { return cache_; }
    /// Cancels every transfer and joins the workers; results not yet published are dropped.
    void shutdown();
    /// Tests: blocks until a worker has queued a result for the next frame start; false when `limit` passed
    /// first. Lets a test wait for a fetch's end instead of for a fixed time.
    [[nodiscard]] bool wait_for_result(std::chrono::duration<double> limit = std::chrono::seconds(60));

    void frame_start(Engine& engine) override;

private:
    void finish(std::function<void()> publish);
    [[nodiscard]] TransferRequest request_for(const std::string& url, size_t max_bytes) const;
    /// A request whose body is kept in memory, in `body`.
    [[nodiscard]] TransferRequest request_into(const std::string& url, size_t max_bytes,
                                               std::shared_ptr<std::string> body) const;
    /// Queues the result and the log lines its worker wrote, for the next frame start.
    void publish(const std::shared_ptr<PackageFetch>& fetch, std::shared_ptr<ContentPackage> package,
                 std::string error, std::vector<LogLine> lines = {});
    /// On the worker: commits a whole download and opens it, or logs why not; the package or null.
    std::shared_ptr<ContentPackage> finish_download(PackageCacheWriter& writer, const std::string& url,
                                                    const ContentHash& expected, const std::string& error,
                                                    std::string& why);
    std::shared_ptr<PackageFetch> finished_fetch(std::shared_ptr<ContentPackage> package, std::string error,
                                                 bool from_cache);
    void start_download(const std::shared_ptr<PackageFetch>& fetch, const std::string& url,
                        const ContentHash& expected, size_t max_bytes);

    Engine& engine_;
    ContentSettings settings_;
    std::optional<ContentAddress> address_;
    std::string base_;
    std::unique_ptr<Transport> transport_;
    PackageCache cache_;
    std::unique_ptr<ReachabilityProbe> probe_;
    std::optional<Reachability> scripted_;
    std::mutex finished_mutex_;
    std::condition_variable result_queued_;
    std::vector<std::function<void()>> finished_;  // publishing steps queued by workers for the main loop
    std::vector<std::shared_ptr<PackageSceneSource>> sources_;
};

}  // namespace skyramp
