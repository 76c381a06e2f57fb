#pragma once
// Sound: generated clips, a mixer with groups and exposed volumes in dB, audio sources, an engine note that
// follows a speed, and the system that mixes the playing sources into a buffer.
//
// [SECTION] Clips        AudioClip, AudioClipLibrary
// [SECTION] Mixer        MixerGroup, AudioMixer
// [SECTION] Components   AudioSource, EngineSound
// [SECTION] System       AudioSystem
//
// Threads: components, the mixer and the clip library belong to the main loop. Once per frame the system
// copies what each playing source needs into voices; `mix` reads only those voices, so a device callback
// may call it from its own thread. With no device attached the frame's real step advances the voices
// instead, so `is_playing` reads the same in headless runs as it would with a device, which consumes sound
// in real time whatever the time scale (music goes on under a paused game).

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/engine.h"

namespace skyramp {

// [SECTION] Clips

/// Mono PCM at a fixed rate.
struct AudioClip {
    static constexpr int sample_rate = 48000;  ///< frames per second of every clip
    std::vector<float> samples;                ///< -1..1

    /// Length in seconds.
    [[nodiscard]] double seconds() const { return static_cast<double>(samples.size()) / sample_rate; }
};

/// Clips by name. Shared clips are immutable, so voices may keep playing one the library has replaced.
class AudioClipLibrary {
public:
    /// The clips made at start, no files needed: "engine_loop" (seamless 100 Hz loop, meant for pitch),
    /// "crash", "coin", "click", "whoosh", "countdown_beep", "siren" (seamless loop). Built once per process.
    [[nodiscard]] static const AudioClipLibrary& generated();

    /// Adds or replaces the clip called `name`.
    void add(std::string name, AudioClip clip);
    /// The clip called `name`, or null.
    [[nodiscard]] std::shared_ptr<const AudioClip> find(std::string_view name) const;

private:
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
};

// [SECTION] Mixer

enum class MixerGroup { master, music, sfx, engine };

/// Group volumes in dB, exposed by name: "MasterVol", "MusicVol", "SfxVol", "EngineVol". Every group plays
/// through master.
class AudioMixer {
public:
    static constexpr float silent_db = -80;  ///< this and below is exact silence
    static constexpr float max_db = 20;

    /// Sets an exposed volume in dB, clamped to -80..20; false with an error line for an unknown name.
    bool set_float(std::string_view parameter, float db);
    /// An exposed volume in dB; nothing, with an error line, for an unknown name.
    [[nodiscard]] std::optional<float> get_float(std::string_view parameter) const;
    /// Linear gain a source of `group` is played at: the group's volume times master's.
    [[nodiscard]] float gain(MixerGroup group) const;

    /// The group a source names in scene data: "master", "music", "sfx" or "engine"; nothing otherwise.
    [[nodiscard]] static std::optional<MixerGroup> group_named(std::string_view name);
    /// Linear gain of a level in dB: 10^(dB/20), exactly 0 at -80 dB and below.
    [[nodiscard]] static float gain_of_db(float db);

private:
    std::array<float, 4> db_{};
};

// [SECTION] Components

/// Plays one clip of the engine's library through a mixer group.
class AudioSource : public Component {
public:
    std::string clip;  ///< clip name; read by Play
    float volume = 1;  ///< linear, 0..1
    float pitch = 1;   ///< playback speed, 0..3 (pitch and tempo together)
    bool loop = false;
    bool playOnAwake = true;             ///< plays from the start each time it becomes shown and enabled
    bool mute = false;                   ///< goes on playing, silently
    std::string outputGroup = "master";  ///< mixer group; read by Play

    static void describe(Describer<AudioSource>& d);

    /// Plays the clip from its start. Does nothing while hidden or disabled; an unknown clip is an error
    /// line.
    void Play();
    /// Stops and rewinds.
    void Stop();
    /// Holds the position while playing; UnPause goes on from it.
    void Pause();
    void UnPause();
    /// True from Play until Stop, Pause, hiding, disabling or the end of a clip that does not loop.
    [[nodiscard]] bool is_playing() const { return playing_ && !paused_; }
    [[nodiscard]] bool is_paused() const { return playing_ && paused_; }
    /// Position in the clip in seconds, as of the last frame.
    [[nodiscard]] double time() const { return position_ / AudioClip::sample_rate; }

    void on_enable() override;
    void on_disable() override;

private:
    friend class AudioSystem;
    static constexpr size_t no_voice = static_cast<size_t>(-1);
    void start_voice_afresh() { voice_slot_ = no_voice; }

    std::shared_ptr<const AudioClip> playing_clip_;
    MixerGroup group_ = MixerGroup::master;
    bool playing_ = false;
    bool paused_ = false;
    double position_ = 0;           ///< clip frames
    size_t voice_slot_ = no_voice;  ///< index of its voice at the last hand-over; no_voice: start a new one
};

/// Turns the AudioSource on its object into an engine note: loops the clip ("engine_loop" when none is
/// set) through the engine group, keeps it playing, and raises pitch and volume with the speed.
class EngineSound : public Component {
public:
    float idlePitch = 0.7f;   ///< pitch at rest
    float topPitch = 2.4f;    ///< pitch at topSpeed and above
    float idleVolume = 0.4f;  ///< linear volume at rest
    float topVolume = 1.0f;
    float topSpeed = 180;  ///< km/h where pitch and volume stop rising

    static void describe(Describer<EngineSound>& d);

    /// The car's speed in km/h (the sign is ignored); the vehicle code calls it every frame.
    void set_speed(float kmh);
    [[nodiscard]] float speed() const { return speed_; }

    void on_enable() override;
    void update() override;

private:
    void apply_speed();
    float speed_ = 0;
    Ref<AudioSource> source_;
};

// [SECTION] System

/// Owned by the engine (`engine().audio()`). Hands playing sources to voices each frame and mixes them.
class AudioSystem final : public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    /// The clips sources can name; starts with the generated ones.
    [[nodiscard]] AudioClipLibrary& clips() { return clips_; }
    /// The one mixer; its volumes last across scene loads.
    [[nodiscard]] AudioMixer& mixer() { return mixer_; }

    /// Without a device, advances the voices by the frame's real step; then hands the sources to the voices.
    void late_frame(Engine& engine) override;

    /// Writes `frames` interleaved stereo pairs at `rate` Hz into `out` (clamped to -1..1) and advances the
    /// voices by them. Safe from any thread; never touches scene objects.
    void mix(float* out, int frames, int rate);

    /// True while a device pulls through `mix`; false (the default) lets the frame clock advance the voices.
    /// Main loop only.
    void set_device_attached(bool attached);
    [[nodiscard]] bool device_attached() const;

    // Called by AudioSource as it becomes live and stops being live.
    void add_source(AudioSource& source);
    void remove_source(AudioSource& source);

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        float gain = 0;          ///< linear target
        float applied_gain = 0;  ///< ramps toward gain, so volume changes do not click
        float pitch = 1;
        bool loop = false;
        bool finished = false;
        double position = 0;  ///< clip frames
    };
    [[nodiscard]] Voice voice_for(const AudioSource& source) const;
    void advance_by_clock(double seconds);
    void hand_over();
    static void move(Voice& voice, double clip_frames);
    static void render(Voice& voice, float* out, int frames, int rate);

    AudioClipLibrary clips_;
    AudioMixer mixer_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<AudioSource*> next_owners_;  ///< who each of next_voices_ belongs to, during a hand-over
    std::vector<Voice> next_voices_;         ///< built off the lock; after the swap, the old voices
    double clock_frames_ = 0;                ///< fraction of a frame the clock still owes the voices
    bool device_attached_ = false;
    mutable std::mutex voices_mutex_;
    std::vector<Voice> voices_;  ///< guarded by voices_mutex_
};

}  // namespace skyramp
