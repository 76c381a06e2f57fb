// Each transfer runs a curl multi handle on its own thread, so cancel can wake it at once instead of waiting
// for curl's next progress call.
#include "platform/content/curl_transport.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>

namespace skyramp {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int poll_ms = 100;

bool is_http(const std::string& url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// Stream output keeps the message short: 30 becomes "30" and 2.5 becomes "2.5", where
// std::to_string would give "30.000000".
std::string seconds_text(double s) {
    std::ostringstream text;
    text << s;
    return text.str();
}

}  // namespace

// One transfer with its thread and multi handle. Other threads only set `cancelled`, wake the
// handle and read `finished`, which is why those two flags are atomic; the counters and error
// flags belong to the worker and need no lock.
struct CurlTransport::Job final : TransferHandle {
    explicit Job(TransferRequest r) : request(std::move(r)), multi(curl_multi_init()) {}
    ~Job() override {
        // The thread uses `multi` until it ends, so it is joined before the handle is freed.
        if (thread.joinable()) thread.join();
        curl_multi_cleanup(multi);
    }

    void cancel() override {
        cancelled = true;
        curl_multi_wakeup(multi);
    }

    // The thread's whole work. `finished` is set last, after on_done has returned, so whoever sees
    // it true can join with almost no wait.
    void run() {
        const std::string error = transfer();
        // The callbacks hold their owners (a fetch that holds this job): drop them before reporting.
        auto done = std::move(request.on_done);
        request = TransferRequest{};
        done(error);
        finished = true;
    }

    // The result is read before the easy handle is freed, and the handle leaves the multi handle
    // before its cleanup, as libcurl requires. Both steps also run after a cancel or a stall.
    std::string transfer() {
        CURL* easy = curl_easy_init();
        configure(easy);
        curl_multi_add_handle(multi, easy);
        last_data = Clock::now();
        std::string error = perform();
        if (error.empty()) error = result_of(easy);
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        return error;
    }

    void configure(CURL* easy) {
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
        // Narrower than the line above: a file address may be asked for directly, but no server
        // can redirect a transfer to a local file.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, max_redirects);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);  // one request per transfer: close at its end
        // Stops a body whose announced length is already too large before it is received. A server
        // that announces no length is caught by the count in on_write.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L << 10);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Job::on_write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Job::on_info);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    }

    /// Runs the transfer to its end; an error of our own (cancel, stall) or "".
    std::string perform() {
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) return "transfer failed";
            // Tested before `running`, so a transfer that completes in the same step as its cancel
            // still reports "cancelled".
            if (cancelled) return "cancelled";
            // last_data starts at the transfer's start, so connecting counts too: with a limit of
            // 30, a server that sends no body for just over 30 s ends it. Each block of data
            // restarts the time.
            if (Clock::now() - last_data > std::chrono::duration<double>(request.stall_seconds))
                return "no data for " + seconds_text(request.stall_seconds) + " s";
            // Sleeps until there is network activity, cancel() wakes it or 100 ms pass. The time
            // limit makes the stall test run even when nothing arrives.
            if (running) curl_multi_poll(multi, nullptr, 0, poll_ms, nullptr);
        }
        return "";
    }

    std::string result_of(CURL* easy) {
        int left = 0;
        CURLcode code = CURLE_OK;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE) code = message->data.result;
        // Our own flags come before curl's code, because curl reports both cases merely as a
        // failed write.
        if (over_limit) return "body larger than " + std::to_string(request.max_bytes) + " bytes";
        if (sink_failed) return "write failed";
        if (code != CURLE_OK) return error_buffer[0] ? std::string(error_buffer) : curl_easy_strerror(code);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // FAILONERROR only covers statuses from 400 up, so a 304, for example, would otherwise
        // pass as success. File transfers have no status and skip the test.
        if (is_http(request.url) && (status < 200 || status > 299))
            return "HTTP status " + std::to_string(status);
        return "";
    }

    // curl passes 1 as the second argument, so the third is the byte count. Returning fewer bytes
    // than were given makes curl abort, and the flag set beforehand tells result_of why. The block
    // that crosses the limit is not passed on.
    static size_t on_write(char* data, size_t, size_t size, void* self) {
        auto& job = *static_cast<Job*>(self);
        job.last_data = Clock::now();
        job.received += size;
        if (job.received > job.request.max_bytes) {
            job.over_limit = true;
            return 0;
        }
        if (job.request.on_data && !job.request.on_data(data, size)) {
            job.sink_failed = true;
            return 0;
        }
        return size;
    }

    // A total of 0 means the length is not known, so no progress is reported and the division is
    // skipped. A nonzero return makes curl abort, which lets a cancel take effect inside
    // curl_multi_perform too.
    static int on_info(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto& job = *static_cast<Job*>(self);
        if (total > 0 && job.request.on_progress)
            job.request.on_progress(std::min(1.0, static_cast<double>(now) / static_cast<double>(total)));
        return job.cancelled ? 1 : 0;
    }

    TransferRequest request;
    CURLM* multi;
    std::thread thread;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    Clock::time_point last_data;
    size_t received = 0;
    bool over_limit = false;
    bool sink_failed = false;
    char error_buffer[CURL_ERROR_SIZE] = {};
};

// curl's global setup is meant to run once per process, so several transports, even on different
// threads, share this flag.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlTransport::CurlTransport() {
    init_curl_once();
}

CurlTransport::~CurlTransport() {
    shutdown();
}

std::shared_ptr<TransferHandle> CurlTransport::start(TransferRequest request) {
    std::lock_guard lock(mutex_);
    reap_finished();
    auto job = std::make_shared<Job>(std::move(request));
    if (shut_down_) {
        job->request.on_done("cancelled");
        return job;
    }
    // The raw pointer stays valid because jobs_ keeps the job until its thread has been joined,
    // even if the caller drops the handle.
    job->thread = std::thread([raw = job.get()] { raw->run(); });
    jobs_.push_back(job);
    return job;
}

// The caller holds mutex_. Running jobs are passed over, so start() is not held up by them;
// joining before the erase leaves ~Job no thread to wait for.
void CurlTransport::reap_finished() {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (!(*it)->finished) {
            ++it;
            continue;
        }
        (*it)->thread.join();
        it = jobs_.erase(it);
    }
}

void CurlTransport::shutdown() {
    std::list<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(mutex_);
        // Set under the same lock as the swap, so no job can slip into jobs_ afterwards and miss
        // being joined.
        shut_down_ = true;
        jobs.swap(jobs_);
    }
    // All jobs are cancelled before the first join, so they wind down together instead of one
    // after another. The lock is already released, so a callback that calls start() cannot
    // deadlock with the join.
    for (auto& job : jobs) job->cancel();
    for (auto& job : jobs) job->thread.join();
}

std::unique_ptr<Transport> make_default_transport() {
    return std::make_unique<CurlTransport>();
}

}  // namespace skyramp
