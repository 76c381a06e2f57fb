#pragma once
// Serves one folder read-only over HTTP: GET and HEAD with Content-Length, no listings, nothing outside the
// folder. The tool and the tests run this same code; tests add their faults through the interceptor.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace skyramp {

struct ContentServerOptions {
    std::string root;
    std::string bind = "127.0.0.1";
    int port = 0;                       ///< 0: an ephemeral port
    uint64_t throttle_bytes_per_s = 0;  ///< 0: as fast as it goes
};

struct ServedRequest {
    std::string method;
    std::string path;
    int status = 0;
};

class ContentServer {
public:
    /// Sees each request first; returns true when it answered it itself.
    using Interceptor = std::function<bool(const httplib::Request&, httplib::Response&)>;

    explicit ContentServer(ContentServerOptions options);
    ~ContentServer();  // stop()
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    /// Binds and starts serving on a thread; the bound port, or nullopt after a message on stderr.
    std::optional<int> start();
    void stop();
    [[nodiscard]] int port() const { return port_; }

    void set_interceptor(Interceptor interceptor);
    /// Every request answered so far, in order.
    [[nodiscard]] std::vector<ServedRequest> requests() const;
    /// Called with each log line ("GET /gameplay 200 1234"); stderr by default.
    void set_log(std::function<void(const std::string&)> sink);

    /// The file under the root for a request path, or nullopt for anything outside it or not a file.
    [[nodiscard]] std::optional<std::string> resolve(const std::string& request_path) const;

private:
    void serve(const httplib::Request& request, httplib::Response& response);
    void serve_file(const httplib::Request& request, httplib::Response& response) const;
    void record(const httplib::Request& request, const httplib::Response& response);

    ContentServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> listening_{false};
    int port_ = 0;
    mutable std::mutex mutex_;
    Interceptor interceptor_;
    std::vector<ServedRequest> requests_;
    std::function<void(const std::string&)> log_;
};

}  // namespace skyramp
