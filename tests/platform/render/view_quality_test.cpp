// The quality the view draws at: the player's stored choice, the command line's, else the measured one.

#include <gtest/gtest.h>

#include "platform/view/view_system.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

/// Keeps the last frame it was given.
class RecordingRenderer final : public render::Renderer {
public:
    void draw(const render::RenderFrame& frame, const render::MeshLibrary&) override { last = frame; }
    void present() override {}
    [[nodiscard]] glm::ivec2 window_size() const override { return {1600, 900}; }
    void set_resolution(glm::ivec2, bool) override {}
    bool load_image(const std::string&, const std::string&) override { return true; }
    [[nodiscard]] render::Image capture() override { return {}; }

    render::RenderFrame last;
};

class ViewQuality : public EngineTest {
protected:
    // The body runs once the members exist, and the destructor takes the system out before view_
    // is destroyed, so the engine is not left with a dead system.
    ViewQuality() { h.engine().add_system(view_); }
    ~ViewQuality() override { h.engine().remove_system(view_); }

    // Must stay declared before view_, which is constructed from it: members are built in this
    // order and destroyed in reverse.
    RecordingRenderer renderer_;
    ViewSystem view_{renderer_};
};

TEST_F(ViewQuality, TheStoredChoiceIsDrawnFromTheFirstFrame) {
    // In the 1600 x 900 window low draws at half size and medium at three quarters, 1200 x 675.
    // Only low drops the shadows.
    struct Case {
        const char* stored;
        glm::ivec2 render_size;
        bool shadows;
    } cases[] = {{"low", {800, 450}, false}, {"medium", {1200, 675}, true}, {"high", {1600, 900}, true}};
    for (const Case& c : cases) {
        h.engine().store().set_text(ViewSystem::quality_key, c.stored);
        view_.force_quality(std::nullopt);  // reads the store again
        h.frame();
        EXPECT_EQ(renderer_.last.render_size, c.render_size) << c.stored;
        EXPECT_EQ(renderer_.last.light.shadows, c.shadows) << c.stored;
        EXPECT_TRUE(h.log().contains(std::string("Quality: ") + c.stored)) << c.stored;
    }
}

TEST_F(ViewQuality, TheCommandLineWinsOverTheStore) {
    h.engine().store().set_text(ViewSystem::quality_key, "high");
    // The stored high would give 1600 x 900, so the half-size picture shows which choice won.
    view_.force_quality(render::Quality::low);
    h.frame();
    EXPECT_EQ(renderer_.last.render_size, glm::ivec2(800, 450));
    EXPECT_EQ(view_.quality(), render::Quality::low);
}

TEST_F(ViewQuality, WithoutAChoiceTheFirstFramesAreMeasuredAndABadKeyIsLogged) {
    h.engine().store().set_text(ViewSystem::quality_key, "ultra");
    // Runs the probe's whole course, the frames it lets settle and then those it measures, after
    // which the choice must be in the log.
    for (int i = 0; i < render::QualityProbe::settle_frames + render::QualityProbe::measured_frames; ++i)
        h.frame();
    EXPECT_TRUE(h.log().contains("RenderQuality \"ultra\" is no quality; measuring the first frames"));
    // What the frames cost is the machine's; that the choice was made and drawn at is not.
    EXPECT_TRUE(
        h.log().contains(std::string("Quality: ") + render::quality_name(view_.quality()) + " (measured)"));
    h.frame();
    render::RenderFrame expected;
    expected.render_size = {1600, 900};
    // Applies the same rule to a blank frame, so the expected size is right whichever quality this
    // machine earned.
    render::apply_quality(view_.quality(), {1600, 900}, expected);
    EXPECT_EQ(renderer_.last.render_size, expected.render_size);
}

}  // namespace
}  // namespace skyramp::testing
