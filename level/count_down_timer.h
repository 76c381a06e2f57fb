#pragma once
// The level's time limit, counted down in game time. Raises its event once when the time runs out and
// ends the driving (GameManager::GameOver); a revive extends and restarts it.

#include <string>

#include "platform/core/bindable_event.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

/// "mm:ss" for a remaining time: seconds rounded half to even, 60 carried into the minutes (59.6 s: 01:00).
/// A negative time reads as 0.
[[nodiscard]] std::string countdown_text(float remaining_seconds);

// Kept as spelled: scene data names this type, its fields and its operations so.
class countDownTimer : public Component {
public:
    /// Extra seconds for the car at "CarOpen" = bonus_car, given when the countdown is first shown.
    static constexpr int bonus_car = 1;
    static constexpr float bonus_seconds = 15;

    float totalTime = 120;  ///< remaining seconds; falls on after the finish until the component is disabled
    Ref<Text> timer;
    bool isFinished = false;
    CustomEvents Ce;  ///< raised when the time runs out

    static void describe(Describer<countDownTimer>& d);

    /// Adds the car's time bonus the first time, and shows the time left at once: the label must never show
    /// a limit that is not the level's, even for the frame before the first update.
    void on_enable() override;
    /// Takes the frame's game-time step off and, until finished, rewrites the label.
    void update() override;

    /// Rewrites the label for `totalSeconds` remaining; at 00:00 marks the countdown finished, raises Ce and
    /// sets GameManager::GameOver.
    void UpdateLevelTimer(float totalSeconds);
    /// Sets the time left, for scene data that gives a mode its own limit (Expert has less time).
    void SetTime(float seconds) { totalTime = seconds; }

private:
    bool bonus_given_ = false;
};

}  // namespace skyramp
