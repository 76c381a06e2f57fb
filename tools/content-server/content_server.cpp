// File serving with streamed bodies, so a 512 MiB package never sits in memory, and a throttle for
// watching the progress bar by hand.
#include "tools/content-server/content_server.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace skyramp {
namespace fs = std::filesystem;
namespace {

constexpr size_t chunk_bytes = 256 << 10;

bool is_inside(const fs::path& root, const fs::path& path) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *r != *p) return false;
    return true;
}

}  // namespace

ContentServer::ContentServer(ContentServerOptions options)
    : options_(std::move(options)), log_([](const std::string& line) { std::cerr << line << "\n"; }) {}

ContentServer::~ContentServer() {
    stop();
}

void ContentServer::set_interceptor(Interceptor interceptor) {
    std::lock_guard lock(mutex_);
    interceptor_ = std::move(interceptor);
}

void ContentServer::set_log(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(mutex_);
    log_ = std::move(sink);
}

std::vector<ServedRequest> ContentServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<int> ContentServer::start() {
    server_ = std::make_unique<httplib::Server>();
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        serve(request, response);
    };
    server_->Get(".*", handler);
    // An idle kept-alive connection holds stop() until it times out; downloads are one request each.
    server_->set_keep_alive_timeout(1);
    port_ = options_.port == 0 ? server_->bind_to_any_port(options_.bind)
                               : (server_->bind_to_port(options_.bind, options_.port) ? options_.port : -1);
    if (port_ <= 0) {
        std::cerr << "content server: cannot listen on " << options_.bind << ":" << options_.port << "\n";
        server_.reset();
        return std::nullopt;
    }
    listening_ = true;
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listening_ = false;
    });
    // stop() is ignored until the server runs, so start() returns only once it does (or gave up).
    while (listening_ && !server_->is_running()) std::this_thread::yield();
    return port_;
}

void ContentServer::stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::optional<std::string> ContentServer::resolve(const std::string& request_path) const {
    if (request_path.find('\0') != std::string::npos || request_path.find('\\') != std::string::npos)
        return std::nullopt;
    std::error_code ec;
    const fs::path root = fs::canonical(options_.root, ec);
    if (ec) return std::nullopt;
    fs::path path = fs::weakly_canonical(root / fs::path(request_path).relative_path(), ec);
    // A folder stands for its page, so the browser build is served at its own address.
    if (!ec && fs::is_directory(path, ec)) path /= "index.html";
    if (ec || !is_inside(root, path) || !fs::is_regular_file(path, ec)) return std::nullopt;
    return path.string();
}

namespace {

/// The browser build's files need their types: a page, its script, and code it compiles while it streams.
const char* content_type(const fs::path& path) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".wasm", "application/wasm"}};
    for (auto [extension, type] : types)
        if (path.extension() == extension) return type;
    return "application/octet-stream";
}

}  // namespace

void ContentServer::serve(const httplib::Request& request, httplib::Response& response) {
    Interceptor interceptor;
    {
        std::lock_guard lock(mutex_);
        interceptor = interceptor_;
    }
    if (!(interceptor && interceptor(request, response))) serve_file(request, response);
    // Logged once the status is known: a body may stream for a long time, or stall.
    record(request, response);
}

void ContentServer::serve_file(const httplib::Request& request, httplib::Response& response) const {
    const auto path = resolve(request.path);
    if (!path) {
        response.status = 404;
        return;
    }
    std::error_code ec;
    const size_t size = fs::file_size(*path, ec);
    auto file = std::make_shared<std::ifstream>(*path, std::ios::binary);
    const uint64_t throttle = options_.throttle_bytes_per_s;
    response.status = 200;
    response.set_content_provider(
        size, content_type(*path), [file, throttle](size_t offset, size_t length, httplib::DataSink& sink) {
            // Small pieces when throttled, so a progress bar moves in many steps.
            const size_t piece =
                throttle ? std::max<size_t>(1, std::min<size_t>(chunk_bytes, throttle / 50)) : chunk_bytes;
            std::string buffer(std::min(piece, length), '\0');
            file->seekg(static_cast<std::streamoff>(offset));
            file->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            if (file->gcount() <= 0) return false;
            if (throttle)
                std::this_thread::sleep_for(
                    std::chrono::duration<double>(double(file->gcount()) / double(throttle)));
            return sink.write(buffer.data(), static_cast<size_t>(file->gcount()));
        });
}

void ContentServer::record(const httplib::Request& request, const httplib::Response& response) {
    std::function<void(const std::string&)> log;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({request.method, request.path, response.status});
        log = log_;
    }
    if (log) log(request.method + " " + request.path + " " + std::to_string(response.status));
}

}  // namespace skyramp
