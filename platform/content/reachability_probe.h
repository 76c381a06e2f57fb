#pragma once
// Answers "is the content address reachable" without blocking a frame: a file address while its folder
// exists, an http(s) address by a background connect to its host.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/content/content_address.h"
#include "platform/device/device.h"

namespace skyramp {

class ReachabilityProbe {
public:
    /// No address (refused) is never reachable.
    ReachabilityProbe(std::optional<ContentAddress> address, double interval_seconds);
    ~ReachabilityProbe();
    ReachabilityProbe(const ReachabilityProbe&) = delete;
    ReachabilityProbe& operator=(const ReachabilityProbe&) = delete;

    /// The latest answer; reachable until the first probe says otherwise.
    [[nodiscard]] Reachability current();
    void stop();
    /// Tests: blocks until `count` more probes of an http(s) address finished; false when `limit` passed.
    [[nodiscard]] bool wait_for_probes(int count, std::chrono::duration<double> limit);

private:
    void run();
    [[nodiscard]] bool probe_http() const;

    std::optional<ContentAddress> address_;
    double interval_;
    std::atomic<bool> reachable_{true};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    long probes_done_ = 0;
    std::condition_variable probed_;
    std::thread worker_;
};

}  // namespace skyramp
