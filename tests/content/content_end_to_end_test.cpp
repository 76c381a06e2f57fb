// The installed game from its first scene: the content scene, a tap, the menu, and a level that only the
// gameplay package holds, through the default file:// address and through the content server.
#include <gtest/gtest.h>

#include "app/build_list.h"
#include "app/game_components.h"
#include "app/game_content.h"
#include "menu/menu_controllers.h"
#include "platform/core/reflection.h"
#include "tests/content/content_test_support.h"
#include "tests/support/content_server_fixture.h"

namespace skyramp::testing {
namespace {

// One way for the game to reach its content: through the default address, or through a content
// server that the test starts.
struct EndToEndCase {
    const char* name;
    bool through_server;
};

class ContentEndToEndTest : public ::testing::TestWithParam<EndToEndCase> {};

TEST_P(ContentEndToEndTest, ContentTapMenuThenLevelThreeFromThePackage) {
    // Declared before the harness and the content so that it is destroyed after them, and the
    // server stays up as long as they may use it.
    std::unique_ptr<ContentServerFixture> server;
    std::string url = default_content_url(app_folder());
    if (GetParam().through_server) {
        server = std::make_unique<ContentServerFixture>(built_content_folder().string());
        url = server->url();
    }
    // The scenes are made of the game's components, so these are registered before the first scene
    // loads.
    register_game_components(ComponentRegistry::global());
    const std::string scenes = installed_scenes_dir(app_folder());
    const auto list = read_build_list(scenes);
    ASSERT_TRUE(list);
    Harness h({.data_dir = fresh_folder(std::string("end-to-end-") + GetParam().name).string(),
               .scenes_dir = scenes});
    h.engine().scenes().set_build_list(list->scenes);
    // Works on the harness, so it is declared after it and goes away first.
    HostedContent content(h, h.options().data_dir, url, false);

    ASSERT_TRUE(h.load(list->start));
    EXPECT_EQ(h.engine().scenes().active_name(), "Content");
    // Checked before any download, so that level 3 loading later can only be the package's doing.
    EXPECT_FALSE(h.load("3")) << "the installed game has no levels of its own";
    ASSERT_TRUE(h.click("Canvas/Btn_Start"));
    // Here the transfers are real and take a varying number of frames, so the limit is generous.
    // It is there just to end the loop if the menu never comes, which the next check then reports.
    for (int i = 0; i < 100'000 && h.engine().scenes().active_name() != "Menu"; ++i) h.frame();
    ASSERT_EQ(h.engine().scenes().active_name(), "Menu");
    EXPECT_TRUE(h.log().contains("scene \"Menu\" loaded from scenes/Menu.json"));

    // The first start's splash and consent, then the level button's operation.
    ASSERT_TRUE(h.advance_game(14.0));
    ASSERT_TRUE(h.click("SplashCanvas/AccountLogo/Continue"));
    h.advance_real(1.1);
    ASSERT_TRUE(h.click("ConsentCanvas/Consent/Dialog/Window/Btn_Yes"));
    ASSERT_TRUE(h.advance_game(0.6));
    GameObject* menu = h.find("MenuCanvas/MenuController");
    ASSERT_TRUE(menu);
    // Calls the level button's operation directly, so the test doesn't depend on the layout of the
    // level menu.
    menu->get_component<MenuControllers>()->LevelLoader(3);
    ASSERT_TRUE(h.advance_game(3.0));
    EXPECT_EQ(h.engine().scenes().active_name(), "3");
    // The prefix before the scene's path names the package it was read from; the menu's line above
    // has none, as it comes from the game's own scenes.
    EXPECT_TRUE(h.log().contains("scene \"3\" loaded from gameplay:scenes/3.json"));
    if (server) {
        // One request covers the whole run: entering the level uses the package that the content
        // scene fetched and doesn't ask for it again. The file address has no server to count
        // requests.
        EXPECT_EQ(server->count("GET", "gameplay"), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, ContentEndToEndTest,
                         ::testing::Values(EndToEndCase{"FileAddress", false},
                                           EndToEndCase{"ContentServer", true}),
                         [](const ::testing::TestParamInfo<EndToEndCase>& info) {
                             return std::string(info.param.name);
                         });

// A command line, given as its parsed options, and which of the two scene folders it must lead to.
struct LaunchCase {
    const char* name;
    LaunchOptions options;
    bool installed;  ///< the game's own scenes, rather than scenes/ of the source tree
};

class LaunchScenesTest : public ::testing::TestWithParam<LaunchCase> {};

// Only starts that skip the content scene read the levels from the source tree.
TEST_P(LaunchScenesTest, StartsThatSkipTheContentSceneReadTheSourceTree) {
    const std::string dir = scenes_dir_for(GetParam().options, app_folder());
    EXPECT_EQ(dir, GetParam().installed ? installed_scenes_dir(app_folder()) : source_scenes_dir());
}

// Builds options that differ from the defaults in what `set` changes, so each case below shows the
// one option that decides it. A lambda without captures converts to the function pointer.
LaunchOptions launch(void (*set)(LaunchOptions&)) {
    LaunchOptions o;
    set(o);
    return o;
}

// The two scene cases show that the scene's name decides, not the use of the option: "Menu" is
// among the installed scenes and stays there, while "3" is a level and goes to the source tree.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, LaunchScenesTest,
    ::testing::Values(LaunchCase{"Plain", {}, true},
                      LaunchCase{"SceneMenu", launch([](LaunchOptions& o) { o.scene = "Menu"; }), true},
                      LaunchCase{"SceneOfALevel", launch([](LaunchOptions& o) { o.scene = "3"; }), false},
                      LaunchCase{"Level", launch([](LaunchOptions& o) { o.level = 3; }), false},
                      LaunchCase{"Sandbox", launch([](LaunchOptions& o) { o.sandbox = true; }), false},
                      LaunchCase{"Script", launch([](LaunchOptions& o) { o.script = "check.json"; }), false}),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyramp::testing
