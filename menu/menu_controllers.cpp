/*
 * Runs the menu scene's screen changes as sequences. An operation named in describe() starts one,
 * and the sequence shows and hides panels and asks for ads between waits of game time. awake()
 * first settles banners, quality, time scale and coin labels, then may go on to level selection if
 * GameManager::MenuScreen asks for it. Starting a level ends with loading the scene named after
 * its number.
 */
#include "menu/menu_controllers.h"

#include <string>

#include "level/game_manager.h"
#include "menu/car_selection.h"
#include "menu/device_quality.h"
#include "menu/exit_panel.h"
#include "menu/fade.h"
#include "menu/links.h"
#include "menu/menu_ads.h"
#include "menu/scene_refs.h"
#include "menu/stored_values.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/store/analytics.h"
#include "platform/store/log.h"
#include "platform/view/light.h"
#include "progress/player_progress.h"

namespace skyramp {

namespace {

// Equals fade::clear_after_seconds, so panels swap while the screen is black, just as the overlay
// starts to clear. Change the two together.
constexpr double fade_hold_seconds = 2.0;

}  // namespace

bool MenuControllers::onceOpened = false;

// Unset labels are left out, so the list holds no null pointers. The pointers do not own their
// labels, so ask for the list anew rather than keep it.
std::vector<Text*> MenuControllers::coin_labels() const {
    std::vector<Text*> labels;
    for (const Ref<Text>& label : CoinsText)
        if (Text* text = label.get()) labels.push_back(text);
    return labels;
}

void MenuControllers::describe(Describer<MenuControllers>& d) {
    d.field("CoinsText", &MenuControllers::CoinsText)
        .field("MainMenuPanel", &MenuControllers::MainMenuPanel)
        .field("LevelSelectPanel", &MenuControllers::LevelSelectPanel)
        .field("LevelsPanel", &MenuControllers::LevelsPanel)
        .field("ModePanel", &MenuControllers::ModePanel)
        .field("CarSelectPanel", &MenuControllers::CarSelectPanel)
        .field("CarModel", &MenuControllers::CarModel)
        .field("CarImage", &MenuControllers::CarImage)
        .field("FadeScreen", &MenuControllers::FadeScreen)
        .field("Loading_1", &MenuControllers::Loading_1)
        .field("Loading_2", &MenuControllers::Loading_2)
        .field("FadeWaitTime", &MenuControllers::FadeWaitTime)
        .field("LoadingTime", &MenuControllers::LoadingTime)
        .field("Privacy_Link", &MenuControllers::Privacy_Link)
        .field("Account_Link", &MenuControllers::Account_Link)
        .field("Rate_Link", &MenuControllers::Rate_Link)
        .field("CarWarning", &MenuControllers::CarWarning)
        .field("BGSound", &MenuControllers::BGSound)
        .operation("BtnPlay", &MenuControllers::BtnPlay)
        .operation("CarBtnBack", &MenuControllers::CarBtnBack)
        .operation("ToLevelSelect", &MenuControllers::ToLevelSelect)
        .operation("LevelBtnBack", &MenuControllers::LevelBtnBack)
        .operation("LevelLoader", &MenuControllers::LevelLoader)
        .operation("Rateus", &MenuControllers::Rateus)
        .operation("Moregames", &MenuControllers::Moregames)
        .operation("Policy_Btn", &MenuControllers::Policy_Btn)
        .operation("OpenLink", &MenuControllers::OpenLink)
        .operation("ExitFromMain", &MenuControllers::ExitFromMain)
        .operation("UpdateCoins", &MenuControllers::UpdateCoins)
        .operation("FadeToBlack", &MenuControllers::FadeToBlack)
        .operation("FadeFromBlack", &MenuControllers::FadeFromBlack)
        .operation("Menu_Anims", &MenuControllers::Menu_Anims)
        .static_field("onceOpened", &MenuControllers::onceOpened);
}

void MenuControllers::awake() {
    menu_ads::hide_banner();
    menu_ads::hide_big_banner();
    apply_quality();
    // A scale of 0 left from before would hold every wait and fade of this menu, as they all count
    // game time.
    engine().time().set_time_scale(1);
    UpdateCoins();
    // MenuScreen is a one-time request: clearing it keeps the next menu load from repeating the
    // jump. Any other value is left as it is.
    if (GameManager::MenuScreen == "MainMenu") {
        GameManager::MenuScreen.clear();
    } else if (GameManager::MenuScreen == "LevelSelect") {
        start_sequence(loading_to_level_selection(), "Laoading_To_LevelSelection");
        GameManager::MenuScreen.clear();
    }
    // Runs whatever MenuScreen held, so the way to level selection also begins by clearing from
    // black.
    FadeFromBlack();
}

void MenuControllers::on_enable() {
    log::info("Banner");
    // Asked for at each enabling of the object, whereas awake() only takes banners down.
    menu_ads::show_top_banner();
}

void MenuControllers::apply_quality() {
    // One memory test decides both the shadows and the way cars are shown, so this method leaves
    // exactly one of CarImage and CarModel switched on. A scene without a light skips only the
    // shadow settings.
    const bool low_memory = device_quality::low_memory(engine().device());
    if (Light* light = engine().find_component<Light>()) {
        light->shadows = !low_memory;
        light->softShadows = !low_memory;
    }
    set_shown(CarImage, low_memory);
    set_shown(CarModel, !low_memory);
}

void MenuControllers::BtnPlay() {
    Menu_Anims();
    start_sequence(main_menu_to_car_selection(), "MainMenu_To_CarSelection");
}

void MenuControllers::CarBtnBack() {
    start_sequence(car_selection_to_main_menu(), "CarSelection_To_MainMenu");
}

void MenuControllers::ToLevelSelect() {
    start_sequence(car_select_to_level_selection(), "CarSelect_To_LevelSelection");
}

void MenuControllers::LevelBtnBack() {
    start_sequence(level_selection_to_car_selection(), "LevelSelection_To_CarSelection");
}

void MenuControllers::LevelLoader(int levelIndex) {
    // Checked before any sequence starts, because the number later becomes the name of the scene
    // to load.
    if (levelIndex < 1 || levelIndex > stored::level_count) {
        log::error("LevelLoader: there is no level " + std::to_string(levelIndex));
        return;
    }
    log::info("Interstitial");
    // A stored car of 0 or less counts as the first car. In Expert mode it leads through the
    // warning, which then starts the same loading sequence as the direct way.
    const bool first_car = progress::read(engine().store(), progress::car_open) <= 0;
    if (GameManager::isExpertMode && first_car)
        start_sequence(disable_car_warning(levelIndex), "disableCarWarning");
    else
        start_sequence(level_selection_to_game_play(levelIndex), "LevelSelection_To_GamePlay");
    // Sent when the start is requested, not when the level scene has loaded.
    analytics::event("LevelProgression", "Started", "Level" + std::to_string(levelIndex));
}

void MenuControllers::Rateus() {
    // Stored before the link is tried, so the flag is set even if the store page cannot be opened.
    engine().store().set_int(progress::rate_clicked, 1);
    links::open_store_page(engine(), Rate_Link, "Rateus");
}

void MenuControllers::Moregames() {
    links::open_web_address(engine(), Account_Link, "Moregames");
    analytics::custom_event("MainMenu=MoreGames");
}

void MenuControllers::Policy_Btn() {
    links::open_web_address(engine(), Privacy_Link, "Policy_Btn");
}

void MenuControllers::OpenLink(std::string link) {
    links::open_store_page(engine(), link, "OpenLink");
}

void MenuControllers::ExitFromMain() {
    if (ExitPanel* panel = engine().find_component<ExitPanel>())
        panel->Exit();
    else
        log::error("ExitFromMain: no exit panel in the loaded scenes");
    // Sent whether or not a panel was found.
    analytics::custom_event("MainMenu Exit");
}

void MenuControllers::UpdateCoins() {
    const std::string balance = std::to_string(progress::read(engine().store(), progress::coins));
    for (const Ref<Text>& label : CoinsText) set_text(label, balance);
}

void MenuControllers::FadeToBlack() {
    fade::to_black_and_back(*this, FadeScreen);
}

void MenuControllers::FadeFromBlack() {
    fade::from_black(*this, FadeScreen);
}

void MenuControllers::Menu_Anims() {
    set_shown(BGSound, true);
}

// The fade changes only the image's colour, so an overlay whose object is switched off would
// darken unseen. The two ways back call this before they fade.
void MenuControllers::show_fade_screen() {
    if (Image* screen = FadeScreen.get()) screen->game_object().set_active(true);
}

Sequence MenuControllers::loading_to_level_selection() {
    set_shown(Loading_1, true);
    // Started beside this sequence and not awaited, so its own wait adds nothing to LoadingTime.
    start_sequence(loading1_ad(), "loading1Ad");
    co_await wait_game(LoadingTime);
    FadeToBlack();
    // With the default times the panels swap at about 2.3 s, which is 0.3 s into the fade and
    // before the overlay is fully black.
    co_await wait_game(FadeWaitTime);
    set_shown(Loading_1, false);
    // The levels of the mode just played, with nothing of the main menu left shown beneath them.
    set_shown(MainMenuPanel, false);
    set_shown(LevelSelectPanel, true);
    // The mode is already settled on this path, so its panel is skipped. Showing LevelsPanel lets
    // its LevelChecker read that mode from GameManager::isExpertMode.
    set_shown(ModePanel, false);
    set_shown(LevelsPanel, true);
    Menu_Anims();
}

Sequence MenuControllers::loading1_ad() {
    log::info("Loading_1 ad");
    menu_ads::hide_banner();
    menu_ads::hide_big_banner();
    // Parts the requests to hide the banners from the one for the big banner, without a delay in
    // seconds.
    co_await wait_game(0);
    log::info("BigBanner");
    menu_ads::show_big_banner();
}

Sequence MenuControllers::main_menu_to_car_selection() {
    co_await wait_game(0);
    set_shown(MainMenuPanel, false);
    set_shown(CarSelectPanel, true);
    // Both kinds of banner are taken down before the top one is requested, so a medium rectangle
    // left from another screen does not stay beside it.
    menu_ads::hide_banner();
    menu_ads::hide_big_banner();
    menu_ads::show_top_banner();
    Menu_Anims();
}

Sequence MenuControllers::car_selection_to_main_menu() {
    show_fade_screen();
    FadeToBlack();
    co_await wait_game(fade_hold_seconds);
    set_shown(CarSelectPanel, false);
    set_shown(MainMenuPanel, true);
}

Sequence MenuControllers::car_select_to_level_selection() {
    // Done before the first wait, while the car panel has not yet been hidden by this sequence,
    // and before the log line that reads the stored car. Without the panel or its component, the
    // stored car stands.
    if (carSelection* cars = CarSelectPanel ? CarSelectPanel->get_component<carSelection>() : nullptr)
        cars->setCar();
    log::info("car: " + std::to_string(progress::read(engine().store(), progress::car_open)));
    co_await wait_game(0);
    set_shown(CarSelectPanel, false);
    // Set before the next wait, which counts game time and would not end at a scale of 0.
    engine().time().set_time_scale(1);
    co_await wait_game(0);
    set_shown(LevelSelectPanel, true);
    // From car selection the mode is chosen first, so the levels stay hidden. Showing them
    // afterwards makes the LevelChecker repaint its buttons for that choice.
    set_shown(LevelsPanel, false);
    set_shown(ModePanel, true);
    menu_ads::hide_banner();
    menu_ads::hide_big_banner();
    menu_ads::hide_all_banners();
    menu_ads::show_top_banner();
    Menu_Anims();
}

Sequence MenuControllers::level_selection_to_car_selection() {
    show_fade_screen();
    FadeToBlack();
    co_await wait_game(fade_hold_seconds);
    set_shown(LevelSelectPanel, false);
    set_shown(CarSelectPanel, true);
}

Sequence MenuControllers::disable_car_warning(int levelIndex) {
    set_shown(CarWarning, true);
    co_await wait_game(0);
    set_shown(CarWarning, false);
    // The warning is hidden by now, so it does not stay on over the loading overlay.
    start_sequence(level_selection_to_game_play(levelIndex), "LevelSelection_To_GamePlay");
}

// The level number is taken by value because the sequence outlives its caller; a reference could
// dangle after the first wait.
Sequence MenuControllers::level_selection_to_game_play(int levelIndex) {
    set_shown(Loading_2, true);
    menu_ads::hide_banner();
    loading2_ads();
    co_await wait_game(FadeWaitTime);
    // Hidden only after the overlay has been up for FadeWaitTime, and before the interstitial is
    // requested.
    set_shown(LevelSelectPanel, false);
    menu_ads::show_interstitial();
    co_await wait_game(LoadingTime);
    // With the default times the scene loads about 2.6 s after the overlay appears: 0.3 + 2 + 0.3,
    // all in game time.
    co_await wait_game(FadeWaitTime);
    // Level scenes are named by the bare number, so level 3 loads the scene "3".
    engine().scenes().load(std::to_string(levelIndex));
}

// Clears every banner before asking for the medium rectangle, so that it is the only one requested
// during loading. Unlike loading1_ad() this is a plain call with no wait between the hides and the
// request.
void MenuControllers::loading2_ads() {
    log::info("Loading_2 ad");
    menu_ads::hide_banner();
    menu_ads::hide_big_banner();
    menu_ads::hide_all_banners();
    menu_ads::show_big_banner();
}

}  // namespace skyramp
