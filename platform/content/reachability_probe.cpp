// A connect to the content host stands for "the network is there"; it never blocks the frame.
#include "platform/content/reachability_probe.h"

#include <curl/curl.h>

#include <chrono>
#include <filesystem>

#include "platform/content/curl_transport.h"

namespace skyramp {

// Only an http(s) address gets a worker thread. A missing address or a file address is answered
// directly in current(), so stop() has to cope with a thread that was never started.
ReachabilityProbe::ReachabilityProbe(std::optional<ContentAddress> address, double interval_seconds)
    : address_(std::move(address)), interval_(interval_seconds) {
    init_curl_once();
    if (address_ && !address_->is_file) worker_ = std::thread([this] { run(); });
}

ReachabilityProbe::~ReachabilityProbe() {
    stop();
}

void ReachabilityProbe::stop() {
    {
        // The flag changes under the mutex so the worker cannot check it, miss the notify and then
        // sleep a whole interval. The join may last until a connect in progress ends or times out.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

Reachability ReachabilityProbe::current() {
    if (!address_) return Reachability::not_reachable;
    if (address_->is_file) {
        std::error_code ec;
        return std::filesystem::is_directory(address_->folder, ec) ? Reachability::via_local_area
                                                                   : Reachability::not_reachable;
    }
    return reachable_ ? Reachability::via_local_area : Reachability::not_reachable;
}

bool ReachabilityProbe::probe_http() const {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, address_->base.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // The perform call returns once the connection stands, without sending a request.
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    const bool ok = curl_easy_perform(easy) == CURLE_OK;
    curl_easy_cleanup(easy);
    return ok;
}

bool ReachabilityProbe::wait_for_probes(int count, std::chrono::duration<double> limit) {
    std::unique_lock lock(mutex_);
    // Counts from the probes finished so far, so a probe already in flight counts as the first of
    // the new ones.
    const long target = probes_done_ + count;
    return probed_.wait_for(lock, limit, [&] { return probes_done_ >= target; });
}

void ReachabilityProbe::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The connect runs unlocked, otherwise stop() and wait_for_probes() would block on it for
        // up to its timeout.
        lock.unlock();
        reachable_ = probe_http();
        lock.lock();
        ++probes_done_;
        probed_.notify_all();
        wake_.wait_for(lock, std::chrono::duration<double>(interval_), [this] { return stopping_; });
    }
}

}  // namespace skyramp
