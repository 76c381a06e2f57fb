/*
 * Counts the level's time down and ends the driving when it runs out. Enabling the component
 * settles the car bonus and shows the time; update() then takes off each frame's step and passes
 * the rest to UpdateLevelTimer(). The label and the finish test share one rounding, so the
 * countdown finishes exactly when the label reads 00:00.
 */
#include "level/count_down_timer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "progress/player_progress.h"

namespace skyramp {

namespace {

struct MinutesSeconds {
    int minutes;
    int seconds;
};

MinutesSeconds split(float remaining_seconds) {
    // Below zero the clock has run out: it reads, and finishes, as 00:00.
    const float t = std::max(remaining_seconds, 0.0f);
    int minutes = static_cast<int>(std::floor(t / 60));
    // nearbyint rounds halves to the even number in the default rounding mode.
    int seconds = static_cast<int>(std::nearbyint(std::fmod(t, 60.0f)));
    // 119.7 s gives 1 minute and 59.7 s, which rounds to 60; the carry makes it 02:00 instead of
    // 01:60.
    if (seconds == 60) {
        seconds = 0;
        ++minutes;
    }
    return {minutes, seconds};
}

}  // namespace

std::string countdown_text(float remaining_seconds) {
    const MinutesSeconds time = split(remaining_seconds);
    char text[32];
    // Two digits are a minimum: 100 minutes or more print in full.
    std::snprintf(text, sizeof text, "%02d:%02d", time.minutes, time.seconds);
    return text;
}

void countDownTimer::describe(Describer<countDownTimer>& d) {
    d.field("totalTime", &countDownTimer::totalTime)
        .field("timer", &countDownTimer::timer)
        .field("isFinished", &countDownTimer::isFinished)
        .field("Ce", &countDownTimer::Ce)
        .operation("UpdateLevelTimer", &countDownTimer::UpdateLevelTimer)
        .operation("SetTime", &countDownTimer::SetTime);
}

void countDownTimer::on_enable() {
    if (!bonus_given_ && progress::read(engine().store(), progress::car_open) == bonus_car)
        totalTime += bonus_seconds;
    // Set for other cars too, so enabling the component again never adds the bonus later.
    bonus_given_ = true;
    if (!isFinished && timer) timer->text = countdown_text(totalTime);
}

void countDownTimer::update() {
    totalTime -= static_cast<float>(engine().time().delta());
    // This test keeps Ce from being raised again on later frames; UpdateLevelTimer() itself does
    // not check isFinished.
    if (!isFinished) UpdateLevelTimer(totalTime);
}

void countDownTimer::UpdateLevelTimer(float totalSeconds) {
    const MinutesSeconds time = split(totalSeconds);
    // True from 0.5 s down, since 0.5 rounds to the even 0.
    if (time.minutes == 0 && time.seconds == 0) {
        // Set before the event, so a listener that clears it is not overwritten; GameOver is
        // written after the listeners.
        isFinished = true;
        Ce.invoke();
        GameManager::GameOver = true;
    }
    if (timer) timer->text = countdown_text(totalSeconds);
}

}  // namespace skyramp
