/*
 * Synthesizes a set of clips, keeps mixer levels in decibels, and turns playing sources into
 * voices mixed to interleaved stereo. Game code changes an `AudioSource`; `late_frame` then calls
 * `hand_over`, which builds fresh voices from the sources and swaps them in under `voices_mutex_`.
 * `mix` renders those voices under the same mutex and moves their positions, and the next
 * hand-over carries positions and finished flags back to the sources. Without a device,
 * `advance_by_clock` moves the voices instead, so clips still end in time.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"

namespace skyramp {

// [SECTION] Clips

namespace {

constexpr double two_pi = 6.283185307179586;

/// White noise in -1..1 from a fixed seed, so the generated clips are the same on every run.
class Noise {
public:
    // A xorshift step: it maps nonzero states to nonzero states, so with a nonzero seed the
    // sequence cannot get stuck at 0.
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t state_ = 0x9E3779B9u;
};

/// A clip of `seconds` whose samples are `sample(t)` with t in seconds; scaled so its loudest sample is
/// `peak`.
template <class Sample>
AudioClip synthesize(double seconds, float peak, Sample&& sample) {
    AudioClip clip;
    clip.samples.resize(static_cast<size_t>(std::lround(seconds * AudioClip::sample_rate)));
    float loudest = 0;
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        // Called once per sample in rising order; the generators below depend on this, as they
        // carry noise, filter or phase state from one sample to the next.
        clip.samples[i] = sample(static_cast<double>(i) / AudioClip::sample_rate);
        loudest = std::max(loudest, std::abs(clip.samples[i]));
    }
    // Only the relative weights inside a generator matter, since this sets the final level. An
    // all-zero clip is left alone to avoid dividing by zero.
    if (loudest > 0)
        for (float& s : clip.samples) s *= peak / loudest;
    return clip;
}

// Every partial is a whole multiple of 50 Hz and the clip lasts 0.5 s, so the loop has no seam.
AudioClip engine_loop() {
    return synthesize(0.5, 0.8f, [](double t) {
        double firing = 0;
        for (int k = 1; k <= 8; ++k) firing += std::sin(two_pi * 100 * k * t) / k;
        const double rumble = 0.6 * std::sin(two_pi * 50 * t);
        // The loudness swings between 0.7 and 1.0 at 50 Hz. Multiplying by it only adds
        // frequencies that are again multiples of 50 Hz, so the loop stays seamless.
        return static_cast<float>((firing + rumble) * (0.85 + 0.15 * std::sin(two_pi * 50 * t)));
    });
}

AudioClip crash() {
    Noise noise;
    float body = 0;
    return synthesize(0.8, 0.9f, [&](double t) {
        const float n = noise.next();
        body += 0.08f * (n - body);  // low-passed: the thud of the body under the rattle
        // The rattle dies much faster than the thud: at 0.18 s its envelope is down to about 1 %,
        // while the thud's is still at about 37 %.
        return static_cast<float>(3 * body * std::exp(-t / 0.18) + 0.5 * n * std::exp(-t / 0.04));
    });
}

AudioClip coin() {
    constexpr double second_note_at = 0.08;
    return synthesize(0.4, 0.7f, [](double t) {
        const bool first = t < second_note_at;
        const double hz = first ? 988 : 1319;
        // Time since the current note began, so the envelope jumps back to 1 at 0.08 s, after the
        // first note has faded to about 20 %.
        const double since = first ? t : t - second_note_at;
        const double envelope = std::exp(-since / (first ? 0.05 : 0.12));
        return static_cast<float>(envelope *
                                  (std::sin(two_pi * hz * t) + 0.3 * std::sin(two_pi * 2 * hz * t)));
    });
}

AudioClip click() {
    Noise noise;
    return synthesize(0.025, 0.6f, [&](double t) {
        const double envelope = std::exp(-t / 0.004);
        return static_cast<float>(envelope * (std::sin(two_pi * 1800 * t) + 0.3 * noise.next()));
    });
}

AudioClip whoosh() {
    constexpr double length = 0.7;
    Noise noise;
    float air = 0;
    return synthesize(length, 0.7f, [&](double t) {
        const double swell = std::sin(two_pi / 2 * t / length);  // 0 -> 1 -> 0
        // The filter follows the swell: its coefficient goes from 0.02 at the ends to 0.27 in the
        // middle, letting more high frequencies through as the sound gets louder.
        air += static_cast<float>(0.02 + 0.25 * swell) * (noise.next() - air);
        return static_cast<float>(air * swell * swell);
    });
}

AudioClip countdown_beep() {
    constexpr double length = 0.18;
    constexpr double edge = 0.005;  // short fades in and out keep the ends from clicking
    return synthesize(length, 0.7f, [](double t) {
        // The smallest of the three wins: 1 ms after the start it is 0.2, from 5 ms on it is 1,
        // and it falls the same way over the last 5 ms.
        const double envelope = std::min({1.0, t / edge, (length - t) / edge});
        return static_cast<float>(envelope * std::sin(two_pi * 880 * t));
    });
}

// The pitch swings 600..1200 Hz once a second; over 2 s the phase makes exactly 1800 turns, so it loops.
AudioClip siren() {
    double phase = 0;
    return synthesize(2.0, 0.6f, [&](double t) {
        const double value = std::sin(phase) + 0.25 * std::sin(3 * phase);
        // The phase is summed step by step because the frequency changes; multiplying the current
        // frequency by `t` would give the wrong pitch.
        phase += two_pi * (900 + 300 * std::sin(two_pi * t)) / AudioClip::sample_rate;
        return static_cast<float>(value);
    });
}

}  // namespace

const AudioClipLibrary& AudioClipLibrary::generated() {
    // Built on the first call and shared by later ones; the initialization of a local static runs
    // once even if threads race to it.
    static const AudioClipLibrary library = [] {
        AudioClipLibrary l;
        l.add("engine_loop", engine_loop());
        l.add("crash", crash());
        l.add("coin", coin());
        l.add("click", click());
        l.add("whoosh", whoosh());
        l.add("countdown_beep", countdown_beep());
        l.add("siren", siren());
        return l;
    }();
    return library;
}

void AudioClipLibrary::add(std::string name, AudioClip clip) {
    // Adding a name again replaces its entry, while holders of the earlier clip keep it alive
    // through their shared pointer.
    clips_[std::move(name)] = std::make_shared<const AudioClip>(std::move(clip));
}

std::shared_ptr<const AudioClip> AudioClipLibrary::find(std::string_view name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

// [SECTION] Mixer

namespace {

struct NamedGroup {
    std::string_view name;
    MixerGroup group;
};
constexpr std::array<NamedGroup, 4> exposed_volumes{{{"MasterVol", MixerGroup::master},
                                                     {"MusicVol", MixerGroup::music},
                                                     {"SfxVol", MixerGroup::sfx},
                                                     {"EngineVol", MixerGroup::engine}}};
constexpr std::array<NamedGroup, 4> group_names{{{"master", MixerGroup::master},
                                                 {"music", MixerGroup::music},
                                                 {"sfx", MixerGroup::sfx},
                                                 {"engine", MixerGroup::engine}}};

// Exact, case-sensitive match. The two tables are separate name spaces: "MusicVol" is a volume
// parameter but not a group, and "music" is the reverse.
std::optional<MixerGroup> lookup(const std::array<NamedGroup, 4>& table, std::string_view name) {
    for (const auto& entry : table)
        if (entry.name == name) return entry.group;
    return std::nullopt;
}

std::optional<MixerGroup> exposed_group(std::string_view parameter) {
    auto group = lookup(exposed_volumes, parameter);
    if (!group) log::error("audio mixer: no exposed parameter \"" + std::string(parameter) + "\"");
    return group;
}

size_t index_of(MixerGroup group) {
    // Enum values serve as indices into `db_`, so a new group needs a slot there as well as its
    // table entries.
    return static_cast<size_t>(group);
}

}  // namespace

bool AudioMixer::set_float(std::string_view parameter, float db) {
    const auto group = exposed_group(parameter);
    if (!group) return false;
    // Out-of-range levels are clamped and still count as success; false means an unknown
    // parameter.
    db_[index_of(*group)] = std::clamp(db, silent_db, max_db);
    return true;
}

std::optional<float> AudioMixer::get_float(std::string_view parameter) const {
    const auto group = exposed_group(parameter);
    if (!group) return std::nullopt;
    return db_[index_of(*group)];
}

float AudioMixer::gain(MixerGroup group) const {
    const float master = gain_of_db(db_[index_of(MixerGroup::master)]);
    // Group gains multiply with the master, which adds their decibels: -6 dB on both gives about
    // 0.5 * 0.5 = 0.25. A silent master silences every group.
    return group == MixerGroup::master ? master : master * gain_of_db(db_[index_of(group)]);
}

std::optional<MixerGroup> AudioMixer::group_named(std::string_view name) {
    return lookup(group_names, name);
}

float AudioMixer::gain_of_db(float db) {
    // The floor gives exact silence instead of a tiny remainder; above it, -20 dB gives 0.1 and 0
    // dB gives 1.
    return db <= silent_db ? 0.0f : std::pow(10.0f, db / 20);
}

// [SECTION] Components

void AudioSource::describe(Describer<AudioSource>& d) {
    d.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("outputGroup", &AudioSource::outputGroup)
        .operation("Play", &AudioSource::Play)
        .operation("Stop", &AudioSource::Stop)
        .operation("Pause", &AudioSource::Pause)
        .operation("UnPause", &AudioSource::UnPause);
}

// Restarts from the beginning, even when already playing. The clip and group names are resolved
// here, so changing them takes effect at the next Play, whereas volume, pitch, loop and mute are
// read again at each hand-over.
void AudioSource::Play() {
    if (!active_and_enabled()) return;
    Stop();
    if (clip.empty()) return;
    playing_clip_ = engine().audio().clips().find(clip);
    if (!playing_clip_) {
        log::error("AudioSource " + game_object().path() + ": no clip named \"" + clip + "\"");
        return;
    }
    const auto group = AudioMixer::group_named(outputGroup);
    if (!group)
        log::error("AudioSource " + game_object().path() + ": no mixer group \"" + outputGroup +
                   "\", playing through master");
    group_ = group.value_or(MixerGroup::master);
    playing_ = true;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
    // Cuts the tie to the current voice; otherwise the next hand-over would copy that voice's
    // position over the 0 set above. The voice itself can sound until that hand-over.
    start_voice_afresh();
}

void AudioSource::Pause() {
    // `position_` is kept, so playback can go on from the last position handed back.
    if (is_playing()) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::on_enable() {
    engine().audio().add_source(*this);
    // Runs on each enable, not just the first, so the clip starts over whenever the source is
    // enabled again.
    if (playOnAwake) Play();
}

void AudioSource::on_disable() {
    Stop();
    engine().audio().remove_source(*this);
}

void EngineSound::describe(Describer<EngineSound>& d) {
    d.field("idlePitch", &EngineSound::idlePitch)
        .field("topPitch", &EngineSound::topPitch)
        .field("idleVolume", &EngineSound::idleVolume)
        .field("topVolume", &EngineSound::topVolume)
        .field("topSpeed", &EngineSound::topSpeed);
}

void EngineSound::set_speed(float kmh) {
    speed_ = kmh;
    apply_speed();
}

void EngineSound::on_enable() {
    source_ = game_object().get_component<AudioSource>();
    if (!source_) {
        log::error("EngineSound " + game_object().path() + ": needs an AudioSource on the same object");
        return;
    }
    // A clip chosen on the source is kept, but its loop flag and output group are overwritten.
    if (source_->clip.empty()) source_->clip = "engine_loop";
    source_->loop = true;
    source_->outputGroup = "engine";
    apply_speed();
    source_->Play();  // picks up the settings above; a source not yet live starts in update
}

// The source may turn live after this component, or be stopped by others: the engine note always runs.
void EngineSound::update() {
    if (!source_ || !source_->active_and_enabled()) return;
    if (!source_->is_playing()) source_->Play();
    apply_speed();
}

void EngineSound::apply_speed() {
    if (!source_) return;
    // Reverse counts like forward, and a `topSpeed` of 0 or less means full pitch and volume. With
    // pitches 1 to 2 and a top speed of 200, a speed of -50 gives t = 0.25 and pitch 1.25.
    const float t = topSpeed > 0 ? std::clamp(std::abs(speed_) / topSpeed, 0.0f, 1.0f) : 1.0f;
    source_->pitch = idlePitch + (topPitch - idlePitch) * t;
    source_->volume = idleVolume + (topVolume - idleVolume) * t;
}

// [SECTION] System

namespace {
constexpr float max_pitch = 3;
constexpr float gain_ramp_frames = 256;  // about 5 ms: a mute or a volume step fades instead of clicking
}  // namespace

AudioSystem::AudioSystem() : clips_(AudioClipLibrary::generated()) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::add_source(AudioSource& source) {
    sources_.emplace_back(&source);
}

void AudioSystem::remove_source(AudioSource& source) {
    // Also sweeps out references whose source is already gone.
    std::erase_if(sources_, [&](const Ref<AudioSource>& s) { return s.get() == &source || !s; });
}

void AudioSystem::set_device_attached(bool attached) {
    device_attached_ = attached;
    // Drops the leftover fraction of a frame, so it is not played after a later switch back to the
    // clock.
    clock_frames_ = 0;
}

bool AudioSystem::device_attached() const {
    return device_attached_;
}

void AudioSystem::late_frame(Engine& engine) {
    // Moving the voices before the hand-over lets a clip that ends in this frame be reported to
    // its source in the same frame.
    if (!device_attached_) advance_by_clock(engine.time().real_delta());
    hand_over();
}

void AudioSystem::advance_by_clock(double seconds) {
    clock_frames_ += seconds * AudioClip::sample_rate;
    // The epsilon keeps steps like 1/60 s from losing a frame to rounding.
    const double whole = std::floor(clock_frames_ + 1e-6);
    // The fraction waits for the next call: of 735.5 frames, 735 are played and 0.5 is kept. The
    // epsilon can leave a tiny negative rest, which the next step makes up.
    clock_frames_ -= whole;
    if (whole <= 0) return;
    std::lock_guard lock(voices_mutex_);
    for (Voice& v : voices_) {
        // Nothing is heard here, so the gain jumps to its target; a device attached later does not
        // begin with a stale ramp.
        v.applied_gain = v.gain;
        if (!v.finished) move(v, v.pitch * whole);
    }
}

AudioSystem::Voice AudioSystem::voice_for(const AudioSource& source) const {
    Voice v;
    v.clip = source.playing_clip_;
    // A muted source still gets a voice with gain 0, so its position keeps moving and unmuting
    // does not resume from an old place.
    v.gain = source.mute ? 0.0f : std::clamp(source.volume, 0.0f, 1.0f) * mixer_.gain(source.group_);
    v.applied_gain = v.gain;
    // Never negative, because `move` only checks for the end of the clip. Pitch 0 holds the voice
    // where it is.
    v.pitch = std::clamp(source.pitch, 0.0f, max_pitch);
    v.loop = source.loop;
    v.position = source.position_;
    return v;
}

// Voices are built off the lock; under it they pick up where their previous voice got to (a source that
// restarted or sat out a hand-over has none), finished ones report to their source, and the lists swap. Old
// voices are freed off the lock at the next hand-over, so the device thread never waits on an allocation.
void AudioSystem::hand_over() {
    next_voices_.clear();
    next_owners_.clear();
    for (const auto& ref : sources_) {
        AudioSource* s = ref.get();
        if (!s) continue;
        if (!s->is_playing()) {
            s->start_voice_afresh();
            continue;
        }
        next_voices_.push_back(voice_for(*s));
        // Kept parallel to `next_voices_`, so index i names the source of voice i in the pass
        // below.
        next_owners_.push_back(s);
    }
    std::lock_guard lock(voices_mutex_);
    size_t kept = 0;
    for (size_t i = 0; i < next_voices_.size(); ++i) {
        AudioSource& s = *next_owners_[i];
        Voice& v = next_voices_[i];
        // The slot indexes the list from the previous hand-over. A source without one keeps what
        // `voice_for` set: its own position and the full gain at once.
        if (s.voice_slot_ < voices_.size()) {
            const Voice& before = voices_[s.voice_slot_];
            v.position = before.position;
            v.finished = before.finished;
            // Carrying over the gain reached so far lets a volume change ramp from there instead
            // of jumping.
            v.applied_gain = before.applied_gain;
        }
        if (v.finished) {
            // The finished voice is not kept, and Stop resets the source so that it no longer
            // counts as playing.
            s.Stop();
            continue;
        }
        s.position_ = v.position;
        s.voice_slot_ = kept;
        // Closes the gaps left by finished voices: if the second of three has ended, the third
        // moves from index 2 to 1, and its source's slot is 1 to match the list after the swap.
        if (kept != i) next_voices_[kept] = std::move(v);
        ++kept;
    }
    next_voices_.resize(kept);
    voices_.swap(next_voices_);
}

void AudioSystem::move(Voice& voice, double clip_frames) {
    const auto length = static_cast<double>(voice.clip->samples.size());
    voice.position += clip_frames;
    if (voice.position < length) return;
    // The overshoot is kept so loops stay in time: in a clip of 1000 samples, 998 plus 3 wraps to
    // 1. An empty clip finishes even when looped, which avoids a remainder by zero.
    if (voice.loop && length > 0)
        voice.position = std::fmod(voice.position, length);
    else
        voice.finished = true;
}

void AudioSystem::render(Voice& voice, float* out, int frames, int rate) {
    const auto& samples = voice.clip->samples;
    if (samples.empty()) {
        voice.finished = true;
        return;
    }
    // Clip samples per output frame: at pitch 1 this is 1 when the rates match and 0.5 when the
    // device runs twice as fast.
    const double step = voice.pitch * AudioClip::sample_rate / rate;
    const float ramp = 1.0f / gain_ramp_frames;
    for (int i = 0; i < frames && !voice.finished; ++i) {
        const auto at = static_cast<size_t>(voice.position);
        const auto frac = static_cast<float>(voice.position - static_cast<double>(at));
        const size_t next = at + 1;
        // The sample to blend towards at the clip's end: a loop wraps to its first sample, while a
        // one-shot runs out into silence.
        const float after = next < samples.size() ? samples[next] : (voice.loop ? samples[0] : 0.0f);
        // Limits the gain change per output frame to 1/256, so a step from 0 to 1 takes 256 frames
        // and a smaller one proportionally fewer.
        voice.applied_gain += std::clamp(voice.gain - voice.applied_gain, -ramp, ramp);
        // Linear interpolation: position 10.25 takes three quarters of sample 10 and one quarter
        // of sample 11.
        const float value = (samples[at] + (after - samples[at]) * frac) * voice.applied_gain;
        // Clips are mono: the same value is added to left and right, on top of the voices rendered
        // before.
        out[2 * i] += value;
        out[2 * i + 1] += value;
        move(voice, step);
    }
}

void AudioSystem::mix(float* out, int frames, int rate) {
    if (!out || frames <= 0) return;
    // Cleared first because the voices add to the buffer, and so that an unusable rate still
    // leaves silence in it.
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    if (rate <= 0) return;
    {
        std::lock_guard lock(voices_mutex_);
        for (Voice& v : voices_) render(v, out, frames, rate);
    }
    // Loud voices can add up past full scale, such as 0.8 + 0.8 = 1.6, which is cut to 1. This
    // needs no lock, as it touches only the caller's buffer.
    for (float* s = out; s != out + 2 * static_cast<size_t>(frames); ++s) *s = std::clamp(*s, -1.0f, 1.0f);
}

}  // namespace skyramp
