// The quality setting: names, what each level gives up, and the choice made from measured frames.

#include <gtest/gtest.h>

#include <vector>

#include "platform/render/quality.h"

namespace skyramp::render {
namespace {

TEST(QualityNames, ReadBackWhatTheyWriteAndRefuseOthers) {
    for (Quality q : {Quality::low, Quality::medium, Quality::high})
        EXPECT_EQ(parse_quality(quality_name(q)), q);
    for (const char* bad : {"", "Low", "ultra", "high "}) EXPECT_FALSE(parse_quality(bad)) << bad;
}

RenderFrame level_frame() {
    RenderFrame f;
    f.render_size = {1600, 900};
    f.light.shadows = true;
    f.light.soft_shadows = true;
    f.light.shadow_resolution = 1024;
    return f;
}

TEST(QualitySettings, HighKeepsTheNineHundredRowsAndLowerOnesGiveUpShadowsAndScale) {
    struct Case {
        Quality quality;
        glm::ivec2 size;
        glm::ivec2 minimap;
        bool shadows, soft, highlights;
    } cases[] = {{Quality::high, {1600, 900}, {240, 240}, true, true, true},
                 {Quality::medium, {1200, 675}, {180, 180}, true, false, true},
                 {Quality::low, {800, 450}, {120, 120}, false, false, false}};
    for (const Case& c : cases) {
        RenderFrame f = level_frame();
        f.minimap.resolution = {240, 240};
        apply_quality(c.quality, {1600, 900}, f);
        EXPECT_EQ(f.render_size, c.size) << quality_name(c.quality);
        EXPECT_EQ(f.minimap.resolution, c.minimap) << quality_name(c.quality);
        EXPECT_EQ(f.light.highlights, c.highlights) << quality_name(c.quality);
        EXPECT_EQ(f.light.shadows, c.shadows) << quality_name(c.quality);
        EXPECT_EQ(f.light.soft_shadows, c.soft) << quality_name(c.quality);
        EXPECT_LE(f.light.shadow_resolution, 1024) << "a quality never raises what the level asks";
    }
}

TEST(QualitySettings, AFrameWithoutARenderSizeIsScaledFromTheWindowAndShadowsOffStayOff) {
    RenderFrame f;
    f.light.shadows = false;
    apply_quality(Quality::low, {1000, 600}, f);
    EXPECT_EQ(f.render_size, glm::ivec2(500, 300));
    apply_quality(Quality::high, {1000, 600}, f);
    EXPECT_FALSE(f.light.shadows);
}

/// Feeds the probe frames of a cost per quality until it settles; the qualities it drew at, in order.
std::vector<Quality> measure(double low, double medium, double high) {
    QualityProbe probe;
    std::vector<Quality> seen{probe.quality()};
    for (int frame = 0; frame < 1000 && !probe.settled(); ++frame) {
        const Quality q = probe.quality();
        probe.add(q == Quality::high ? high : q == Quality::medium ? medium : low);
        if (probe.quality() != seen.back()) seen.push_back(probe.quality());
    }
    EXPECT_TRUE(probe.settled());
    return seen;
}

TEST(QualityProbe, StepsDownUntilTheFramesFitSixtyPerSecond) {
    using enum Quality;
    EXPECT_EQ(measure(0.004, 0.008, 0.012), std::vector<Quality>({high}));
    EXPECT_EQ(measure(0.008, 0.014, 0.030), std::vector<Quality>({high, medium}));
    EXPECT_EQ(measure(0.012, 0.025, 0.050), std::vector<Quality>({high, medium, low}));
    // Low is the floor: a device too weak even for it keeps drawing there.
    EXPECT_EQ(measure(0.040, 0.060, 0.090), std::vector<Quality>({high, medium, low}));
}

TEST(QualityProbe, FirstFramesAndRareHitchesDoNotDecide) {
    QualityProbe probe;
    // Shader builds and uploads make the first frames slow; a hitch now and then is no slow device.
    for (int i = 0; i < QualityProbe::settle_frames; ++i) probe.add(0.5);
    for (int i = 0; i < QualityProbe::measured_frames; ++i) probe.add(i % 5 == 0 ? 0.1 : 0.010);
    EXPECT_TRUE(probe.settled());
    EXPECT_EQ(probe.quality(), Quality::high);
}

TEST(QualityProbe, AHeavierSceneLaterStepsDownButNeverUp) {
    QualityProbe probe;
    const auto feed = [&](int frames, double seconds) {
        for (int i = 0; i < frames; ++i) probe.add(seconds);
    };
    feed(QualityProbe::settle_frames + QualityProbe::measured_frames, 0.005);  // a light first screen
    ASSERT_TRUE(probe.settled());
    ASSERT_EQ(probe.quality(), Quality::high);
    // A little over the budget is no reason to give up picture once settled.
    feed(5 * QualityProbe::measured_frames, QualityProbe::budget_seconds * 1.1);
    EXPECT_EQ(probe.quality(), Quality::high);
    // A level that runs clearly slower steps down after one window; fast frames later do not step up.
    int changes = 0;
    for (int i = 0; i < QualityProbe::measured_frames; ++i) changes += probe.add(0.030) ? 1 : 0;
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(probe.quality(), Quality::medium);
    feed(10 * QualityProbe::measured_frames, 0.001);
    EXPECT_EQ(probe.quality(), Quality::medium);
}

TEST(QualityProbe, AFixedQualityIsKeptWhateverTheFramesCost) {
    QualityProbe probe = QualityProbe::fixed(Quality::medium);
    for (int i = 0; i < 100; ++i) probe.add(1.0);
    EXPECT_TRUE(probe.settled());
    EXPECT_EQ(probe.quality(), Quality::medium);
}

}  // namespace
}  // namespace skyramp::render
