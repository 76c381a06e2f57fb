#pragma once
// The browser's transport: the page's fetch, for http and https addresses of the page's own site. Its
// callbacks run on the browser's event loop, between frames.

#include <memory>

#include "platform/content/transport.h"

namespace skyramp {

class FetchTransport final : public Transport {
public:
    ~FetchTransport() override;
    [[nodiscard]] std::shared_ptr<TransferHandle> start(TransferRequest request) override;
    void shutdown() override;

    struct Job;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace skyramp
