#pragma once
// The one controller of a level scene: prepares the scene, counts the elapsed driving time, and runs the two
// ways a level ends. Its statics carry the level state across the game (mode, end flags, menu screen).

#include <optional>
#include <string>
#include <vector>

#include "platform/bindable_event.h"
#include "platform/component.h"
#include "platform/reflection.h"

namespace skyramp {

class UIController;

class GameManager : public Component {
public:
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

    void callLevelComplete(float wait);
    void callLevelFail(std::optional<std::string> failCause);
    void FinishLine();
    void Score(int num);
    void timer(bool condition);
    void Change_Task(std::string task);
    void FadeToBlack();
    void FadeFromBlack();
    static void RemoveFocus(GameObject* obj);

    [[nodiscard]] float elapsed() const { return startTime; }

private:
    float startTime = 0;
};

}  // namespace skyramp
