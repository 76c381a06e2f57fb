#pragma once
// Plays the engine's sound through an SDL2 audio device (float32 stereo). SDL calls back on its own thread;
// the callback only pulls through AudioSystem::mix, which never touches scene objects.

#include <cstdint>

#include "platform/audio/audio.h"

namespace skyramp {

class SdlAudioOutput {
public:
    static constexpr int wanted_rate = 48000;  ///< Hz; SDL converts when the device runs at another rate

    /// Opens the default device and lets it pull from `system`, which must outlive this. With no device
    /// (no sound card, CI) logs one line and stays silent; the frame clock then drives the sources.
    explicit SdlAudioOutput(AudioSystem& system);
    /// Closes the device (waiting for a running callback) and hands the sources back to the frame clock.
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    [[nodiscard]] bool is_open() const { return device_ != 0; }
    /// Frames per second the callback is asked for.
    [[nodiscard]] int rate() const { return rate_; }

    /// What the device callback runs: fills `bytes` of interleaved float32 stereo from the mixer.
    void fill(std::uint8_t* stream, int bytes);

private:
    AudioSystem& system_;
    std::uint32_t device_ = 0;
    int rate_ = wanted_rate;
    bool subsystem_ready_ = false;
};

}  // namespace skyramp
