/*
 * Tests the house ads that the facade falls back on: the pictures they draw, the pause around the
 * house interstitial, the banners it holds back or brings back, and the links it opens. Most tests
 * start from offline_ready(), ask through the facade and then read scene objects by path to see
 * what is displayed. Opening the interstitial changes the time scale and takes banners down, and
 * closing it has to undo both, so many checks come in pairs around close_interstitial().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/ads/ads_fixture.h"

namespace skyramp::testing {
namespace {

using Kind = AdsWrapper::CurrentBanner;

class CPAdManagerTest : public AdsTest {
protected:
    /// Ready and offline, with no network interstitial, so interstitial requests open the house one.
    void offline_ready() {
        // The order matters: loads must fail before ready() so that no network interstitial is in
        // stock, and the device goes offline only after the SDK has initialised.
        fail_loads(AdFormat::interstitial);
        ready();
        go_offline();
    }
    // The path must name an object of the loaded scene that carries an Image, as both lookups are
    // dereferenced directly.
    Image& picture(const char* path) { return *h.find(path)->get_component<Image>(); }
    // Clicks the Close control in the scene instead of calling the manager, so the control's
    // wiring is covered too. The frame lets the work that follows the close run.
    void close_interstitial() {
        ASSERT_TRUE(h.click("HouseAds/InterstitialCP/Close"));
        h.frame();
    }
};

// [CPAdManager] The picture drawn lands on the ad's picture element with its sprite, colour and title.
TEST_F(CPAdManagerTest, ListWithOnePictureAlwaysShowsThatPicture) {
    ready();
    Image* truck = h.find("HouseAds/Pictures/Truck")->get_component<Image>();
    // With one entry the only valid index is 0, so each of the five draws has to give the truck.
    house().BannerCPImage = {truck};
    for (int show = 0; show < 5; ++show) {
        house().ShowBannerCP();
        EXPECT_EQ(house().RandomBannerNo, 0);
        EXPECT_EQ(picture("HouseAds/BannerCP/Picture").sprite, "house/truck");
        EXPECT_EQ(picture("HouseAds/BannerCP/Picture").color, truck->color);
        EXPECT_EQ(h.text("HouseAds/BannerCP/Picture/Label"), "TRUCK STUNTS");
    }
    EXPECT_TRUE(h.shown("HouseAds/BannerCP"));
}

TEST_F(CPAdManagerTest, EmptyPictureListIsSkippedWithAnErrorLine) {
    // Member pointers pair each list with the method that draws from it, so one loop covers all
    // three house ads.
    const struct {
        const char* list;
        std::vector<Ref<Image>> CPAdManager::*pictures;
        void (CPAdManager::*show)();
        const char* ad;
    } rows[] = {
        {"BannerCPImage", &CPAdManager::BannerCPImage, &CPAdManager::ShowBannerCP, "HouseAds/BannerCP"},
        {"BigBannerCPImage", &CPAdManager::BigBannerCPImage, &CPAdManager::ShowBigBannerCP,
         "HouseAds/BigBannerCP"},
        {"InterstitialCPImage", &CPAdManager::InterstitialCPImage, &CPAdManager::ShowInterstitialCP,
         "HouseAds/InterstitialCP"},
    };
    ready();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.list);
        (house().*row.pictures).clear();
        (house().*row.show)();
        // The log is not cleared between rows; the list's name in the line keeps each count at 1.
        EXPECT_EQ(logged(std::string("CPAdManager: ") + row.list + " has no pictures; house ad skipped"), 1u);
        EXPECT_FALSE(h.shown(row.ad));
    }
    EXPECT_EQ(h.engine().time().time_scale(), 1.0) << "a skipped interstitial does not pause";
}

// [CPAdManager] Closing the house interstitial puts back the time scale it found (a paused level stays
// paused), or leaves it alone when isPaused is set.
struct TimeScaleCase {
    const char* name;
    double found;
    bool is_paused;
    // With is_paused set the scale stays at the 0 that opening put in, and the value found is not
    // restored.
    double after_close;
};
void PrintTo(const TimeScaleCase& row, std::ostream* out) {
    *out << row.name;
}

class HouseInterstitialPauseTest : public CPAdManagerTest,
                                   public ::testing::WithParamInterface<TimeScaleCase> {};

TEST_P(HouseInterstitialPauseTest, PausesWhileOpenAndRestoresWhatItFound) {
    const TimeScaleCase& c = GetParam();
    offline_ready();
    // Set before the interstitial opens, so the flag holds for both the opening and the close.
    house().isPaused = c.is_paused;
    h.engine().time().set_time_scale(c.found);
    facade().ShowInterstitial();
    EXPECT_TRUE(h.shown("HouseAds/InterstitialCP"));
    EXPECT_TRUE(house().isInterstitialShowing);
    EXPECT_EQ(h.engine().time().time_scale(), 0.0);
    h.advance_real(3);
    EXPECT_EQ(h.engine().time().time_scale(), 0.0);
    close_interstitial();
    EXPECT_FALSE(h.shown("HouseAds/InterstitialCP"));
    EXPECT_FALSE(house().isInterstitialShowing);
    EXPECT_EQ(h.engine().time().time_scale(), c.after_close);
}

// The 0.5 row tells restoring the found value apart from simply going back to 1, and the 0 row
// shows that a level already paused is not set running.
INSTANTIATE_TEST_SUITE_P(Cases, HouseInterstitialPauseTest,
                         ::testing::Values(TimeScaleCase{"running", 1.0, false, 1.0},
                                           TimeScaleCase{"slow_motion", 0.5, false, 0.5},
                                           TimeScaleCase{"level_paused", 0.0, false, 0.0},
                                           TimeScaleCase{"is_paused", 1.0, true, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CPAdManagerTest, SecondOpenWhileShowingKeepsTheTimeScaleToRestore) {
    offline_ready();
    facade().ShowInterstitial();
    // This open finds the scale already at 0. If it saved that value, closing would restore 0 and
    // leave the game paused instead of returning to 1.
    facade().ShowInterstitial();
    close_interstitial();
    EXPECT_EQ(h.engine().time().time_scale(), 1.0);
}

// [CPAdManager] The banner the house interstitial takes down comes back when it closes, with the size and
// position it had, whichever network serves it then.
TEST_F(CPAdManagerTest, InterstitialBringsBackTheNetworkBannerItTookDown) {
    fail_loads(AdFormat::interstitial);
    // Stays online at first, because the banner has to come from the network before the
    // interstitial can take it down.
    ready();
    facade().ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top_right);
    h.advance_real(1);
    ASSERT_EQ(screen().banners.size(), 1u);

    // Offline and without a network interstitial, the next request opens the house one.
    go_offline();
    facade().ShowInterstitial();
    h.advance_real(1);
    EXPECT_THAT(screen().banners, ::testing::IsEmpty());
    EXPECT_EQ(facade().previousBanner(), Kind::Big);

    // Back online before the close, so the banner returns from the network and can be found on its
    // screen.
    go_online();
    close_interstitial();
    h.advance_real(1);
    ASSERT_EQ(screen().banners.size(), 1u);
    EXPECT_EQ(screen().banners[0].size, ad_sdk::resolve_dp(BannerSize::medium_rectangle, phone));
    EXPECT_EQ(screen().banners[0].position, BannerPosition::top_right);
    EXPECT_EQ(facade().currentBanner(), Kind::Big);
}

TEST_F(CPAdManagerTest, InterstitialOverNoBannerBringsNothingBack) {
    offline_ready();
    facade().ShowInterstitial();
    // Cleared after opening, so the counts below cover only what closing logs.
    h.log().lines.clear();
    close_interstitial();
    h.advance_real(1);
    EXPECT_EQ(logged("No Ad to show"), 1u);
    EXPECT_EQ(logged("we will show their ads again"), 1u);
    EXPECT_FALSE(h.shown("HouseAds/BannerCP"));
    EXPECT_FALSE(h.shown("HouseAds/BigBannerCP"));
}

// [CPAdManager] The pause and failure screens ask for a big banner and an interstitial in one step: the
// banner must wait for the interstitial to close instead of being drawn over it.
TEST_F(CPAdManagerTest, BigBannerAskedForJustBeforeTheInterstitialComesUpWhenItCloses) {
    offline_ready();
    facade().ShowBigBanner(BannerSize::medium_rectangle, BannerPosition::top_right);
    facade().ShowInterstitial();
    // Sixty frames give the 0.01 s deferred show plenty of time to fire, and checking each one
    // catches a banner that flashes up only briefly.
    for (int frame = 0; frame < 60; ++frame) {
        h.frame();
        ASSERT_FALSE(h.shown("HouseAds/BigBannerCP")) << "frame " << frame;
    }
    close_interstitial();
    h.frame();
    EXPECT_TRUE(h.shown("HouseAds/BigBannerCP"));
    EXPECT_EQ(facade().currentBanner(), Kind::Big);
}

TEST_F(CPAdManagerTest, BannerAskedForWhileTheInterstitialIsOpenWaitsForItsClose) {
    offline_ready();
    facade().ShowInterstitial();
    facade().ShowBanner(BannerSize::smart_banner, BannerPosition::top);
    // A second is far longer than the show's own delay, so it is the open interstitial that keeps
    // the banner back here.
    h.advance_real(1);
    EXPECT_FALSE(h.shown("HouseAds/BannerCP"));
    close_interstitial();
    h.frame();
    EXPECT_TRUE(h.shown("HouseAds/BannerCP"));
}

// [CPAdManager] Links leave the game only as web addresses.
TEST_F(CPAdManagerTest, LinkOpensOnlyHttpAndHttpsAddresses) {
    ready();
    std::vector<std::string> opened;
    // Records the address instead of leaving the game, which lets the test count the calls.
    h.engine().device().open_url = [&](const std::string& url) { opened.push_back(url); };
    const struct {
        const char* link;
        bool opens;
    } rows[] = {
        {"https://play.google.com/store/apps/details?id=com.example", true},
        {"http://example.com/games", true},
        {"HTTPS://example.com", true},
        {"market://details?id=com.example", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:example.com", false},
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        // Emptied for each row, so the size below counts this link's calls only.
        opened.clear();
        house().link = row.link;
        house().OpenLink();
        EXPECT_EQ(opened.size(), row.opens ? 1u : 0u);
        // The refusal quotes the link, so each row finds its own line in a log that is never
        // cleared.
        EXPECT_EQ(logged("CPAdManager: refused to open '" + std::string(row.link) +
                         "': only http and https addresses"),
                  row.opens ? 0u : 1u);
    }
}

TEST_F(CPAdManagerTest, PictureClickOpensTheStorePage) {
    offline_ready();
    std::vector<std::string> opened;
    h.engine().device().open_url = [&](const std::string& url) { opened.push_back(url); };
    facade().ShowInterstitial();
    ASSERT_TRUE(h.click("HouseAds/InterstitialCP/Picture"));
    // Compares with the manager's own link, so it holds for whichever address the scene sets, and
    // demands exactly one call.
    EXPECT_THAT(opened, ::testing::ElementsAre(house().link));
}

}  // namespace
}  // namespace skyramp::testing
