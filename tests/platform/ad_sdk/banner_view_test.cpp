/*
 * Checks a banner from load to destruction against the simulated network, and the size a banner
 * takes on a given screen. The banner tests connect a banner to the log, request a load and move
 * the manual clock past the latency, then compare the log with what the network lists on screen.
 * Reports arrive on the network's thread, so expectations on the log follow an advance(), which
 * waits for them. The later tests destroy banners while a load is outstanding or from inside a
 * report. The size tests call resolve_dp directly and need no network.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/platform/ad_sdk/ad_sdk_fixture.h"

namespace skyramp::ad_sdk::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BannerViewTest : public AdSdkTest {
  protected:
    // Connects the reports before handing the banner over, so no later load can report unheard. It
    // neither loads nor shows the banner; the order of those calls is what the tests vary.
    std::unique_ptr<BannerView> make_banner(BannerSize size = BannerSize::medium_rectangle,
                                            BannerPosition position = BannerPosition::top_right) {
        auto banner = std::make_unique<BannerView>("big", size, position);
        banner->set_reports(log.banner());
        return banner;
    }
    // Sizes are worked out for the 800 by 360 landscape screen, which matters for the sizes that
    // follow the screen, such as the smart banner.
    std::vector<BannerOnScreen> banners_on_screen() const {
        return network.on_screen(phone_landscape).banners;
    }
    // Read from the network at each call, so it follows a configure() made earlier in the test.
    double latency() const { return network.config(AdFormat::banner).load_latency; }
};

TEST_F(BannerViewTest, AppearsOnceFilledAndFollowsShowAndHide) {
    auto banner = make_banner();
    banner->show();  // before the load, as games do: the banner appears when it fills
    banner->load({});
    EXPECT_THAT(banners_on_screen(), IsEmpty());
    advance(latency());

    auto on_screen = banners_on_screen();
    ASSERT_EQ(on_screen.size(), 1u);
    EXPECT_EQ(on_screen[0].unit_id, "big");
    EXPECT_EQ(on_screen[0].size, (SizeDp{300, 250}));
    EXPECT_EQ(on_screen[0].position, BannerPosition::top_right);

    banner->hide();
    EXPECT_THAT(banners_on_screen(), IsEmpty());
    banner->show();
    EXPECT_EQ(banners_on_screen().size(), 1u);
    banner->destroy();
    EXPECT_THAT(banners_on_screen(), IsEmpty());
    // Showing a destroyed banner must not bring it back, and the ten seconds give a stray report
    // time to appear. The earlier hide and show add no second payment either.
    banner->show();
    advance(10);
    EXPECT_THAT(banners_on_screen(), IsEmpty());
    EXPECT_THAT(log.events(), ElementsAre("loaded", "paid 1000"))
        << "paid once per creative, nothing after destroy";
}

TEST_F(BannerViewTest, HiddenBannerPaysWhenFirstShown) {
    auto banner = make_banner();
    // Hidden before the load, so the fill alone gives "loaded" without a payment. The paid report
    // waits until the banner is first visible.
    banner->hide();
    banner->load({});
    advance(latency());
    EXPECT_THAT(log.events(), ElementsAre("loaded"));
    banner->show();
    // The payment is due at once but runs on the network's thread, so the log may be read only
    // after this wait.
    advance(0);
    EXPECT_THAT(log.events(), ElementsAre("loaded", "paid 1000"));
}

TEST_F(BannerViewTest, UnfilledLoadReportsFailureAndShowsNothing) {
    // Replaces the whole config, not just the fill rate: the fields left out take their defaults,
    // and latency() below reads the new values.
    network.configure(AdFormat::banner, {.fill_rate = 0});
    auto banner = make_banner();
    banner->load({});
    advance(latency());
    EXPECT_THAT(log.events(), ElementsAre("load_failed Code: 3, Message: No fill."));
    EXPECT_THAT(banners_on_screen(), IsEmpty());
}

TEST_F(BannerViewTest, TapOpensAndClosesItsPage) {
    auto banner = make_banner();
    // No show() is called here, as a banner that was not hidden appears as soon as it fills.
    banner->load({});
    advance(latency());
    // The network knows a banner by its on-screen id, so it must be filled and visible before it
    // can be tapped. With no banner listed, at() throws and the test fails.
    network.click_banner(banners_on_screen().at(0).id);
    advance(0);
    EXPECT_THAT(log.events(), ElementsAre("loaded", "paid 1000", "opened", "closed"));
}

TEST_F(BannerViewTest, NewerLoadSupersedesAnOutstandingOne) {
    network.configure(AdFormat::banner, {.load_latency = 1});
    auto banner = make_banner();
    banner->load({});
    // The first load is due at 1 s and the second, requested at 0.5 s, at 1.5 s. The log must
    // still be empty at 1 s, which shows that the first result was dropped, and must hold a single
    // fill at 1.5 s.
    advance(0.5);
    banner->load({});
    advance(0.5);
    EXPECT_THAT(log.events(), IsEmpty());
    advance(0.5);
    EXPECT_THAT(log.events(), ElementsAre("loaded", "paid 1000"));
}

// A report that outlives its banner would touch freed memory; ASan builds turn that into a failure.
struct BannerOwner {
    std::unique_ptr<BannerView> banner;
    int reports = 0;
};

// The parameter tells whether the banner is freed after destroy() (true) or kept alive (false).
class DestroyWhileLoadingTest : public BannerViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DestroyWhileLoadingTest, DropsTheLateReport) {
    const bool free_the_banner = GetParam();
    auto owner = std::make_unique<BannerOwner>();
    owner->banner = std::make_unique<BannerView>("big", BannerSize::banner, BannerPosition::top);
    // The raw pointer does not keep the owner alive, so the counter touches freed memory if a
    // report runs after the reset. The log line catches a late report in the variant where the
    // owner is kept too.
    const auto late = [this, raw = owner.get()] {
        ++raw->reports;
        log.add("late report");
    };
    // Fill, failure and payment share one handler, so a late report is noticed whichever of them
    // it is.
    owner->banner->set_reports({.loaded = late,
                                .load_failed = [late](const LoadAdError&) { late(); },
                                .paid = [late](const AdValue&) { late(); }});
    owner->banner->load({});
    // Half the latency leaves the load outstanding when destroy() comes. The full latency advanced
    // afterwards reaches 1.5 times the latency, past the moment the result was due.
    advance(latency() / 2);
    owner->banner->destroy();
    if (free_the_banner) owner.reset();
    advance(latency());
    EXPECT_THAT(log.events(), IsEmpty());
    EXPECT_THAT(banners_on_screen(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(KeptOrFreed, DestroyWhileLoadingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "freed" : "kept"; });

TEST_F(BannerViewTest, ReportMayDestroyItsOwnBanner) {
    auto banner = make_banner();
    BannerReports reports = log.banner();
    // Runs on the network's thread while the test waits in advance(), so the banner behind the raw
    // pointer is still alive. destroy() is called from within the banner's own report and has to
    // return without waiting for that report to end.
    reports.loaded = [this, raw = banner.get()] {
        log.add("loaded");
        raw->destroy();
    };
    banner->set_reports(reports);
    banner->load({});
    advance(latency());
    EXPECT_THAT(log.events(), ElementsAre("loaded")) << "the paid report that follows is dropped";
    EXPECT_THAT(banners_on_screen(), IsEmpty());
}

TEST_F(BannerViewTest, EachVisibleBannerIsListedWithItsAnchorAndSize) {
    auto smart = make_banner(BannerSize::smart_banner, BannerPosition::top);
    auto big = make_banner(BannerSize::medium_rectangle, BannerPosition::top_right);
    smart->load({});
    big->load({});
    advance(latency());
    const auto on_screen = banners_on_screen();
    ASSERT_EQ(on_screen.size(), 2u);
    EXPECT_EQ(on_screen[0].position, BannerPosition::top);
    // The smart banner takes the full width of the 800 by 360 screen and is only 32 high.
    EXPECT_EQ(on_screen[0].size, (SizeDp{800, 32}));
    EXPECT_EQ(on_screen[1].position, BannerPosition::top_right);
    // Taps are addressed by id, so two visible banners must not share one.
    EXPECT_NE(on_screen[0].id, on_screen[1].id);
}

struct SizeCase {
    BannerSize size;
    SizeDp screen;
    SizeDp expected;
};

class ResolveDpTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ResolveDpTest, SizeOnScreen) {
    EXPECT_EQ(resolve_dp(GetParam().size, GetParam().screen), GetParam().expected);
}

// The fixed sizes ignore the screen, while the smart banner takes its width and has height 32, 50
// or 90 in these rows. The adaptive rows fit a height of 50/320 of the width, held to 15% of the
// screen height and to the range 50 to 90: 411 wide gives 64, 800 by 360 gives 54, 1280 by 800 is
// held to 90 and 280 wide is raised to 50.
INSTANTIATE_TEST_SUITE_P(Sizes, ResolveDpTest,
                         ::testing::Values(SizeCase{BannerSize::banner, {800, 360}, {320, 50}},
                                           SizeCase{BannerSize::medium_rectangle, {800, 360}, {300, 250}},
                                           SizeCase{BannerSize::smart_banner, {800, 360}, {800, 32}},
                                           SizeCase{BannerSize::smart_banner, {360, 640}, {360, 50}},
                                           SizeCase{BannerSize::smart_banner, {1280, 800}, {1280, 90}},
                                           SizeCase{BannerSize::full_width_adaptive, {411, 731}, {411, 64}},
                                           SizeCase{BannerSize::full_width_adaptive, {800, 360}, {800, 54}},
                                           SizeCase{BannerSize::full_width_adaptive, {1280, 800}, {1280, 90}},
                                           SizeCase{BannerSize::full_width_adaptive, {280, 653}, {280, 50}}));

}  // namespace
}  // namespace skyramp::ad_sdk::testing
