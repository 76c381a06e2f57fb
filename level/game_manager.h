#pragma once
// The one controller of a level scene: prepares the scene, counts the elapsed driving time, and runs the two
// ways a level ends. Its statics carry the level state across the game (mode, end flags, menu screen).

#include <optional>
#include <string>
#include <vector>

#include "platform/core/bindable_event.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace skyramp {

class UIController;

template <>
struct FieldCodec<std::optional<std::string>> {
    static nlohmann::json write(const std::optional<std::string>& v, WriteContext&) {
        return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    }
};

/// The elapsed-time text of `seconds`: "01 : 15 : 25" for 75.25 s (minutes, seconds, hundredths).
[[nodiscard]] std::string elapsed_time_text(float seconds);

/// Render width for a screen of `screen_width` x `screen_height` drawn 900 pixels high; 0 for no height.
[[nodiscard]] int render_width_for(int screen_width, int screen_height);

class GameManager : public Component {
public:
    static constexpr int render_height = 900;

    // Cross-scene level state; reset with the other described statics between tests.
    static Ref<GameManager> GM;
    static Ref<UIController> UC;
    static std::string MenuScreen;  ///< "MainMenu", "LevelSelect" or ""
    static bool Level_Complete;
    static bool levelFinished;
    static bool Level_Failed;
    static bool GameOver;
    static std::optional<std::string> LevelFailed_Cause;  ///< none until a police catch writes one
    static bool isInAir;
    static bool isExpertMode;

    // Scene data.
    bool Activatecheck = false;
    Ref<UIController> uicontroller;
    Ref<GameObject> PlayerCar;
    int vehicleIndex = 0;
    int levelEnemies = 0;
    int enemiesDefeated = 0;
    std::string Txt_Chapter, Txt_LvlDescription, StartPanelText, InstructionText;
    std::vector<std::string> Starting_Story, Story;
    CustomEvents GameStartEvent;
    bool startTimer = false;
    bool useTilt = false;
    float _threeStars = 0, _twoStars = 0;
    int intTime = 0;
    Ref<GameObject> EasyMode, ExpertMode;

    static void describe(Describer<GameManager>& d);

    /// Prepares the scene: banners down, render resolution, mode content, end flags cleared, car index.
    void awake() override;
    /// Top banner, car activation when Activatecheck, the level-started analytics event.
    void start() override;
    /// Counts the elapsed time while driving; completes the level once Level_Complete is raised, once per
    /// level entry.
    void update() override;

    /// Ends the level as won: coin labels at once, the claim panel `wait` + 2 s of real time later. Does
    /// nothing once either end has run, and after a win of this level entry even when an exit has cleared
    /// levelFinished.
    void callLevelComplete(float wait);
    /// Ends the level as lost with `failCause` on the failure screen (none: LevelFailed_Cause). Does nothing
    /// once either end has run.
    void callLevelFail(std::optional<std::string> failCause);
    /// For a police catch that has raised Level_Failed and chosen LevelFailed_Cause: runs the failure
    /// sequence with that cause. Does nothing once the level has ended (a second catch, a finished level).
    void FailCaught();
    /// Stops the countdown, hides the driving controls and raises the car's drag by 1 every 0.1 s of game
    /// time, 30 times.
    void FinishLine();
    /// Adds `num` destroyed targets and rewrites the kill counter ("2 / 5").
    void Score(int num);
    /// Runs (true) or stops (false) the elapsed-time counter.
    void timer(bool condition);
    /// Writes the task line.
    void Change_Task(std::string task);
    /// Shows the fade image and fades it from clear to black over 2 s of game time.
    void FadeToBlack();
    /// Fades the fade image from black to clear over 2 s of game time; it stays shown.
    void FadeFromBlack();
    /// Hides the tutorial's focus panel; the argument is not used.
    static void RemoveFocus(GameObject* obj);

    /// Elapsed driving time in seconds of game time.
    [[nodiscard]] float elapsed() const { return startTime; }

private:
    void set_render_resolution();
    void show_mode_content();
    void read_vehicle_index();
    void write_score_text();
    void stop_countdown();
    void start_failure(std::optional<std::string> failCause);
    [[nodiscard]] bool level_ended() const;
    Sequence completion(float wait);
    Sequence completion_ads();
    Sequence failure(std::optional<std::string> failCause);
    Sequence failure_ads();
    Sequence finish_line_drag();
    Sequence car_activation();

    float startTime = 0;
    bool completed_ = false;  ///< this level entry has been won
};

}  // namespace skyramp
