#pragma once
// A package on its way, polled by the game each frame. done() and the result change only at the start of a
// frame; progress() moves at any time.

#include <atomic>
#include <memory>
#include <string>

#include "platform/content/content_package.h"

namespace skyramp {

class TransferHandle;

class PackageFetch {
public:
    [[nodiscard]] bool done() const { return done_; }
    /// 0..1 of the body, 1 once done.
    [[nodiscard]] double progress() const { return done_ ? 1.0 : progress_.load(); }
    /// The package, or null when the fetch failed or was cancelled.
    [[nodiscard]] const std::shared_ptr<ContentPackage>& package() const { return package_; }
    /// Why there is no package ("" when there is one); already written as one error line.
    [[nodiscard]] const std::string& error() const { return error_; }
    /// True when a cached fetch found its package in the cache and did not touch the network.
    [[nodiscard]] bool from_cache() const { return from_cache_; }
    /// Stops the download; the fetch ends without a package and nothing enters the cache.
    void cancel();

private:
    friend class ContentService;
    bool done_ = false;
    bool from_cache_ = false;
    std::atomic<double> progress_{0};
    std::shared_ptr<ContentPackage> package_;
    std::string error_;
    std::shared_ptr<TransferHandle> transfer_;
};

}  // namespace skyramp
