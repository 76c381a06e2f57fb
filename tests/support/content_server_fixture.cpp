// The fault layer over the content server's own code, for tests that need a misbehaving server.
#include "tests/support/content_server_fixture.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

namespace skyramp::testing {
namespace {

// Faults are keyed by bare file name, so "/a/gameplay" and "/gameplay" both give "gameplay". A
// path without a slash is returned as it is.
std::string file_name_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Binary mode keeps the bytes and the length exact on platforms that translate line ends.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ContentServerFixture::ContentServerFixture(std::string root, uint64_t throttle_bytes_per_s)
    : root_(std::move(root)), throttle_(throttle_bytes_per_s) {
    start();
}

ContentServerFixture::~ContentServerFixture() {
    stop();
}

std::string ContentServerFixture::url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

// The first start passes port 0 and stores the port the server reports; later starts pass that
// stored port, so url() stays valid across stop() and start(). Calling it while a server exists
// does nothing.
void ContentServerFixture::start() {
    if (server_) return;
    {
        std::lock_guard lock(mutex_);
        // A release stays in force until here, so without this reset stalls on a restarted server
        // would end at once.
        stalls_released_ = false;
    }
    server_ = std::make_unique<ContentServer>(ContentServerOptions{root_, "127.0.0.1", port_, throttle_});
    server_->set_log([](const std::string&) {});
    server_->set_interceptor([this](const httplib::Request& request, httplib::Response& response) {
        return intercept(request, response);
    });
    if (auto port = server_->start()) port_ = *port;
}

// Stalled responses are released first, because a handler still waiting on `released_` could not
// finish while the server shuts down. The request log belongs to the server, so it is copied to
// `earlier_` before the server is destroyed.
void ContentServerFixture::stop() {
    if (!server_) return;
    release_stalls();
    server_->stop();
    auto served = server_->requests();
    std::lock_guard lock(mutex_);
    earlier_.insert(earlier_.end(), served.begin(), served.end());
    server_.reset();
}

void ContentServerFixture::set_fault(const std::string& file, ServerFault fault) {
    std::lock_guard lock(mutex_);
    faults_[file] = fault;
}

// The flag is set under the mutex the waiting handlers use, so a handler cannot miss the wake-up
// between checking the flag and going to sleep.
void ContentServerFixture::release_stalls() {
    {
        std::lock_guard lock(mutex_);
        stalls_released_ = true;
    }
    released_.notify_all();
}

// Requests of stopped servers come first, then those of the running one, so the lines stay in
// order across restarts.
std::vector<std::string> ContentServerFixture::requests() const {
    std::vector<ServedRequest> all;
    {
        std::lock_guard lock(mutex_);
        all = earlier_;
    }
    if (server_) {
        auto served = server_->requests();
        all.insert(all.end(), served.begin(), served.end());
    }
    std::vector<std::string> lines;
    for (const auto& r : all) lines.push_back(r.method + " " + r.path + " " + std::to_string(r.status));
    return lines;
}

// The space after the file name keeps "GET /gameplay" from also counting "GET /gameplay2 200". The
// file must lie directly under the root, unlike in set_fault(), which matches the last path
// component.
size_t ContentServerFixture::count(const std::string& method, const std::string& file) const {
    size_t n = 0;
    for (const std::string& line : requests())
        if (line.starts_with(method + " /" + file + " ")) ++n;
    return n;
}

// Returning false leaves the request to the server's normal handling. The faults that send file
// content need a path that resolves; not_found and not_archive send none, so they also work for
// files that do not exist.
bool ContentServerFixture::intercept(const httplib::Request& request, httplib::Response& response) {
    ServerFault fault = ServerFault::none;
    {
        std::lock_guard lock(mutex_);
        auto it = faults_.find(file_name_of(request.path));
        if (it != faults_.end()) fault = it->second;
    }
    if (fault == ServerFault::none) return false;
    auto path = server_->resolve(request.path);
    if (!path && fault != ServerFault::not_found && fault != ServerFault::not_archive) return false;
    serve_fault(fault, path.value_or(""), response);
    return true;
}

void ContentServerFixture::serve_fault(ServerFault fault, const std::string& path,
                                       httplib::Response& response) {
    switch (fault) {
        case ServerFault::not_found:
            response.status = 404;
            return;
        case ServerFault::not_archive:
            response.set_content("<html>maintenance</html>\n", "text/html");
            return;
        case ServerFault::wrong_bytes: {
            std::string bytes = read_all(path);
            // Flipping the lowest bit of the middle byte changes the content but not the length,
            // so a size check alone does not notice it. For 5 bytes it is the byte at index 2; an
            // empty file stays empty.
            if (!bytes.empty()) bytes[bytes.size() / 2] ^= 0x01;
            response.set_content(bytes, "application/octet-stream");
            return;
        }
        case ServerFault::drop_mid_body:
        case ServerFault::stall: {
            // The content provider runs after this function has returned, so it shares ownership
            // of the bytes.
            auto bytes = std::make_shared<std::string>(read_all(path));
            const bool stall = fault == ServerFault::stall;
            response.set_content_provider(
                bytes->size(), "application/octet-stream",
                [this, bytes, stall](size_t offset, size_t, httplib::DataSink& sink) {
                    // The full size is announced but only half is sent. For 10 bytes the call at
                    // offset 0 writes 5, and the call at offset 5 returns false, which aborts the
                    // response; a stall waits before that.
                    const size_t half = bytes->size() / 2;
                    if (offset < half) return sink.write(bytes->data() + offset, half - offset);
                    if (stall) {
                        std::unique_lock lock(mutex_);
                        released_.wait(lock, [this] { return stalls_released_; });
                    }
                    return false;
                });
            return;
        }
        case ServerFault::none:
            return;
    }
}

}  // namespace skyramp::testing
