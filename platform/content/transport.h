#pragma once
// How bytes come from a content address. The desktop uses libcurl on worker threads; a browser build
// brings its own. Callbacks run on the transport's threads.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace skyramp {

struct TransferRequest {
    std::string url;
    size_t max_bytes = 0;       ///< a larger body is an error
    double stall_seconds = 30;  ///< a transfer that receives nothing this long is aborted
    /// Each piece of the body; returning false aborts the transfer (a write failed).
    std::function<bool(const char* data, size_t size)> on_data;
    /// 0..1 while the size is known.
    std::function<void(double)> on_progress;
    /// Exactly once: empty `error` on success; also after cancel ("cancelled").
    std::function<void(const std::string& error)> on_done;
};

class TransferHandle {
public:
    virtual ~TransferHandle() = default;
    /// Stops the transfer soon; on_done still follows.
    virtual void cancel() = 0;
};

class Transport {
public:
    virtual ~Transport() = default;
    [[nodiscard]] virtual std::shared_ptr<TransferHandle> start(TransferRequest request) = 0;
    /// Cancels every transfer and waits for its worker; no callback runs afterwards.
    virtual void shutdown() = 0;
};

/// The build's own transport: libcurl on the desktop, the page's fetch in the browser.
[[nodiscard]] std::unique_ptr<Transport> make_default_transport();

}  // namespace skyramp
