// The content server serves its folder and nothing else: GET and HEAD with lengths, no listings.
#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/platform/content/content_test_folder.h"
#include "tests/support/content_server_fixture.h"
#include "tools/content-server/content_server.h"

namespace skyramp::testing {
namespace fs = std::filesystem;
namespace {

// Starts a content server on a temporary folder and checks its answers with an HTTP client on
// 127.0.0.1. The served folder "root" has a neighbour, "secret", and holds a link to it, so the
// refusal table can try to reach outside by path and by link. The server's log callback fills
// lines_ under a mutex, as requests are handled on other threads than the test's. A separate test
// covers the fixture that other suites use to stop and restart a server.
class ContentServerTest : public ::testing::Test {
protected:
    ContentServerTest() {
        fs::create_directories(folder_.path() / "root" / "sub");
        write_bytes(folder_.path() / "root" / "gameplay", std::string(70000, 'g'));
        write_bytes(folder_.path() / "secret", "outside");
        fs::create_symlink(folder_.path() / "secret", folder_.path() / "root" / "link");
        server_.set_log([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
        // A failed start becomes port 0, which the length test rejects before it sends a request.
        port_ = server_.start().value_or(0);
    }
    httplib::Client client() { return httplib::Client("127.0.0.1", port_); }

    TestFolder folder_;
    // The path comes from folder_, so folder_ must be declared before this member.
    ContentServer server_{ContentServerOptions{(folder_.path() / "root").string()}};
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(ContentServerTest, GetAndHeadCarryTheLength) {
    ASSERT_GT(port_, 0);
    auto c = client();
    auto get = c.Get("/gameplay");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(get->body, std::string(70000, 'g'));
    auto head = c.Head("/gameplay");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "70000");
    EXPECT_EQ(head->body, "");
    std::lock_guard lock(mutex_);
    EXPECT_EQ(lines_, (std::vector<std::string>{"GET /gameplay 200", "HEAD /gameplay 200"}));
}

TEST(ContentServerFixtureTest, StopsAtOnceAndServesAgainOnTheSamePort) {
    TestFolder folder;
    write_bytes(folder.path() / "gameplay", "bytes");
    ContentServerFixture server(folder.path().string());
    const int port = server.port();
    server.stop();
    // A stopped server gives no response at all, not an error status. The port must survive the
    // restart, since URLs already handed out contain it.
    EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get("/gameplay"));
    server.start();
    EXPECT_EQ(server.port(), port);
    auto response = httplib::Client("127.0.0.1", port).Get("/gameplay");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "bytes");
    EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /gameplay 200"});
}

class ContentServerRefusalTest : public ContentServerTest,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(ContentServerRefusalTest, AnswersNotFound) {
    auto response = client().Get(GetParam());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 404);
    // "outside" is the content of the secret file, so this catches a leak in the body even under a
    // 404.
    EXPECT_EQ(response->body.find("outside"), std::string::npos);
    EXPECT_EQ(server_.requests().size(), 1u);
}

// "%2e%2e" is an encoded "..", and "/sub/../../secret" climbs out through a folder that exists. In
// the last case the decoded name has a NUL after "gameplay", where a C string would end and match
// the real file.
INSTANTIATE_TEST_SUITE_P(Table, ContentServerRefusalTest,
                         ::testing::Values("/", "/sub", "/sub/", "/missing", "/../secret", "/%2e%2e/secret",
                                           "/sub/../../secret", "/link", "/gameplay%00x"));

}  // namespace
}  // namespace skyramp::testing
