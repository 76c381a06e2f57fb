// The level HUD as a player meets it in a shipped level: the steering schemes, the target counter, the
// 3-2-1 start, and ads that never lie over the driving controls at any supported screen size.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ads_wrapper.h"
#include "app/ad_overlay.h"
#include "level/count_down_timer.h"
#include "level/game_manager.h"
#include "level/ui_controller.h"
#include "menu/menu_controllers.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_elements.h"
#include "tests/app/shipped_level.h"
#include "tests/support/screen_layout.h"
#include "world/collision_prompt.h"
#include "world/fire_collision.h"
#include "world/gui_manager.h"

namespace skyramp::testing {
namespace {

constexpr double frame = 1.0 / 60.0;

std::string hud(std::string_view path) {
    return "LevelHUD/" + std::string(path);
}

/// Every driving control of every scheme.
constexpr const char* driving_controls[] = {"InGame/RaceBtn",
                                            "InGame/BreakBtn",
                                            "InGame/SteeringArrows/LeftBtn",
                                            "InGame/SteeringArrows/RighBtn",
                                            "InGame/SteeringWheel",
                                            "InGame/TiltRaceBtn",
                                            "InGame/TiltBreakBtn",
                                            "InGame/ReSpawn",
                                            "InGame/Btn_Pause",
                                            "InGame/SwitchButton",
                                            "InGame/WheelButton"};

/// What the driving shows besides: the clock, the time, the target counter, the task line, the speed.
constexpr const char* driving_labels[] = {"InGame/Countdown", "InGame/ElapsedTime", "InGame/KillCounter",
                                          "InGame/TaskLine", "InGame/Speedometer"};

class LevelHudTest : public ShippedLevelTest {
protected:
    LevelHudTest() {
        h.engine().store().set_int("TutorialDone", 1);
        h.engine().store().set_int("LevelsUnlockedEasy", 10);
        h.engine().store().set_int("setConsent", 1);
        GameManager::isExpertMode = false;
    }

    /// Loads a shipped level on a screen of that size, as the menu does, and runs until its ads have loaded.
    void open(int level = 2, Screen screen = {1600, 900}) {
        h.engine().device().screen_width = screen.width;
        h.engine().device().screen_height = screen.height;
        if (!AdsWrapper::Instance()) {
            // The ad objects come with the menu and stay for the run.
            ASSERT_TRUE(h.load("Menu"));
            h.advance_real(2.0);
            ASSERT_NE(AdsWrapper::Instance(), nullptr);
        }
        ASSERT_TRUE(h.load(std::to_string(level)));
        h.advance_real(1.0);
        ASSERT_TRUE(GameManager::GM && UIController::UC);
    }
    /// Gets to START (past the level's story) and runs through the 3-2-1 until the driving has started.
    void start_driving() {
        ASSERT_TRUE(press_start());
        for (int i = 0; i < 600 && !gm().startTimer; ++i) h.frame();
        ASSERT_TRUE(gm().startTimer) << "the driving never started";
    }
    void fail_level() {
        gm().callLevelFail(std::string("Crashed"));
        h.advance_game(2.0 + 2 * frame);
        ASSERT_TRUE(h.shown(hud("Level_Fail")));
        h.advance_real(1.0);
    }
    /// Closes a full-screen ad as the player would, once its close control is up.
    void dismiss_full_screen() {
        for (int i = 0; i < 20 && h.ads().on_screen(screen_dp()).full_screen; ++i) {
            if (!h.ads().press_close()) h.advance_real(0.5);
        }
        ASSERT_FALSE(h.ads().on_screen(screen_dp()).full_screen);
    }

    GameManager& gm() { return *GameManager::GM; }
    UIController& ui() { return *UIController::UC; }
    [[nodiscard]] glm::ivec2 window() {
        const Device& d = h.engine().device();
        return {d.screen_width, d.screen_height};
    }
    [[nodiscard]] ad_sdk::SizeDp screen_dp() {
        const float dp = pixels_per_dp(window());
        return {static_cast<float>(window().x) / dp, static_cast<float>(window().y) / dp};
    }
    /// Where the banners on screen are drawn, in window pixels.
    [[nodiscard]] std::vector<std::pair<ad_sdk::BannerOnScreen, render::UiRect>> banners() {
        std::vector<std::pair<ad_sdk::BannerOnScreen, render::UiRect>> out;
        for (const auto& banner : h.ads().on_screen(screen_dp()).banners)
            out.emplace_back(banner, banner_rect(banner, window(), pixels_per_dp(window())));
        return out;
    }
    [[nodiscard]] bool medium_rectangle_shown() {
        const auto all = banners();
        return std::any_of(all.begin(), all.end(), [](const auto& b) {
            return b.first.size == ad_sdk::SizeDp{300, 250};
        });
    }
    /// Where a HUD element is drawn, in window pixels (shown or not).
    [[nodiscard]] render::UiRect screen_rect(std::string_view path) {
        return screen_rect_on("LevelHUD", hud(path));
    }
    /// Where an element under the canvas at `canvas_path` is drawn, in window pixels (shown or not).
    [[nodiscard]] render::UiRect screen_rect_on(std::string_view canvas_path, const std::string& path) {
        const GameObject* object = h.find(path);
        EXPECT_NE(object, nullptr) << path;
        const RectTransform* rect = object ? object->get_component<RectTransform>() : nullptr;
        const Canvas* canvas = h.find(canvas_path)->get_component<Canvas>();
        if (!rect || !canvas) return {};
        return window_rect(*rect, *canvas, window());
    }
    void pointer_at(std::string_view path, PointerPhase phase) {
        const render::UiRect r = screen_rect(path);
        h.pointer(1, phase, Vec2(r.position.x + r.size.x / 2, r.position.y + r.size.y / 2));
    }
    [[nodiscard]] Vec3 car_position() { return gm().PlayerCar->transform().position(); }
};

// [Steering] whatever the order of presses, exactly one scheme shows, with its own pedals.
enum class Scheme { arrows, wheel, tilt };

struct Presses {
    const char* order;  ///< W: the WHEEL button, T: the TILT button
    Scheme last;
};

class SteeringSchemeTest : public LevelHudTest, public ::testing::WithParamInterface<Presses> {
protected:
    void expect_only(Scheme scheme) {
        EXPECT_EQ(h.shown(hud("InGame/SteeringArrows")), scheme == Scheme::arrows);
        EXPECT_EQ(h.shown(hud("InGame/SteeringArrows/LeftBtn")), scheme == Scheme::arrows);
        EXPECT_EQ(h.shown(hud("InGame/SteeringArrows/RighBtn")), scheme == Scheme::arrows);
        EXPECT_EQ(h.shown(hud("InGame/SteeringWheel")), scheme == Scheme::wheel);
        const bool tilt = scheme == Scheme::tilt;
        EXPECT_EQ(h.shown(hud("InGame/RaceBtn")), !tilt);
        EXPECT_EQ(h.shown(hud("InGame/BreakBtn")), !tilt);
        EXPECT_EQ(h.shown(hud("InGame/TiltRaceBtn")), tilt);
        EXPECT_EQ(h.shown(hud("InGame/TiltBreakBtn")), tilt);
        EXPECT_EQ(gm().useTilt, tilt);
        EXPECT_EQ(ui().SwitchButton->game_object().get_component<Image>()->sprite,
                  tilt ? ui().CarButtons : ui().Tilt);
    }
};

TEST_P(SteeringSchemeTest, ExactlyOneSchemeAndItsPedalsShowAfterEveryPress) {
    open();
    start_driving();
    expect_only(Scheme::arrows);
    const std::string order = GetParam().order;
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE("after " + order.substr(0, i + 1));
        ASSERT_TRUE(h.click(hud(order[i] == 'W' ? "InGame/WheelButton" : "InGame/SwitchButton")));
        h.frame();
        const bool wheel = h.shown(hud("InGame/SteeringWheel"));
        const bool arrows = h.shown(hud("InGame/SteeringArrows"));
        const bool tilt = h.shown(hud("InGame/TiltRaceBtn"));
        ASSERT_EQ(wheel + arrows + tilt, 1) << "wheel " << wheel << " arrows " << arrows << " tilt " << tilt;
        expect_only(wheel ? Scheme::wheel : arrows ? Scheme::arrows : Scheme::tilt);
    }
    expect_only(GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(PressOrders, SteeringSchemeTest,
                         ::testing::Values(Presses{"W", Scheme::wheel}, Presses{"T", Scheme::tilt},
                                           Presses{"WT", Scheme::tilt}, Presses{"TW", Scheme::wheel},
                                           Presses{"WW", Scheme::arrows}, Presses{"TT", Scheme::arrows},
                                           Presses{"WTT", Scheme::arrows}, Presses{"TWW", Scheme::arrows},
                                           Presses{"WTW", Scheme::wheel}, Presses{"TWT", Scheme::tilt},
                                           Presses{"WTWTTWWT", Scheme::tilt}),
                         [](const auto& info) { return std::string(info.param.order); });

// [Targets] the counter shows only in a level with something to destroy.
TEST_F(LevelHudTest, TargetCounterShowsOnlyInShippedLevelsWithTargets) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        open(level);
        start_driving();
        EXPECT_TRUE(h.shown(hud("InGame")));
        // The targets are the fires to put out; a level without any shows no TARGETS 0/0.
        const int targets = GameManager::GM->levelEnemies;
        const auto fires = h.find("EasyMode")->get_components_in_children<FireCollision>().size();
        EXPECT_EQ(targets, static_cast<int>(fires));
        EXPECT_EQ(h.shown(hud("InGame/KillCounter")), targets > 0);
        if (targets > 0) {
            EXPECT_EQ(h.text(hud("InGame/KillCounter/Txt_Score")), "0 / " + std::to_string(targets));
        }
    }
}

TEST_F(LevelHudTest, TargetCounterShowsWhenTheLevelHasTargetsOrCountsOne) {
    const struct {
        int targets, destroyed;
        bool shown;
        const char* text;
    } rows[] = {{0, 0, false, "0 / 0"}, {5, 0, true, "0 / 5"}, {5, 2, true, "2 / 5"}, {0, 1, true, "1 / 0"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.targets) + " targets, " + std::to_string(row.destroyed) +
                     " destroyed");
        open();
        gm().levelEnemies = row.targets;
        start_driving();
        gm().Score(row.destroyed);
        h.frame();
        EXPECT_EQ(h.shown(hud("InGame/KillCounter")), row.shown);
        EXPECT_EQ(h.text(hud("InGame/KillCounter/Txt_Score")), row.text);
    }
}

// [3-2-1] after START the count runs over the scene; the car and the clock wait for it.
TEST_F(LevelHudTest, PedalsAndClockWaitForTheCountdownThenTheCarDrives) {
    open();
    const float full_time = ui().countTimer->totalTime;
    ASSERT_TRUE(press_start());
    h.advance_game(1.0 + frame);
    EXPECT_FALSE(h.shown(hud("Level_Start")));
    EXPECT_TRUE(h.shown(hud("Countdown321/Three")));
    const Vec3 parked = car_position();
    pointer_at("InGame/RaceBtn", PointerPhase::press);
    h.engine().input().set_axis_source("Vertical", "keyboard", 1);  // W held, as on a desktop
    const struct {
        double at;  ///< seconds after the count began
        const char* digit;
    } beats[] = {{0.5, "Three"}, {1.5, "Two"}, {2.5, "One"}};
    double now = 0;
    for (const auto& beat : beats) {
        SCOPED_TRACE(beat.digit);
        h.advance_game(beat.at - now);
        now = beat.at;
        for (const char* digit : {"Three", "Two", "One", "Go"})
            EXPECT_EQ(h.shown(hud(std::string("Countdown321/") + digit)), digit == std::string(beat.digit));
        EXPECT_FALSE(gm().startTimer);
        EXPECT_FALSE(h.shown(hud("InGame"))) << "the controls come with GO";
        EXPECT_EQ(ui().countTimer->totalTime, full_time) << "the clock waits for the start";
        EXPECT_LT(glm::distance(car_position(), parked), 0.05f)
            << "GAS or W held through the count moves nothing";
    }
    pointer_at("InGame/RaceBtn", PointerPhase::release);
    h.engine().input().set_axis_source("Vertical", "keyboard", 0);
    h.advance_game(0.5 + 2 * frame);
    EXPECT_TRUE(h.shown(hud("Countdown321/Go")));
    EXPECT_TRUE(gm().startTimer);
    EXPECT_TRUE(h.shown(hud("InGame")));
    EXPECT_LT(ui().countTimer->totalTime, full_time) << "the clock starts with the driving";
    EXPECT_GT(ui().countTimer->totalTime, full_time - 3 * frame) << "and not before";
    pointer_at("InGame/RaceBtn", PointerPhase::press);
    h.advance_game(1.5);
    EXPECT_GT(glm::distance(car_position(), parked), 1.0f) << "after GO the GAS pedal drives";
    EXPECT_FALSE(h.shown(hud("Countdown321"))) << "the count clears the screen";
}

// [Ads] the failure's medium rectangle goes when the revive resumes the driving, whichever revive.
enum class Revive { free, coins, video };

class ReviveAdTest : public LevelHudTest, public ::testing::WithParamInterface<Revive> {
protected:
    void revive() {
        if (GetParam() != Revive::free) {
            ui().RevivePlayer();  // the free one
            fail_level();
            ASSERT_TRUE(medium_rectangle_shown());
        }
        dismiss_full_screen();
        ASSERT_TRUE(h.click(hud("Level_Fail/Panel/Btn_Revive")));
        if (GetParam() == Revive::coins) {
            h.engine().store().set_int("Coins", 300);
            ASSERT_TRUE(h.click(hud("Level_Fail/RevivePanel/Panel/Btn_Coins")));
        } else if (GetParam() == Revive::video) {
            ASSERT_TRUE(h.click(hud("Level_Fail/RevivePanel/Panel/Btn_Video")));
            h.advance_real(6.0);
            dismiss_full_screen();
        }
        h.advance_real(1.0);
        ASSERT_FALSE(h.shown(hud("Level_Fail")));
    }
};

TEST_P(ReviveAdTest, MediumRectangleGoesAndTheTopBannerComesBack) {
    open();
    start_driving();
    fail_level();
    ASSERT_TRUE(medium_rectangle_shown()) << "the failure panel shows its medium rectangle";
    revive();
    EXPECT_FALSE(medium_rectangle_shown());
    const auto shown = banners();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().first.position, ad_sdk::BannerPosition::top);
}

INSTANTIATE_TEST_SUITE_P(Revives, ReviveAdTest, ::testing::Values(Revive::free, Revive::coins, Revive::video),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Revive::free:
                                     return std::string("Free");
                                 case Revive::coins:
                                     return std::string("Coins");
                                 case Revive::video:
                                     return std::string("Video");
                             }
                             return std::string();
                         });

// [Layout] at every supported screen, no banner of the driving lies over a driving control, and the
// loading overlay keeps its texts clear of the medium rectangle.
class ScreenLayoutTest : public LevelHudTest, public ::testing::WithParamInterface<Screen> {
protected:
    /// The menu's loading overlay on the way to level 1, with its medium rectangle up.
    void open_menu_loading_overlay() {
        h.engine().device().screen_width = GetParam().width;
        h.engine().device().screen_height = GetParam().height;
        MenuControllers::onceOpened = true;  // straight to the menu, as on a return from a level
        ASSERT_TRUE(h.load("Menu"));
        h.advance_real(2.0);
        auto* menu = h.find("MenuCanvas/MenuController")->get_component<MenuControllers>();
        ASSERT_NE(menu, nullptr);
        menu->LevelLoader(1);
        for (int i = 0; i < 120 && !medium_rectangle_shown(); ++i) h.frame();
        ASSERT_TRUE(h.shown("MenuCanvas/Loading_2"));
        ASSERT_TRUE(medium_rectangle_shown());
    }

    /// Every banner on screen against every driving control of every scheme, shown or not.
    void expect_controls_clear(const char* moment) {
        SCOPED_TRACE(moment);
        const auto shown = banners();
        ASSERT_FALSE(shown.empty()) << "the driving shows its top banner";
        for (const char* control : driving_controls) {
            const render::UiRect at = screen_rect(control);
            for (const auto& [banner, rect] : shown)
                EXPECT_FALSE(overlap(at, rect))
                    << control << " " << describe(at) << " under the banner " << describe(rect);
        }
    }
};

TEST_P(ScreenLayoutTest, NoBannerOfTheDrivingCoversAControl) {
    open(2, GetParam());
    start_driving();
    h.advance_real(1.0);
    expect_controls_clear("driving");

    ASSERT_TRUE(h.click(hud("InGame/Btn_Pause")));
    h.advance_real(1.0);
    dismiss_full_screen();
    ASSERT_TRUE(h.click(hud("Level_Pause/Panel_Anim/Btn_Resume")));
    h.advance_real(1.0);
    expect_controls_clear("resumed");

    fail_level();
    dismiss_full_screen();
    ASSERT_TRUE(h.click(hud("Level_Fail/Panel/Btn_Revive")));
    h.advance_real(1.0);
    expect_controls_clear("revived");
}

// [Layout] at every supported screen, the labels of the driving (the clock, the time, the target counter,
// the task line, the speed) and the minimap lie clear of every control of every scheme and of each other,
// in a level with targets, where the most labels show.
TEST_P(ScreenLayoutTest, DrivingLabelsAndTheMinimapStayClearOfTheControls) {
    open(5, GetParam());
    std::vector<std::pair<std::string, render::UiRect>> labels;
    for (const char* label : driving_labels) labels.emplace_back(label, screen_rect(label));
    const auto minimaps = h.engine().find_components<GUIManager>();
    ASSERT_EQ(minimaps.size(), 1u);
    labels.emplace_back("minimap", minimaps[0]->rectangle(window()));
    for (size_t i = 0; i < labels.size(); ++i) {
        const auto& [label, at] = labels[i];
        for (const char* control : driving_controls) {
            const render::UiRect rect = screen_rect(control);
            EXPECT_FALSE(overlap(at, rect))
                << label << " " << describe(at) << " under " << control << " " << describe(rect);
        }
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(overlap(at, labels[j].second))
                << label << " " << describe(at) << " over " << labels[j].first << " "
                << describe(labels[j].second);
    }
}

// [Layout] at every supported screen, the tips met on the route (the story's card, the hazards' bands) and
// the warnings of the bollards lie clear of every label of the driving and every control of every scheme,
// shown or not.
TEST_P(ScreenLayoutTest, TipsStayClearOfTheDrivingControls) {
    std::vector<const char*> hud_parts(std::begin(driving_controls), std::end(driving_controls));
    hud_parts.insert(hud_parts.end(), std::begin(driving_labels), std::end(driving_labels));
    for (int level = 1; level <= UIController::last_level; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        open(level, GetParam());
        std::vector<std::pair<std::string, std::string>> tips;  // canvas, element
        if (h.find("Tip/Card")) tips.emplace_back("Tip", "Tip/Card");
        for (const char* mode : {"EasyMode", "ExpertMode"})
            if (h.find(std::string(mode) + "/Tip Canvas/Tip Panel"))
                tips.emplace_back(std::string(mode) + "/Tip Canvas",
                                  std::string(mode) + "/Tip Canvas/Tip Panel");
        for (const char* mode : {"EasyMode", "ExpertMode"})
            for (const CollisionPrompt* bollard : h.find(mode)->get_components_in_children<CollisionPrompt>())
                tips.emplace_back(bollard->Prompt->parent()->path(), bollard->Prompt->path());
        for (const auto& [canvas, tip] : tips) {
            const render::UiRect at = screen_rect_on(canvas, tip);
            for (const char* control : hud_parts) {
                const render::UiRect rect = screen_rect(control);
                EXPECT_FALSE(overlap(at, rect))
                    << tip << " " << describe(at) << " over " << control << " " << describe(rect);
            }
        }
    }
}

// [Layout] on the pause, failure, revive offer, claim and complete panels, no banner lies over a button and
// no text of the panel lies under one (the last level's complete panel with its expert prompt).
class PanelLayoutTest : public ScreenLayoutTest {
protected:
    struct Parts {
        std::vector<const GameObject*> buttons, texts;
    };

    /// The shown buttons of a panel and its shown texts outside them (a button's own label is its own).
    static void collect(const GameObject& object, Parts& parts) {
        for (const auto& child : object.children()) {
            if (!child->shown()) continue;
            if (child->get_component<Button>()) {
                parts.buttons.push_back(child.get());
                continue;
            }
            if (const Text* text = child->get_component<Text>(); text && !text->text.empty())
                parts.texts.push_back(child.get());
            collect(*child, parts);
        }
    }

    /// About where a text's letters lie inside its box: 0.6 em a character on its longest line, placed by
    /// its alignment (a box is often wider than its words, as a title's under a corner's close button).
    [[nodiscard]] render::UiRect ink_rect(const GameObject& object) {
        render::UiRect box = screen_rect_on("LevelHUD", object.path());
        const Text& text = *object.get_component<Text>();
        size_t longest = 0;
        for (size_t begin = 0; begin <= text.text.size();) {
            const size_t end = std::min(text.text.find('\n', begin), text.text.size());
            longest = std::max(longest, end - begin);
            begin = end + 1;
        }
        const float scale = h.find("LevelHUD")->get_component<Canvas>()->scale_factor(window().x, window().y);
        const float width = std::min(box.size.x, 0.6f * text.fontSize * scale * static_cast<float>(longest));
        const auto align = static_cast<TextAlign>(text.alignment);
        const float slack = box.size.x - width;
        box.position.x += align == TextAlign::left ? 0 : align == TextAlign::right ? slack : slack / 2;
        box.size.x = width;
        return box;
    }

    void expect_panel_clear(std::string_view panel) {
        SCOPED_TRACE(std::string(panel));
        ASSERT_TRUE(h.shown(hud(panel)));
        Parts parts;
        collect(*h.find(hud(panel)), parts);
        ASSERT_FALSE(parts.buttons.empty());
        const auto shown = banners();
        for (const GameObject* button : parts.buttons) {
            const render::UiRect at = screen_rect_on("LevelHUD", button->path());
            for (const auto& [banner, rect] : shown)
                EXPECT_FALSE(overlap(at, rect))
                    << button->path() << " " << describe(at) << " under the banner " << describe(rect);
            for (const GameObject* text : parts.texts) {
                const render::UiRect over = ink_rect(*text);
                EXPECT_FALSE(overlap(at, over)) << text->path() << " " << describe(over) << " under "
                                                << button->path() << " " << describe(at);
            }
        }
    }
};

TEST_P(PanelLayoutTest, ButtonsStayClearOfBannersAndTexts) {
    open(UIController::last_level, GetParam());
    start_driving();
    ASSERT_TRUE(h.click(hud("InGame/Btn_Pause")));
    h.advance_real(1.0);
    dismiss_full_screen();
    expect_panel_clear("Level_Pause");
    ASSERT_TRUE(h.click(hud("Level_Pause/Panel_Anim/Btn_Resume")));
    h.advance_real(1.0);

    fail_level();
    dismiss_full_screen();
    expect_panel_clear("Level_Fail");
    ASSERT_TRUE(h.click(hud("Level_Fail/Panel/Btn_Revive")));  // the free one
    h.advance_real(1.0);
    fail_level();
    dismiss_full_screen();
    ASSERT_TRUE(h.click(hud("Level_Fail/Panel/Btn_Revive")));  // the offer of a paid one
    h.advance_real(1.0);
    expect_panel_clear("Level_Fail/RevivePanel");
    h.engine().store().set_int("Coins", UIController::revive_price);
    ASSERT_TRUE(h.click(hud("Level_Fail/RevivePanel/Panel/Btn_Coins")));
    h.advance_real(1.0);

    gm().callLevelComplete(0);
    h.advance_real(3.0);
    dismiss_full_screen();
    expect_panel_clear("Claim5x_Panel");
    ASSERT_TRUE(h.click(hud("Claim5x_Panel/Panel/ClaimUI/Btn_NoThanks")));
    h.advance_real(1.0);
    expect_panel_clear("Level_Complete");
}

TEST_P(ScreenLayoutTest, LoadingOverlayTextsStayClearOfTheMediumRectangle) {
    open(2, GetParam());
    start_driving();
    ASSERT_TRUE(h.click(hud("InGame/Btn_Pause")));
    h.advance_real(1.0);
    dismiss_full_screen();
    ASSERT_TRUE(h.click(hud("Level_Pause/Panel_Anim/Btn_Restart")));
    h.advance_real(2.0);
    ASSERT_TRUE(h.shown(hud("Level_Load")));
    ASSERT_TRUE(medium_rectangle_shown());
    for (const auto& [banner, rect] : banners()) {
        for (const char* text : {"Level_Load/Label", "Level_Load/Txt_NextLvl", "Level_Load/Tip"}) {
            const render::UiRect at = screen_rect(text);
            EXPECT_FALSE(overlap(at, rect)) << text << " " << describe(at) << " under " << describe(rect);
        }
    }
}

TEST_P(ScreenLayoutTest, MenuLoadingOverlayTextsStayClearOfTheMediumRectangle) {
    ASSERT_NO_FATAL_FAILURE(open_menu_loading_overlay());
    // The three overlays share one layout and each comes with the medium rectangle.
    for (const char* overlay : {"ModeLoading", "Loading_1", "Loading_2"}) {
        for (const char* part : {"Title", "BarBack", "Tip"}) {
            const std::string path = std::string("MenuCanvas/") + overlay + "/" + part;
            const render::UiRect at = screen_rect_on("MenuCanvas", path);
            for (const auto& [banner, rect] : banners())
                EXPECT_FALSE(overlap(at, rect)) << path << " " << describe(at) << " under " << describe(rect);
        }
    }
}

// The back key's exit panel over a loading overlay: no banner over QUIT or PLAY ON, and the medium
// rectangle back once the panel closes.
TEST_P(ScreenLayoutTest, ExitPanelOverALoadingOverlayKeepsItsButtonsClear) {
    ASSERT_NO_FATAL_FAILURE(open_menu_loading_overlay());
    h.press_key("Escape");
    h.frames(2);
    ASSERT_TRUE(h.shown("ExitCanvas/ExitPanel"));
    for (const char* button :
         {"ExitCanvas/ExitPanel/Window/Btn_Quit", "ExitCanvas/ExitPanel/Window/Btn_Stay"}) {
        const render::UiRect at = screen_rect_on("ExitCanvas", button);
        for (const auto& [banner, rect] : banners())
            EXPECT_FALSE(overlap(at, rect)) << button << " " << describe(at) << " under " << describe(rect);
    }
    ASSERT_TRUE(h.click("ExitCanvas/ExitPanel/Window/Btn_Stay"));
    for (int i = 0; i < 60 && !medium_rectangle_shown(); ++i) h.frame();
    EXPECT_TRUE(medium_rectangle_shown()) << "the loading overlay lost its medium rectangle";
    EXPECT_TRUE(h.shown("MenuCanvas/Loading_2"));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutTest, ::testing::ValuesIn(supported_screens), screen_name);
INSTANTIATE_TEST_SUITE_P(Screens, PanelLayoutTest, ::testing::ValuesIn(supported_screens), screen_name);

}  // namespace
}  // namespace skyramp::testing
