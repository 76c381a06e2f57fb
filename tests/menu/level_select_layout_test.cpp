// The level select as the menu opens it from a level: the medium rectangle stays up over it, and no level
// button, the back button, CHANGE MODE or the title may lie under it on any supported screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/ad_overlay.h"
#include "level/game_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/screen_layout.h"

namespace skyramp::testing {
namespace {

class LevelSelectLayoutTest : public MenuTest, public ::testing::WithParamInterface<Screen> {
protected:
    /// The menu opened by a level's LEVELS button, run past its loading overlay until the rectangle is up.
    void open_from_a_level() {
        h.engine().device().screen_width = GetParam().width;
        h.engine().device().screen_height = GetParam().height;
        store().set_int("setConsent", 1);
        store().set_int("LevelsUnlockedEasy", 10);
        GameManager::isExpertMode = false;
        GameManager::MenuScreen = "LevelSelect";
        open_menu_again();
        ASSERT_TRUE(h.advance_game(2.5));
        for (int i = 0; i < 20 && !medium_rectangle_shown(); ++i) h.advance_real(0.5);
        ASSERT_TRUE(h.shown(levels_panel));
        ASSERT_FALSE(h.shown("MenuCanvas/Loading_1"));
        ASSERT_TRUE(medium_rectangle_shown());
        h.advance_real(1.0);  // the buttons' pop-in tweens run to their full size
    }

    [[nodiscard]] glm::ivec2 window() {
        const Device& d = h.engine().device();
        return {d.screen_width, d.screen_height};
    }
    [[nodiscard]] std::vector<ad_sdk::BannerOnScreen> shown_banners() {
        const float dp = pixels_per_dp(window());
        return h.ads()
            .on_screen({static_cast<float>(window().x) / dp, static_cast<float>(window().y) / dp})
            .banners;
    }
    /// Where the banners on screen are drawn, in window pixels.
    [[nodiscard]] std::vector<render::UiRect> banners() {
        std::vector<render::UiRect> out;
        for (const auto& banner : shown_banners())
            out.push_back(banner_rect(banner, window(), pixels_per_dp(window())));
        return out;
    }
    [[nodiscard]] bool medium_rectangle_shown() {
        const auto shown = shown_banners();
        return std::any_of(shown.begin(), shown.end(), [](const auto& b) {
            return b.size == ad_sdk::SizeDp{300, 250};
        });
    }
    /// Where an element of the menu canvas is drawn, in window pixels.
    [[nodiscard]] render::UiRect screen_rect(const std::string& path) {
        const RectTransform* rect = at(path).get_component<RectTransform>();
        EXPECT_NE(rect, nullptr) << path;
        if (!rect) return {};
        return window_rect(*rect, component<Canvas>("MenuCanvas"), window());
    }
};

TEST_P(LevelSelectLayoutTest, NoBannerCoversALevelButtonTheTitleOrThePanelsButtons) {
    ASSERT_NO_FATAL_FAILURE(open_from_a_level());
    std::vector<std::string> parts = {std::string(level_select) + "/Btn_Back",
                                      std::string(levels_panel) + "/Btn_Modes",
                                      std::string(levels_panel) + "/Title"};
    for (int n = 1; n <= 10; ++n) parts.push_back(level_button(n));
    for (const std::string& part : parts) {
        EXPECT_TRUE(h.shown(part)) << part;
        const render::UiRect drawn = screen_rect(part);
        const Vec2 far = drawn.position + drawn.size;
        EXPECT_TRUE(drawn.position.x >= 0 && drawn.position.y >= 0 &&
                    far.x <= static_cast<float>(window().x) && far.y <= static_cast<float>(window().y))
            << part << " " << describe(drawn) << " leaves the screen";
        for (const render::UiRect& banner : banners())
            EXPECT_FALSE(overlap(drawn, banner))
                << part << " " << describe(drawn) << " under " << describe(banner);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelSelectLayoutTest, ::testing::ValuesIn(supported_screens), screen_name);

}  // namespace
}  // namespace skyramp::testing
