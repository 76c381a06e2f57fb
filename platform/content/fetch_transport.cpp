// Each transfer is one emscripten fetch held in memory: browsers stream a body to wasm only through
// fetch's reader, and packages are small enough to arrive whole before they are written and hashed.
#include "platform/content/fetch_transport.h"

#include <emscripten/fetch.h>

#include <cstring>

namespace skyramp {

// Downloads each request with one browser fetch and hands the body over in a single on_data call.
// start() passes the job to the fetch as a raw pointer and lets the job own itself, so it outlives
// a caller that drops the handle. The success and error callbacks find the job again and go
// through end(), which closes the fetch before finish() reports through on_done, with an empty
// error for success.
struct FetchTransport::Job final : TransferHandle, std::enable_shared_from_this<Job> {
    TransferRequest request;
    emscripten_fetch_t* fetch = nullptr;
    std::weak_ptr<bool> transport_alive;
    std::shared_ptr<Job> self;  // kept until the browser reports the end
    bool over_limit = false;

    void cancel() override {
        if (!fetch) return;
        emscripten_fetch_close(fetch);  // no callback follows a close
        fetch = nullptr;
        finish("cancelled");
    }

    void finish(const std::string& error) {
        // The request is cleared before the callback runs, so a second finish() finds no on_done
        // and reports nothing.
        auto done = std::move(request.on_done);
        request = TransferRequest{};
        // self may be the last reference; keep holds the job alive until on_done has returned.
        auto keep = std::move(self);
        if (done) done(error);
    }

    static Job& of(emscripten_fetch_t* f) { return *static_cast<Job*>(f->userData); }

    static void on_success(emscripten_fetch_t* f) {
        Job& job = of(f);
        std::string error;
        // A response without a stated length passes on_progress with totalBytes 0, so its size is
        // checked here, before on_data sees a byte.
        if (f->numBytes > job.request.max_bytes)
            error = "body larger than " + std::to_string(job.request.max_bytes) + " bytes";
        else if (job.request.on_data && f->numBytes &&
                 !job.request.on_data(f->data, static_cast<size_t>(f->numBytes)))
            error = "write failed";
        if (error.empty() && job.request.on_progress) job.request.on_progress(1.0);
        job.end(f, error);
    }

    static void on_error(emscripten_fetch_t* f) {
        Job& job = of(f);
        // Status 0 means that no HTTP answer came, while 404 gives "HTTP status 404". The text is
        // built before finish() clears the request it reads from.
        job.end(f, job.over_limit ? "body larger than " + std::to_string(job.request.max_bytes) + " bytes"
                   : f->status    ? "HTTP status " + std::to_string(f->status)
                                  : std::string("cannot reach ") + job.request.url);
    }

    static void on_progress(emscripten_fetch_t* f) {
        Job& job = of(f);
        if (f->totalBytes > job.request.max_bytes) {
            job.over_limit = true;
            emscripten_fetch_close(f);
            job.fetch = nullptr;
            job.finish("body larger than " + std::to_string(job.request.max_bytes) + " bytes");
            return;
        }
        if (f->totalBytes > 0 && job.request.on_progress)
            job.request.on_progress(static_cast<double>(f->dataOffset + f->numBytes) /
                                    static_cast<double>(f->totalBytes));
    }

    void end(emscripten_fetch_t* f, const std::string& error) {
        emscripten_fetch_close(f);
        fetch = nullptr;
        // The transport holds the only strong reference to the flag, so once it is destroyed even
        // a good result ends as cancelled.
        finish(transport_alive.expired() ? "cancelled" : error);
    }
};

FetchTransport::~FetchTransport() {
    shutdown();
}

std::shared_ptr<TransferHandle> FetchTransport::start(TransferRequest request) {
    auto job = std::make_shared<Job>();
    job->request = std::move(request);
    job->transport_alive = alive_;
    // After shutdown() the caller still gets a handle, but on_done has already run by the time
    // start() returns.
    if (!*alive_) {
        job->finish("cancelled");
        return job;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(job->request.stall_seconds * 1000);
    attr.onsuccess = &Job::on_success;
    attr.onerror = &Job::on_error;
    attr.onprogress = &Job::on_progress;
    attr.userData = job.get();
    // userData owns nothing, so this reference must exist before the fetch starts.
    job->self = job;
    job->fetch = emscripten_fetch(&attr, job->request.url.c_str());
    return job;
}

void FetchTransport::shutdown() {
    // Transfers still running end as cancelled; the game holds their handles and cancels them itself.
    *alive_ = false;
}

std::unique_ptr<Transport> make_default_transport() {
    return std::make_unique<FetchTransport>();
}

}  // namespace skyramp
