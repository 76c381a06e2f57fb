#include "ads/rewarded_request.h"

#include <gtest/gtest.h>

namespace skyramp {
namespace {

// [RewardedRequest] Whatever the ad reports, and in whatever order, a request ends once.
TEST(RewardedRequest, EndsOnceWhicheverWayItEndsFirst) {
    const struct {
        const char* name;
        void (*reports)(RewardedRequest&);
        int paid;
        int failed;
    } rows[] = {
        {"paid twice", [](RewardedRequest& r) { r.pay(), r.pay(); }, 1, 0},
        {"paid then failed", [](RewardedRequest& r) { r.pay(), r.fail(); }, 1, 0},
        {"failed then paid", [](RewardedRequest& r) { r.fail(), r.pay(); }, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int paid = 0, failed = 0;
        RewardedRequest request([&] { ++paid; }, [&] { ++failed; });
        RewardedRequest copy = request;
        row.reports(copy);
        row.reports(request);
        EXPECT_EQ(paid, row.paid);
        EXPECT_EQ(failed, row.failed);
        EXPECT_FALSE(request.open());
    }
}

TEST(RewardedRequest, CallbackThatReportsAgainCannotEndItTwice) {
    int paid = 0;
    RewardedRequest request;
    request = RewardedRequest(
        [&] {
            ++paid;
            request.pay();
        },
        {});
    request.pay();
    EXPECT_EQ(paid, 1);
}

TEST(RewardedRequest, EmptyRequestAndMissingFailureCallbackDoNothing) {
    RewardedRequest none;
    EXPECT_FALSE(none.open());
    none.pay();
    none.fail();
    int paid = 0;
    RewardedRequest without_failure([&] { ++paid; }, {});
    without_failure.fail();
    without_failure.pay();
    EXPECT_EQ(paid, 0);
}

}  // namespace
}  // namespace skyramp
