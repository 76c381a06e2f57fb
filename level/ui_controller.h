#pragma once
// The screens of a level: start panel, driving controls, tutorial, pause, failure with the revive offer,
// claim and complete panels, loading overlay. Pays the level's coins, unlocks the next level, runs the
// revive, switches the control schemes and leaves the level, showing ads at fixed moments.

#include <cstdint>
#include <optional>
#include <string>

#include "ads/reward_screens.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/touch_button.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class GameManager;
class RewardedAdsManager;
class countDownTimer;

class UIController : public Component, public LevelRewardScreens {
public:
    static constexpr int level_reward = 400;
    static constexpr int video_reward = 2000;
    static constexpr int revive_price = 300;
    static constexpr float revive_seconds = 20;
    static constexpr float failed_engine_db = -80;
    static constexpr int last_level = 10;

    static Ref<UIController> UC;

    Ref<GameManager> GM;  ///< looked up when created
    Ref<GameObject> Level_Start, Level_Complete, Level_Fail, Level_Load, Level_Pause, claim5x_Panel,
        Btn_Pause;
    Ref<TouchButton> RaceBtn, BreakBtn, RighBtn, LeftBtn, tiltRaceBtn, tiltBreakBtn;
    Ref<GameObject> ReSpawn;
    Ref<Text> Txt_Level_Failed, Txt_Task, Txt_NextLvl, Txt_Score, Txt_Timer, Txt_Level_Timer,
        Txt_Level_Timer_Claim5x;
    Ref<Image> FadeImage;
    Ref<AudioSource> sound;
    Ref<GameObject> completesound, InGame, Tutorial, FocusPanel, steeringWheel, steeringArrows, _321;
    Ref<GameObject> KillCounter;   ///< shown only in a level with targets
    std::string Tilt, CarButtons;  ///< sprite names of the control-switch button
    Ref<Button> SwitchButton;
    Ref<GameObject> ExpertPrompt, CompletePrompt;
    Ref<Text> levelCompleteCoins, levelCompleteCoinsClaim5x, rewardAmount;
    Ref<GameObject> claimUI, collectUI, revivePanel, FadeScreen;

    // The end screens as a rewarded video changes them.
    GameObject* claim_panel() const override { return claimUI.get(); }
    GameObject* collect_panel() const override { return collectUI.get(); }
    Text* reward_amount() const override { return rewardAmount.get(); }
    Text* claimed_coins() const override { return levelCompleteCoins.get(); }
    Text* claimed_coins_5x() const override { return levelCompleteCoinsClaim5x.get(); }

    Ref<countDownTimer> countTimer;
    Ref<RewardedAdsManager> rewardedAdsManager;  ///< looked up when created
    Ref<Text> coinsText;

    static void describe(Describer<UIController>& d);

    /// Shadow quality by device memory, the statics, the level controller and the claim-video flow.
    void awake() override;

    /// Shows the driving controls once the tutorial is done, the tutorial panel before.
    void CheckTutorial();
    /// Closes the start panel and, 1 s of game time later, plays the 3-2-1 countdown; once per scene.
    void Btn_LevelStart();
    /// Fires the level's start event, which hands the car to the player; once per scene. For the end of
    /// the 3-2-1 countdown.
    void StartDriving();
    /// Pauses: timer stopped, time scale 0, pause panel, a large banner and an interstitial 0.3 s of real
    /// time later. Bound as "_Btn_Pause" (an underscore and a capital begin a name C++ reserves).
    void OnBtnPause();
    /// Resumes driving; stops a pause ad that has not shown yet.
    void Btn_Resume();
    /// Runs (true) or stops (false) the level's elapsed-time counter.
    void timer(bool condition);

    /// Builds the claim panel at the end of the completion sequence: unlock, times, prompts, banners.
    void LevelComplete();
    /// Asks for the claim video, which turns the claim into 2000 coins.
    void Btn_Claim5x();
    /// Pays the video reward and opens the complete panel; one payment per level.
    void Btn_Collect();
    /// Pays the level reward (400) and opens the complete panel; one payment per level.
    void Btn_NoThanks();

    /// Opens the failure panel with the driving controls released and the engine silenced.
    void LevelFail();
    /// The first revive of the scene is free; later ones open the revive offer.
    void RevivePlayer();
    /// Revives for a rewarded video (true) or 300 coins (false); nothing without the coins.
    void RevivePanel(bool isVideo);
    /// Hides the revive offer.
    void closeRevivePanel();
    /// Back to driving on the last respawn point with 20 s more on the countdown.
    void AfterClickingRevive();

    /// Reloads this level behind the loading overlay.
    void Btn_Restart();
    /// Loads the next level (the main menu after the last) behind the loading overlay.
    void Btn_Next();
    /// Loads the main menu behind the loading overlay.
    void Btn_MainMenu();
    /// Loads the menu on level selection at once.
    void Btn_LevelSelect();

    /// Steering wheel or arrow buttons; leaves tilt steering.
    void switchControl();
    /// Tilt steering with its pedals, or the arrows with the normal pedals; leaves the steering wheel.
    void Switch();
    /// Puts the player's car back on its last respawn point.
    void btn_Respawn();
    /// Hides the tutorial's focus panel when shown; the argument is not used.
    void RemoveFoucus(GameObject* obj);

    /// True from the pause button until resume.
    [[nodiscard]] bool paused() const { return pause; }
    /// Releases the six driving buttons (pedals, arrows, tilt pedals) so their axes return to rest.
    void reset_all_driving_buttons();

private:
    enum class Steering { arrows, wheel, tilt };

    void apply_shadow_quality();
    [[nodiscard]] Steering steering() const;
    /// Shows one steering scheme with its pedals and hides the controls of the others.
    void show_steering(Steering scheme);
    void play_countdown();
    void resume_driving_ads();
    void reset_pedals_and_arrows();
    void reset_tilt_pedals();
    void raise_unlocked_level();
    void stop_car_spin();
    void restart_countdown();
    void request_revive_video();
    [[nodiscard]] bool on_failure_screen() const;
    void pay_and_complete(std::int64_t coins);
    void write_coins();
    /// Clears the end guards and claims the one exit of the scene; false when an exit already runs.
    bool begin_exit();
    void send_progression(const char* what);
    Sequence level_start();
    Sequence pause_ads();
    Sequence resume();
    Sequence restart();
    Sequence next_level();
    Sequence main_menu();

    bool pause = false;
    bool isFirstTimeFall = true;
    bool starting_ = false;
    bool driving_started_ = false;
    bool leaving_ = false;
    bool paid_ = false;
    bool revive_video_pending_ = false;
    SequenceId pause_ads_ = 0;
};

}  // namespace skyramp
