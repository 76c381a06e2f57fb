/*
 * Each show starts a sequence that waits out the delay and then calls Sound; as a bound operation,
 * Sound plays at once, without the delay.
 */
#include "world/play_sound.h"

#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void playSound::describe(Describer<playSound>& d) {
    d.operation("Sound", &playSound::Sound);
}

void playSound::on_enable() {
    start_sequence(sound_later(), "playSound");
}

Sequence playSound::sound_later() {
    co_await wait_game(delay);
    Sound();
}

void playSound::Sound() {
    if (auto* source = game_object().get_component<AudioSource>()) source->Play();
}

}  // namespace skyramp
