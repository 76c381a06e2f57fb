#pragma once
// A content server on 127.0.0.1 and an ephemeral port for one test, with the faults the tests need.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/content-server/content_server.h"

namespace skyramp::testing {

enum class ServerFault {
    none,
    drop_mid_body,  ///< sends half of the body, then closes the connection
    stall,          ///< sends half of the body, then nothing until release_stalls() or stop()
    not_found,      ///< 404
    not_archive,    ///< 200 with a text body
    wrong_bytes,    ///< the file with one byte flipped
};

class ContentServerFixture {
public:
    /// Serves `root` at once; `throttle` bytes per second, 0 unthrottled.
    explicit ContentServerFixture(std::string root, uint64_t throttle_bytes_per_s = 0);
    ~ContentServerFixture();

    /// "http://127.0.0.1:PORT/"
    [[nodiscard]] std::string url() const;
    [[nodiscard]] int port() const { return port_; }
    /// Applies to every later request of `file` ("gameplay", "AssetBundles", "Version.txt").
    void set_fault(const std::string& file, ServerFault fault);
    void release_stalls();
    /// Stops answering (the port closes); start() serves again on the same port.
    void stop();
    void start();

    /// Requests so far, as "GET /gameplay 200".
    [[nodiscard]] std::vector<std::string> requests() const;
    [[nodiscard]] size_t count(const std::string& method, const std::string& file) const;

private:
    bool intercept(const httplib::Request& request, httplib::Response& response);
    void serve_fault(ServerFault fault, const std::string& path, httplib::Response& response);

    std::string root_;
    uint64_t throttle_;
    int port_ = 0;
    std::unique_ptr<ContentServer> server_;
    std::vector<ServedRequest> earlier_;  // requests of servers stopped before
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stalls_released_ = false;
    std::map<std::string, ServerFault> faults_;
};

}  // namespace skyramp::testing
