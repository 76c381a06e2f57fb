/*
 * Opens an SDL audio device whose callback pulls stereo float samples from AudioSystem::mix. The
 * constructor marks the system as device-driven only once a device is open, and the destructor
 * closes the device before giving the voices back to the frame clock, so the two do not advance
 * them together. When no device opens, the system is left as it was.
 */
#include "platform/backends/sdl_audio/sdl_audio_output.h"

#include <string>

#include <SDL2/SDL.h>

#include "platform/store/log.h"

namespace skyramp {

namespace {

constexpr int channels = 2;
constexpr int bytes_per_frame = channels * static_cast<int>(sizeof(float));
constexpr Uint16 callback_frames = 1024;  // about 21 ms at 48 kHz: low enough latency, rare wake-ups

void fill_from(void* output, Uint8* stream, int bytes) {
    static_cast<SdlAudioOutput*>(output)->fill(stream, bytes);
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(AudioSystem& system) : system_(system) {
    subsystem_ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (subsystem_ready_) {
        SDL_AudioSpec wanted{};
        wanted.freq = wanted_rate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = channels;
        wanted.samples = callback_frames;
        wanted.callback = fill_from;
        wanted.userdata = this;
        SDL_AudioSpec got{};
        // No allowed changes: SDL converts to whatever the hardware takes, so fill always sees our format.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
        rate_ = got.freq > 0 ? got.freq : wanted_rate;
    }
    if (!is_open()) {
        log::info(std::string("audio: no output device (") + SDL_GetError() + "), playing silently");
        return;
    }
    system_.set_device_attached(true);
    // SDL opens devices paused, so the callback starts only here, after the system knows that a
    // device is attached.
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
    if (is_open()) {
        SDL_CloseAudioDevice(device_);
        system_.set_device_attached(false);
    }
    if (subsystem_ready_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::fill(std::uint8_t* stream, int bytes) {
    // A frame is 2 channels of 4 bytes, so a request of 8192 bytes asks for 1024 frames.
    system_.mix(reinterpret_cast<float*>(stream), bytes / bytes_per_frame, rate_);
}

}  // namespace skyramp
