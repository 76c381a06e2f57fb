// Workers download, verify and open; what the game polls is published at the start of a frame, so a
// fetch's end always falls between two frames.
#include "platform/content/content_service.h"

#include <unistd.h>

#include <filesystem>

#include "platform/content/curl_transport.h"
#include "platform/content/deferred_log.h"
#include "platform/content/package_scene_source.h"
#include "platform/content/reachability_probe.h"

namespace skyramp {
namespace {

// "packs/intro.zip" has its last slash at index 5, so the name is substr(6), "intro.zip". Text
// without a slash is used whole, and text ending in a slash gives an empty name.
std::string package_name_of(const std::string& url) {
    const size_t slash = url.find_last_of('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

/// "<data>/packages"; without a data folder (a run that keeps nothing) a folder of this process in the
/// temporary folder, never the working folder or the root.
std::string cache_folder_of(const std::string& data_folder) {
    if (!data_folder.empty()) return data_folder + "/packages";
    return (std::filesystem::temp_directory_path() / ("skyramp-packages-" + std::to_string(::getpid())))
        .string();
}

// The comparison is with the exact text CurlTransport reports for a cancelled transfer. Another
// Transport has to use the same word, or a cancel the game asked for is logged as an error.
void log_transfer_end(const std::string& name, const std::string& url, const std::string& error) {
    if (error == "cancelled")
        content_log::info("package " + name + ": fetch of " + url + " cancelled");
    else
        content_log::error("package " + name + ": fetch of " + url + " failed: " + error);
}

}  // namespace

// Only asks the transfer to stop: done_ stays unset until the worker's on_done is queued and a
// frame start publishes it. A fetch answered without a transfer, such as a cache hit, has no
// transfer_ and ignores the call.
void PackageFetch::cancel() {
    if (transfer_) transfer_->cancel();
}

void WebRequest::cancel() {
    if (transfer_) transfer_->cancel();
}

TransferRequest ContentService::request_for(const std::string& url, size_t max_bytes) const {
    TransferRequest request;
    request.url = url;
    request.max_bytes = max_bytes;
    request.stall_seconds = settings_.stall_seconds;
    return request;
}

// The callback shares ownership of `body` with the caller's on_done, so the buffer lives until
// both are gone. Returning true tells the transport to go on; false would end the transfer as a
// failed write.
TransferRequest ContentService::request_into(const std::string& url, size_t max_bytes,
                                             std::shared_ptr<std::string> body) const {
    TransferRequest request = request_for(url, max_bytes);
    request.on_data = [body = std::move(body)](const char* data, size_t size) {
        body->append(data, size);
        return true;
    };
    return request;
}

// Touches nothing in `fetch` at once; the queued step does it inside frame_start. The step replays
// the log lines first and sets done_ last, so code that sees done_ finds the package, the error
// and the log already in place.
void ContentService::publish(const std::shared_ptr<PackageFetch>& fetch,
                             std::shared_ptr<ContentPackage> package, std::string error,
                             std::vector<LogLine> lines) {
    finish([fetch, package = std::move(package), error = std::move(error), lines = std::move(lines)] {
        content_log::Deferral::replay(lines);
        fetch->package_ = package;
        fetch->error_ = error;
        fetch->done_ = true;
    });
}

// Members are initialised in the order the header declares them, and this list depends on it:
// address_ is parsed from settings_, and base_ is read from address_. The parameter `settings` is
// moved from by then, so later entries must read settings_.
ContentService::ContentService(Engine& engine, ContentSettings settings, std::unique_ptr<Transport> transport,
                               FileWriterFactory writers)
    : engine_(engine),
      settings_(std::move(settings)),
      address_(ContentAddress::parse(settings_.content_address)),
      base_(address_ ? address_->base : ""),
      transport_(transport ? std::move(transport) : make_default_transport()),
      cache_(cache_folder_of(settings_.data_folder), std::move(writers)) {
    // An offline service has no probe at all, so code using probe_ must test for offline or for
    // null first.
    if (!settings_.offline)
        probe_ = std::make_unique<ReachabilityProbe>(address_, settings_.probe_interval_seconds);
}

ContentService::~ContentService() {
    shutdown();
}

// The order matters. Transfers end by calling finish() on this object, so the transport is stopped
// first and the queue is cleared after it; clearing earlier would let the last results in again.
// The destructor calls this while the members still exist, and a second call is harmless to an
// already emptied queue.
void ContentService::shutdown() {
    transport_->shutdown();
    if (probe_) probe_->stop();
    std::lock_guard lock(finished_mutex_);
    finished_.clear();
}

// Offline wins even over a scripted answer, and testing it first keeps the last line from using
// the null probe_.
Reachability ContentService::reachability() const {
    if (settings_.offline) return Reachability::not_reachable;
    if (scripted_) return *scripted_;
    return probe_->current();
}

void ContentService::script_reachability(std::optional<Reachability> answer) {
    scripted_ = answer;
}

// The main-loop end of the queue that finish() fills. The device gets its reachability before any
// result is published, so both are current for the rest of the frame.
void ContentService::frame_start(Engine& engine) {
    engine.device().reachability = reachability();
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(finished_mutex_);
        // Taking the whole queue by swap lets the steps run without the lock. A worker that ends
        // meanwhile is not held up, and its result waits for the next frame.
        ready.swap(finished_);
    }
    for (auto& publish : ready) publish();
}

// Runs on workers and also on the calling thread, for fetches whose end is known at once. The
// notify comes after the lock is released, so a woken waiter can take the mutex straight away.
void ContentService::finish(std::function<void()> publish) {
    {
        std::lock_guard lock(finished_mutex_);
        finished_.push_back(std::move(publish));
    }
    result_queued_.notify_all();
}

// The predicate looks at the queue itself, so a result queued before the call returns true at once
// and a spurious wakeup does not count. Nothing is taken out: frame_start must still run to
// publish it.
bool ContentService::wait_for_result(std::chrono::duration<double> limit) {
    std::unique_lock lock(finished_mutex_);
    return result_queued_.wait_for(lock, limit, [this] { return !finished_.empty(); });
}

// Even a result known at once goes through the queue, so callers poll a cache hit exactly as they
// poll a download, and done_ is never set before the fetch is returned.
std::shared_ptr<PackageFetch> ContentService::finished_fetch(std::shared_ptr<ContentPackage> package,
                                                             std::string error, bool from_cache) {
    auto fetch = std::make_shared<PackageFetch>();
    fetch->from_cache_ = from_cache;
    publish(fetch, std::move(package), std::move(error));
    return fetch;
}

std::shared_ptr<PackageFetch> ContentService::fetch(const std::string& url, size_t max_bytes) {
    auto fetch = std::make_shared<PackageFetch>();
    auto body = std::make_shared<std::string>();
    TransferRequest request = request_into(url, max_bytes, body);
    // A raw pointer is enough here because on_done, in the same request, owns the fetch.
    request.on_progress = [raw = fetch.get()](double p) { raw->progress_ = p; };
    request.on_done = [this, fetch, body, url](const std::string& error) {
        // Collects the log lines written on this worker; take() hands them to publish, which
        // replays them on the main loop.
        content_log::Deferral deferral;
        const std::string name = package_name_of(url);
        if (!error.empty()) {
            log_transfer_end(name, url, error);
            return publish(fetch, nullptr, error, deferral.take());
        }
        // The transfer is over and nothing appends any more, so the bytes are moved into the
        // package instead of copied.
        auto package = ContentPackage::open_memory(std::move(*body), name);
        publish(fetch, package, package ? "" : "package " + name + " refused", deferral.take());
    };
    fetch->transfer_ = transport_->start(std::move(request));
    return fetch;
}

std::shared_ptr<PackageFetch> ContentService::fetch_cached(const std::string& url,
                                                           const ContentHash& expected, size_t max_bytes) {
    const std::string name = package_name_of(url);
    if (expected.is_zero()) {
        content_log::error("package " + name + ": no hash to fetch it by");
        return finished_fetch(nullptr, "no hash", false);
    }
    // A hit is opened on the calling thread and starts no transfer. If the file is refused, this
    // fetch ends with "refused"; open_cached has removed the entry, so a later call can download
    // it.
    if (cache_.verified_path(expected)) {
        auto package = open_cached(expected, name);
        return finished_fetch(package, package ? "" : "package " + name + " refused", true);
    }
    auto fetch = std::make_shared<PackageFetch>();
    start_download(fetch, url, expected, max_bytes);
    return fetch;
}

void ContentService::start_download(const std::shared_ptr<PackageFetch>& fetch, const std::string& url,
                                    const ContentHash& expected, size_t max_bytes) {
    // Shared because both callbacks need the writer: on_data fills it and on_done commits or
    // discards it.
    std::shared_ptr<PackageCacheWriter> writer = cache_.begin(expected);
    if (!writer) return publish(fetch, nullptr, "package cache cannot be written");
    TransferRequest request = request_for(url, max_bytes);
    request.on_data = [writer](const char* data, size_t size) { return writer->write(data, size); };
    request.on_progress = [raw = fetch.get()](double p) { raw->progress_ = p; };
    request.on_done = [this, fetch, writer, url, expected](const std::string& error) {
        content_log::Deferral deferral;
        std::string why;
        auto package = finish_download(*writer, url, expected, error, why);
        publish(fetch, std::move(package), std::move(why), deferral.take());
    };
    fetch->transfer_ = transport_->start(std::move(request));
}

// Returns the package, or null with `why` set. `error` is the transport's text, empty when the
// whole body arrived; only then is commit tried.
std::shared_ptr<ContentPackage> ContentService::finish_download(PackageCacheWriter& writer,
                                                                const std::string& url,
                                                                const ContentHash& expected,
                                                                const std::string& error, std::string& why) {
    const std::string name = package_name_of(url);
    std::shared_ptr<ContentPackage> package;
    // When a write fails the transport only knows that its sink refused data, so the writer's own
    // reason is tested first and replaces the general text.
    if (!error.empty() && !writer.failure().empty()) {
        why = writer.failure();
        content_log::error(why);
    } else if (!error.empty()) {
        why = "fetch of " + url + " failed: " + error;
        log_transfer_end(name, url, error);
    } else if (auto path = writer.commit()) {
        package = ContentPackage::open_file(*path, name);
        if (!package) cache_.remove(expected);
    }
    writer.discard();  // a failed download leaves no partial file, even while its transfer is still held
    // Reached with `why` still empty in two cases: commit gave no path, or the committed file was
    // refused as a package and removed from the cache.
    if (!package && why.empty()) why = "package " + name + " not verified";
    return package;
}

std::shared_ptr<WebRequest> ContentService::get(const std::string& url, size_t max_bytes) {
    auto web = std::make_shared<WebRequest>();
    auto body = std::make_shared<std::string>();
    TransferRequest request = request_into(url, max_bytes, body);
    // The web request is filled in by the queued step, not here on the worker. After an error the
    // text is left empty, so a partly received body is never shown to the game.
    request.on_done = [this, web, body](const std::string& error) {
        finish([web, body, error] {
            web->text_ = error.empty() ? std::move(*body) : "";
            web->error_ = error;
            web->done_ = true;
        });
    };
    web->transfer_ = transport_->start(std::move(request));
    return web;
}

std::shared_ptr<ContentPackage> ContentService::open_cached(const ContentHash& hash,
                                                            const std::string& name) {
    auto path = cache_.verified_path(hash);
    if (!path) return nullptr;
    auto package = ContentPackage::open_file(*path, name);
    // A file that matches its hash but is refused as a package would be refused every time, so it
    // is dropped. open_last_verified relies on this to move on to another candidate.
    if (!package) cache_.remove(hash);
    return package;
}

std::shared_ptr<ContentPackage> ContentService::open_last_verified(const std::string& name) {
    // Each failed candidate leaves the cache, so this ends.
    while (auto hash = cache_.last_verified())
        if (auto package = open_cached(*hash, name)) return package;
    return nullptr;
}

// The source is kept in sources_ as well as in the scene manager, because unload has to find it
// again from the package alone.
void ContentService::add_scene_source(const std::shared_ptr<ContentPackage>& package) {
    auto source = std::make_shared<PackageSceneSource>(package);
    engine_.scenes().add_source(source);
    sources_.push_back(std::move(source));
}

// Sources go before the archive is closed, so the scene manager no longer holds one for a closed
// package. The predicate removes each matching source from the manager as it goes, which also
// covers a package added twice.
void ContentService::unload(const std::shared_ptr<ContentPackage>& package, bool loaded_objects) {
    std::erase_if(sources_, [&](const std::shared_ptr<PackageSceneSource>& source) {
        if (source->package() != package) return false;
        engine_.scenes().remove_source(source);
        return true;
    });
    package->unload(loaded_objects);
}

}  // namespace skyramp
