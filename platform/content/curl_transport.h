#pragma once
// The desktop transport: libcurl, one worker thread per transfer, http, https and file addresses.

#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/content/transport.h"

namespace skyramp {

/// curl's global set-up, once per process, before any other curl call.
void init_curl_once();

class CurlTransport final : public Transport {
public:
    static constexpr long max_redirects = 5;

    CurlTransport();
    ~CurlTransport() override;
    [[nodiscard]] std::shared_ptr<TransferHandle> start(TransferRequest request) override;
    void shutdown() override;

private:
    struct Job;
    void reap_finished();

    std::mutex mutex_;
    std::list<std::shared_ptr<Job>> jobs_;
    bool shut_down_ = false;
};

}  // namespace skyramp
