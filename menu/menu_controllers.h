#pragma once
// The controller of the menu scene: moves between main menu, car selection, level selection and the
// level scenes with their fades, loading overlays and ads, shows the coin balance and opens the links.
// Every screen change is a timed sequence in game time; the menu keeps the time scale at 1.

#include <string>
#include <vector>

#include "ads/reward_screens.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class MenuControllers : public Component, public CoinBalanceLabels {
public:
    // Scene data.
    std::vector<Ref<Text>> CoinsText;  ///< every coin-balance label of the menu scene

    std::vector<Text*> coin_labels() const override;
    Ref<GameObject> MainMenuPanel;
    Ref<GameObject> LevelSelectPanel;  ///< holds ModePanel and LevelsPanel
    Ref<GameObject> LevelsPanel;
    Ref<GameObject> ModePanel;
    Ref<GameObject> CarSelectPanel;  ///< carries the carSelection component
    Ref<GameObject> CarModel;        ///< the 3D cars, shown above 3072 MB of memory
    Ref<GameObject> CarImage;        ///< the car pictures, shown otherwise
    Ref<Image> FadeScreen;           ///< the black fade overlay
    Ref<GameObject> Loading_1;       ///< overlay while the menu opens on level selection
    Ref<GameObject> Loading_2;       ///< overlay while a level is started
    float FadeWaitTime = 0.3f;       ///< seconds
    float LoadingTime = 2;           ///< seconds
    std::string Privacy_Link;        ///< web address of the privacy policy
    std::string Account_Link;        ///< web address of the maker's other games
    std::string Rate_Link;           ///< the app's package id on the store
    Ref<GameObject> CarWarning;      ///< shown for a frame when Expert starts with the first car
    Ref<GameObject> BGSound;         ///< the menu music; showing it starts the music

    /// True once the splash has run in this process; never saved.
    static bool onceOpened;

    static void describe(Describer<MenuControllers>& d);
    void awake() override;
    void on_enable() override;

    /// Main menu, play: starts the music and moves to car selection.
    void BtnPlay();
    /// Car selection, back: fades to the main menu.
    void CarBtnBack();
    /// Car selection, next: commits the car on view and opens the mode panel.
    void ToLevelSelect();
    /// Level selection, back: fades to car selection.
    void LevelBtnBack();
    /// A level button: loads the level scene "1".."10" behind the loading overlay and ads.
    void LevelLoader(int levelIndex);
    /// Stores "RateClicked" = 1 and opens the store page of Rate_Link.
    void Rateus();
    /// Opens Account_Link and sends the engine event "MainMenu=MoreGames".
    void Moregames();
    /// Opens Privacy_Link.
    void Policy_Btn();
    /// Opens the store page of the package id `link`.
    void OpenLink(std::string link);
    /// Opens the exit panel and sends the engine event "MainMenu Exit".
    void ExitFromMain();

    /// Every coin label shows the stored balance.
    void UpdateCoins();
    /// The overlay darkens over 1 s and clears again from 2 s on (game time).
    void FadeToBlack();
    /// The overlay clears from black over 1 s (game time).
    void FadeFromBlack();
    /// Shows the music object.
    void Menu_Anims();

private:
    void apply_quality();
    Sequence loading_to_level_selection();
    Sequence loading1_ad();
    Sequence main_menu_to_car_selection();
    Sequence car_selection_to_main_menu();
    Sequence car_select_to_level_selection();
    Sequence level_selection_to_car_selection();
    Sequence disable_car_warning(int levelIndex);
    Sequence level_selection_to_game_play(int levelIndex);
    void loading2_ads();
    void show_fade_screen();
};

}  // namespace skyramp
