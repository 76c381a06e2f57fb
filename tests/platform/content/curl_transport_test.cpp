// The desktop transport against the content server on 127.0.0.1: faults, bounds, redirects, progress.
#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <mutex>

#include "platform/content/curl_transport.h"
#include "tests/platform/content/content_test_folder.h"
#include "tests/support/content_server_fixture.h"

namespace skyramp::testing {
namespace {

struct Outcome {
    std::string error;
    std::string body;
    std::vector<double> progress;
};

/// Runs one transfer and waits for its end (bounded, so a hang fails instead of blocking the suite).
Outcome transfer(Transport& transport, const std::string& url, size_t max_bytes = 1 << 20,
                 double stall_seconds = 30) {
    // The callbacks share ownership of the outcome and the promise, so one that arrives after the
    // bounded wait has given up still writes to live memory.
    auto outcome = std::make_shared<Outcome>();
    auto done = std::make_shared<std::promise<void>>();
    TransferRequest request;
    request.url = url;
    request.max_bytes = max_bytes;
    request.stall_seconds = stall_seconds;
    request.on_data = [outcome](const char* data, size_t size) {
        outcome->body.append(data, size);
        return true;
    };
    request.on_progress = [outcome](double p) {
        // Equal neighbours are dropped, so the vector's size counts real steps. A value that falls
        // is kept, which lets the callers' is_sorted checks notice it.
        if (outcome->progress.empty() || outcome->progress.back() != p) outcome->progress.push_back(p);
    };
    request.on_done = [outcome, done](const std::string& error) {
        outcome->error = error;
        // The error is stored before the promise is fulfilled, so the waiting thread sees it once
        // the future is ready. A second call would throw, so the end must be reported once.
        done->set_value();
    };
    auto handle = transport.start(std::move(request));
    // ASSERT macros need a void function, so a timeout is recorded as a failure here and the
    // outcome gathered so far is still returned.
    EXPECT_EQ(done->get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    return *outcome;
}

class CurlTransportTest : public ::testing::Test {
protected:
    CurlTransportTest() {
        payload_ = std::string(300 << 10, '\0');
        // The product alone repeats every 256 bytes; the shifted index changes the pattern from
        // one 512-byte block to the next, so a lost or swapped block shows. Byte 0 is 0, while
        // byte 512 is 0 ^ 1 = 1.
        for (size_t i = 0; i < payload_.size(); ++i) payload_[i] = static_cast<char>((i * 131) ^ (i >> 9));
        write_bytes(folder_ / "gameplay", payload_);
        write_bytes(folder_ / "Version.txt", "version 1\n");
    }
    TestFolder folder_;
    std::string payload_;
    // Declared last and so destroyed first, before the folder its transfers may read from is
    // removed.
    CurlTransport transport_;
};

TEST_F(CurlTransportTest, FetchesOverHttpAndFileWithRisingProgress) {
    ContentServerFixture server(folder_.path().string());
    const Outcome http = transfer(transport_, server.url() + "gameplay");
    EXPECT_EQ(http.error, "");
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing 300 KiB of binary, as EXPECT_EQ
    // would.
    EXPECT_TRUE(http.body == payload_);
    const Outcome file = transfer(transport_, "file://" + folder_.path().string() + "/gameplay");
    EXPECT_EQ(file.error, "");
    EXPECT_TRUE(file.body == payload_);
    for (const Outcome* o : {&http, &file}) {
        // Must be an ASSERT, since back() on an empty vector is undefined.
        ASSERT_FALSE(o->progress.empty());
        EXPECT_DOUBLE_EQ(o->progress.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(o->progress.begin(), o->progress.end()));
    }
}

TEST_F(CurlTransportTest, SlowServerCompletesWithProgressInManySteps) {
    // The second argument limits the rate: 307200 bytes at 1048576 a second take about 0.29 s,
    // long enough for progress to be reported in between.
    ContentServerFixture server(folder_.path().string(), 1 << 20);  // ~0.3 s for the body
    const Outcome slow = transfer(transport_, server.url() + "gameplay");
    EXPECT_EQ(slow.error, "");
    EXPECT_TRUE(slow.body == payload_);
    EXPECT_GE(slow.progress.size(), 10u);
    EXPECT_TRUE(std::is_sorted(slow.progress.begin(), slow.progress.end()));
    EXPECT_DOUBLE_EQ(slow.progress.back(), 1.0);
}

// One row of the fault table: the fault the server plays and the text the transfer must then
// report.
struct FaultCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    ServerFault fault;
    const char* error;  ///< part of the transfer's error
};

class CurlTransportFaultTest : public CurlTransportTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CurlTransportFaultTest, EndsWithAnError) {
    ContentServerFixture server(folder_.path().string());
    server.set_fault("gameplay", GetParam().fault);
    // The short stall limit ends the stalled row after half a second instead of the default 30.
    // The same 0.5 appears in that row's expected message, so the two change together.
    const Outcome outcome = transfer(transport_, server.url() + "gameplay", 1 << 20, 0.5);
    EXPECT_NE(outcome.error.find(GetParam().error), std::string::npos) << outcome.error;
    // Exactly one request shows that the transport reports the fault and does not retry by itself.
    EXPECT_EQ(server.count("GET", "gameplay"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, CurlTransportFaultTest,
                         ::testing::Values(FaultCase{"dropped", ServerFault::drop_mid_body,
                                                     "transfer closed"},
                                           FaultCase{"stalled", ServerFault::stall, "no data for 0.5"},
                                           FaultCase{"not_found", ServerFault::not_found, "404"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CurlTransportTest, BodyLargerThanItsBoundIsAnError) {
    ContentServerFixture server(folder_.path().string());
    // The bound is 65536 bytes against a payload of 307200. Finding the text at position 0 means
    // the error starts with it; a missing text gives npos and fails.
    EXPECT_EQ(
        transfer(transport_, server.url() + "gameplay", 64 << 10).error.find("Maximum file size exceeded"),
        0u);
    EXPECT_EQ(transfer(transport_, server.url() + "missing").error, "The requested URL returned error: 404");
}

/// A server whose "/r/N" redirects to "/r/N-1" and "/r/0" to the file; "/to/ADDRESS" redirects there.
class RedirectServer {
public:
    explicit RedirectServer(const std::string& root) : server_(ContentServerOptions{root}) {
        server_.set_log([](const std::string&) {});
        // The interceptor returns true when it has answered. False leaves the request to the
        // content server, which is how "/gameplay", the end of each chain, delivers the file.
        server_.set_interceptor([](const httplib::Request& request, httplib::Response& response) {
            if (request.path.starts_with("/to/")) {
                response.set_redirect(request.path.substr(4));
                return true;
            }
            if (!request.path.starts_with("/r/")) return false;
            const int n = std::stoi(request.path.substr(3));
            response.set_redirect(n == 0 ? "/gameplay" : "/r/" + std::to_string(n - 1));
            return true;
        });
        // A server that fails to start leaves port 0, and the transfers then fail in the test's
        // own expectations.
        port_ = server_.start().value_or(0);
    }
    [[nodiscard]] std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    ContentServer server_;
    int port_ = 0;
};

TEST_F(CurlTransportTest, FollowsAtMostFiveRedirectsToHttpOnly) {
    RedirectServer server(folder_.path().string());
    // The chain is /r/4, /r/3, /r/2, /r/1, /r/0, /gameplay: six requests joined by five redirects,
    // exactly the limit. Starting at /r/5 needs a sixth.
    const Outcome five = transfer(transport_, server.url("/r/4"));  // 4 hops + the one to the file
    EXPECT_EQ(five.error, "");
    EXPECT_TRUE(five.body == payload_);
    EXPECT_NE(transfer(transport_, server.url("/r/5")).error.find("Maximum (5) redirects followed"),
              std::string::npos);
    const std::string to_file = "/to/file://" + folder_.path().string() + "/gameplay";
    // The same kind of file URL works when asked for directly, as the first test does; only
    // reaching it through a redirect is refused.
    EXPECT_NE(transfer(transport_, server.url(to_file)).error.find("not supported"), std::string::npos);
}

TEST_F(CurlTransportTest, UntrustedCertificateIsRefused) {
    const std::string cert = folder_ / "cert.pem", key = folder_ / "key.pem";
    // The certificate is self-signed, so no authority the client knows vouches for it, although
    // its name matches the address. This needs the openssl command on the machine.
    const std::string make_cert =
        "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " + key + " -out " +
        cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make_cert.c_str()), 0);
    httplib::SSLServer server(cert.c_str(), key.c_str());
    server.Get("/gameplay",
               [](const httplib::Request&, httplib::Response& r) { r.set_content("x", "text/plain"); });
    // Binding before the thread starts makes the port known here and lets the system choose a free
    // one.
    const int port = server.bind_to_any_port("127.0.0.1");
    // The loop below waits until the server is listening, so that stop() has a running server to
    // end and join() can return.
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
    const Outcome outcome = transfer(transport_, "https://127.0.0.1:" + std::to_string(port) + "/gameplay");
    server.stop();
    serving.join();
    EXPECT_NE(outcome.error.find("SSL certificate problem"), std::string::npos) << outcome.error;
    // An empty body shows that the refusal came before any content was handed over.
    EXPECT_EQ(outcome.body, "");
}

TEST_F(CurlTransportTest, CancelAndShutdownEndAStalledTransfer) {
    ContentServerFixture server(folder_.path().string());
    server.set_fault("gameplay", ServerFault::stall);
    auto done = std::make_shared<std::promise<std::string>>();
    TransferRequest request;
    request.url = server.url() + "gameplay";
    request.max_bytes = 1 << 20;
    std::promise<void> first_bytes;
    bool told = false;
    request.on_data = [&](const char*, size_t) {
        // on_data may come once per chunk, but a promise can be fulfilled only once. The exchange
        // returns the old flag, which is false just the first time.
        if (!std::exchange(told, true)) first_bytes.set_value();
        return true;
    };
    request.on_done = [done](const std::string& error) { done->set_value(error); };
    auto handle = transport_.start(std::move(request));
    // Waiting for data makes sure that cancel() hits a transfer already in its body, not one still
    // connecting.
    ASSERT_EQ(first_bytes.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    handle->cancel();
    auto ended = done->get_future();
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(ended.get(), "cancelled");

    // Shutdown cancels what still runs and joins it.
    auto again = std::make_shared<std::promise<std::string>>();
    TransferRequest second;
    second.url = server.url() + "gameplay";
    second.max_bytes = 1 << 20;
    second.on_done = [again](const std::string& error) { again->set_value(error); };
    auto second_handle = transport_.start(std::move(second));
    // Nothing waits for the second transfer to get going, so shutdown may meet it at any stage.
    transport_.shutdown();
    auto second_end = again->get_future();
    // The zero timeout is the point: on_done must already have run by the time shutdown() returns.
    ASSERT_EQ(second_end.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(second_end.get(), "cancelled");
}

}  // namespace
}  // namespace skyramp::testing
