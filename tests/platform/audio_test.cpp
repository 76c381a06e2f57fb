// Sound: mixer levels, source playback and its clock, the engine note, and the SDL device output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/backends/sdl_audio/sdl_audio_output.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

// Checks sound by mixing into plain float buffers and reading the samples back. Test clips are
// registered in the fixture's constructor, a scene with one AudioSource is loaded, and a frame
// passes its settings to the mixer; after that, either mixing or the frame clock moves the
// playback position. Source changes are followed by a frame before they are measured, and by
// enough mixed samples for the volume ramp to settle. The SDL tests put a real output object on
// top of the same fixture.
constexpr int rate = AudioClip::sample_rate;
constexpr float dc = 0.5f;  // level of the constant test clips, so a mixed sample reads the gain directly
constexpr double tone_hz = 200;

AudioClip constant(double seconds) {
    AudioClip clip;
    clip.samples.assign(static_cast<size_t>(seconds * rate), dc);
    return clip;
}

// At 200 Hz, one second holds a whole number of cycles, so the clip can loop without a jump that
// would add a false zero crossing to the frequency measurement.
AudioClip sine(double seconds) {
    AudioClip clip;
    clip.samples.resize(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] =
            static_cast<float>(std::sin(6.283185307179586 * tone_hz * static_cast<double>(i) / rate));
    return clip;
}

/// One object "Speaker" with an AudioSource of these fields, and any further components.
std::string speaker(const std::string& fields, const std::string& more_components = "") {
    // The fields are the text of a JSON object. Further components follow directly in the same
    // array, so that text has to begin with its own comma.
    return R"({"objects": [{"id": 1, "name": "Speaker", "components": [{"type": "AudioSource", "fields": )" +
           fields + "}" + more_components + "]}]}";
}

class AudioTest : public EngineTest {
protected:
    // Runs before any scene is loaded, so the clip names can already be found when a source starts
    // by itself.
    AudioTest() {
        audio().clips().add("hum", constant(1.0));
        audio().clips().add("blip", constant(0.1));
        audio().clips().add("tone", sine(1.0));
    }

    AudioSystem& audio() { return h.engine().audio(); }
    AudioMixer& mixer() { return audio().mixer(); }
    GameObject& object() { return *h.find("Speaker"); }
    AudioSource& source() { return *object().get_component<AudioSource>(); }

    /// Loads the speaker scene and runs the frame that hands its sound to the mixer.
    AudioSource& load(const std::string& fields, const std::string& more_components = "") {
        // This uses EXPECT because an ASSERT returns without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(h.load_json("Audio", speaker(fields, more_components)));
        h.frame();
        return source();
    }
    /// Lets only `mix` advance the voices, as a device would.
    void pull_like_a_device() { audio().set_device_attached(true); }

    std::vector<float> mix(int frames, int at_rate = rate) {
        // The buffer is interleaved stereo, two floats per frame. The starting value 99 lies
        // outside the output range, so a sample the mixer failed to write stands out.
        std::vector<float> out(2 * static_cast<size_t>(frames), 99.0f);
        audio().mix(out.data(), frames, at_rate);
        return out;
    }
    /// The output level once volume ramps have settled.
    float level() { return mix(512).back(); }
};

// [SECTION] Mixer

TEST(AudioMixerLevels, DecibelsMapToLinearGainAndClampToTheRange) {
    struct Case {
        float db, stored_db, gain;
    };
    // Gain is 10^(dB / 20): -6 gives 0.501, -20 gives 0.1 and 20 gives 10. Values outside -80 to
    // 20 are stored as the nearest limit, so -200 reads back as -80 and 35 as 20.
    const Case cases[] = {{0, 0, 1},     {-6, -6, 0.501f}, {-20, -20, 0.1f},
                          {-80, -80, 0}, {-200, -80, 0},   {35, 20, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db);
        AudioMixer m;
        ASSERT_TRUE(m.set_float("MusicVol", c.db));
        EXPECT_EQ(m.get_float("MusicVol"), c.stored_db);
        EXPECT_NEAR(m.gain(MixerGroup::music), c.gain, 1e-3);
        EXPECT_EQ(m.gain(MixerGroup::sfx), 1.0f);
    }
}

TEST(AudioMixerLevels, MasterScalesEveryGroup) {
    AudioMixer m;
    m.set_float("MasterVol", -6);
    m.set_float("EngineVol", -6);
    EXPECT_NEAR(m.gain(MixerGroup::master), 0.501f, 1e-3);
    // Group and master gains multiply, 0.501 * 0.501 = 0.251, the same as adding the decibels to
    // -12.
    EXPECT_NEAR(m.gain(MixerGroup::engine), 0.251f, 1e-3);
    m.set_float("MasterVol", AudioMixer::silent_db);
    // The comparison is exact: the lowest level is true silence, not the 0.0001 that the formula
    // gives for -80 dB.
    EXPECT_EQ(m.gain(MixerGroup::music), 0.0f);
}

TEST_F(AudioTest, EngineVolSetsTheLevelOfEngineGroupSourcesOnly) {
    load(R"({"clip": "hum", "loop": true, "outputGroup": "engine"})");
    pull_like_a_device();
    EXPECT_FLOAT_EQ(level(), dc);
    struct Case {
        float engine_db, expected;
    };
    for (const Case c : {Case{-6, dc * 0.501f}, Case{-80, 0}, Case{0, dc}}) {
        mixer().set_float("EngineVol", c.engine_db);
        // The new gain reaches the playing voice with this frame; level() then mixes past the ramp
        // towards it.
        h.frame();
        EXPECT_NEAR(level(), c.expected, 1e-3) << c.engine_db;
    }
    // After the change of group and a new Play, silencing the engine group must no longer affect
    // this source.
    source().outputGroup = "music";
    source().Play();
    mixer().set_float("EngineVol", -80);
    h.frame();
    EXPECT_FLOAT_EQ(level(), dc);
}

TEST_F(AudioTest, MistakesAreErrorLinesAndPlaybackGoesOn) {
    load(R"({"clip": "no_such_clip"})");
    EXPECT_FALSE(source().is_playing());
    EXPECT_TRUE(h.log().contains("AudioSource Speaker: no clip named \"no_such_clip\""));

    source().clip = "hum";
    source().outputGroup = "drums";
    source().Play();
    EXPECT_TRUE(h.log().contains("AudioSource Speaker: no mixer group \"drums\", playing through master"));
    // With the fallback to master, only the master gain applies, so -6 dB halves the level to
    // about 0.25.
    mixer().set_float("MasterVol", -6);
    h.frame();
    EXPECT_NEAR(level(), dc * 0.501f, 1e-3);

    EXPECT_FALSE(mixer().set_float("EngineVolume", 0));
    EXPECT_FALSE(mixer().get_float("EngineVolume"));
    // One line for the failed write and one for the failed read, so neither is silent about the
    // unknown name.
    EXPECT_EQ(h.log().count("audio mixer: no exposed parameter \"EngineVolume\""), 2u);
}

// [SECTION] Sources

TEST_F(AudioTest, PlayOnAwakeStartsWhenShownAndStopSilencesAndRewinds) {
    load(R"({"clip": "hum", "loop": true})");
    pull_like_a_device();
    EXPECT_TRUE(source().is_playing());
    EXPECT_FLOAT_EQ(level(), dc);
    // The mix inside level() has moved the voice; the source learns its new position only from
    // this frame.
    h.frame();
    EXPECT_GT(source().time(), 0);

    source().Stop();
    EXPECT_FALSE(source().is_playing());
    EXPECT_EQ(source().time(), 0);
    h.frame();
    EXPECT_EQ(level(), 0);
}

TEST_F(AudioTest, WithoutPlayOnAwakeItWaitsForPlay) {
    load(R"({"clip": "hum", "playOnAwake": false})");
    EXPECT_FALSE(source().is_playing());
    source().Play();
    EXPECT_TRUE(source().is_playing());
}

TEST_F(AudioTest, MuteKeepsPlayingSilentlyAndUnmuteIsHeardAgain) {
    load(R"({"clip": "hum", "loop": true})");
    pull_like_a_device();
    source().mute = true;
    h.frame();
    const auto fade = mix(512);
    // The first sample is still close to full level because the gain moves in a ramp. Index 2 *
    // 300 is the left sample of frame 300, about 6 ms in, where silence must be reached.
    EXPECT_GT(fade[0], dc * 0.9f);  // fades out over a few milliseconds instead of clicking
    EXPECT_EQ(fade[2 * 300], 0.0f);
    EXPECT_EQ(level(), 0);
    h.frame();
    EXPECT_TRUE(source().is_playing());
    const double muted_at = source().time();
    source().mute = false;
    h.frame();
    EXPECT_FLOAT_EQ(level(), dc);
    h.frame();
    EXPECT_GT(source().time(), muted_at);
}

// A second source takes over the mixer's first voice while the first one is paused; the first must still
// go on from its own position.
TEST_F(AudioTest, PauseHoldsThePositionAndUnPauseGoesOnFromIt) {
    load(R"({"clip": "hum", "loop": true})");
    h.advance_real(0.4);
    source().Pause();
    EXPECT_FALSE(source().is_playing());
    // Expected unchanged while the other source plays, so the position has to be kept by the
    // paused source and not read from the voice it gave up.
    const double held = source().time();
    auto& other = object().add_component<AudioSource>();
    other.clip = "hum";
    other.loop = true;
    other.Play();
    h.advance_real(0.25);
    EXPECT_EQ(source().time(), held);
    source().UnPause();
    EXPECT_TRUE(source().is_playing());
    h.frame();  // hands the voice over; from then on it moves with the frames
    h.advance_real(0.25);
    // The frame that hands the voice over adds no time itself, which is why the sum can be
    // compared this tightly.
    EXPECT_NEAR(source().time(), held + 0.25, 1e-9);
}

// The voice advances by clip frames = mixed frames * pitch * clip rate / output rate; a clip that does not
// loop stops exactly at its last frame and reports it at the next frame.
TEST_F(AudioTest, ClipEndsAfterItsLengthAtAnyOutputRateAndPitch) {
    struct Case {
        int at_rate;
        float pitch;
        int frames_to_end;
    };
    // The same product that constant() uses for the clip's length. At 48000 Hz it is 4800 clip
    // frames; half the output rate or double the pitch uses them up in 2400 output frames, and
    // 44100 Hz needs 4800 * 44100 / 48000 = 4410.
    const int blip_frames = static_cast<int>(0.1 * rate);
    for (const Case c : {Case{rate, 1, blip_frames}, Case{rate / 2, 1, blip_frames / 2},
                         Case{rate, 2, blip_frames / 2}, Case{44100, 1, 4410}}) {
        SCOPED_TRACE(c.at_rate);
        load(R"({"clip": "blip", "pitch": )" + std::to_string(c.pitch) + "}");
        pull_like_a_device();
        // Stops 8 output frames short of the end, so the source must still be playing. The next 16
        // cross the end, and the last of them has to be silent.
        mix(c.frames_to_end - 8, c.at_rate);
        h.frame();
        EXPECT_TRUE(source().is_playing());
        const auto tail = mix(16, c.at_rate);
        EXPECT_EQ(tail.back(), 0.0f);
        h.frame();
        EXPECT_FALSE(source().is_playing());
        EXPECT_EQ(source().time(), 0);
    }
}

TEST_F(AudioTest, LoopingClipWrapsAndKeepsPlaying) {
    load(R"({"clip": "blip", "loop": true})");
    pull_like_a_device();
    // Three full passes of 4800 frames and 100 more, so the position must be 100 frames into the
    // fourth pass and not the running total.
    mix(3 * 4800 + 100);
    h.frame();
    EXPECT_TRUE(source().is_playing());
    EXPECT_NEAR(source().time(), 100.0 / rate, 1e-6);
    EXPECT_FLOAT_EQ(level(), dc);
}

// Without a device the frame's real step moves the sources, as a device would: a paused game (time scale
// 0) still hears its music, and a clip still ends.
TEST_F(AudioTest, HeadlessSourcesFollowRealTimeEvenAtTimeScaleZero) {
    load(R"({"clip": "hum", "loop": true})");
    h.engine().time().set_time_scale(0);
    // With the time scale at 0 no game time passes, so the 0.5 s can only come from the real step.
    h.advance_real(0.5);
    EXPECT_NEAR(source().time(), 0.5, 1e-9);

    source().clip = "blip";
    source().loop = false;
    source().Play();
    // The clip lasts 0.1 s: at 0.09 s it must still play, and at 0.12 s it must have ended.
    h.advance_real(0.09);
    EXPECT_TRUE(source().is_playing());
    h.advance_real(0.03);
    EXPECT_FALSE(source().is_playing());
}

TEST_F(AudioTest, HidingOrDisablingStopsAndShowingPlaysAgainFromTheStart) {
    struct Case {
        const char* how;
        void (*set_on)(AudioSource&, bool);
    };
    const Case cases[] = {
        {"hide the object", [](AudioSource& s, bool on) { s.game_object().set_active(on); }},
        {"disable the source", [](AudioSource& s, bool on) { s.set_enabled(on); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        load(R"({"clip": "hum", "loop": true})");
        h.advance_real(0.2);
        c.set_on(source(), false);
        EXPECT_FALSE(source().is_playing());
        // Play on a hidden or disabled source has no effect; the source starts only once it is
        // switched on again.
        source().Play();
        EXPECT_FALSE(source().is_playing());
        h.frame();
        EXPECT_EQ(level(), 0);

        c.set_on(source(), true);
        EXPECT_TRUE(source().is_playing());
        // It restarts at 0 and not at the 0.2 s reached before, unlike Pause, which keeps the
        // position.
        EXPECT_EQ(source().time(), 0);
    }
}

TEST_F(AudioTest, SourcesMixTogether) {
    load(R"({"clip": "hum", "loop": true, "volume": 0.5})");
    auto& second = object().add_component<AudioSource>();
    second.clip = "hum";
    second.loop = true;
    second.Play();
    h.frame();
    // The contributions add up: 0.5 * 0.5 from the first source and 0.5 * 1 from the second give
    // 0.75.
    EXPECT_FLOAT_EQ(level(), dc * 1.5f);
    source().volume = 1;
    second.volume = 1;
    h.frame();
    EXPECT_EQ(level(), 1.0f);  // clamped
}

// [SECTION] Engine note

/// Zero crossings of the left channel over the window, as a frequency in Hz.
double frequency(const std::vector<float>& stereo) {
    int crossings = 0;
    // Even indices are the left channel. A sine crosses zero twice per cycle, hence the division
    // by 2, and the frame count over the rate is the window in seconds. 250 crossings in 0.5 s
    // give 250 Hz. The result is right only for buffers mixed at the clip rate.
    for (size_t i = 2; i < stereo.size(); i += 2)
        if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++crossings;
    return crossings / 2.0 / (static_cast<double>(stereo.size() / 2) / rate);
}

TEST_F(AudioTest, EngineNoteRisesWithSpeedUpToTopSpeed) {
    load(R"({"clip": "tone", "playOnAwake": false})",
         R"(, {"type": "EngineSound", "fields": {"idlePitch": 0.5, "topPitch": 2, "idleVolume": 0.2,
                                                 "topVolume": 1, "topSpeed": 200}})");
    auto& engine = *object().get_component<EngineSound>();
    pull_like_a_device();
    struct Case {
        float kmh, pitch, volume;
    };
    // Pitch and volume run linearly from idle to top: at 100 of 200 km/h the pitch is 0.5 + 1.5 *
    // 0.5 = 1.25 and the volume 0.2 + 0.8 * 0.5 = 0.6. Reverse speed counts by its size, and 320
    // is held at the top values.
    for (const Case c : {Case{0, 0.5f, 0.2f}, Case{100, 1.25f, 0.6f}, Case{-100, 1.25f, 0.6f},
                         Case{200, 2, 1}, Case{320, 2, 1}}) {
        SCOPED_TRACE(c.kmh);
        engine.set_speed(c.kmh);
        h.frame();
        // The source has "playOnAwake" off, so it is the EngineSound that started it.
        EXPECT_TRUE(source().is_playing());
        EXPECT_FLOAT_EQ(source().pitch, c.pitch);
        EXPECT_FLOAT_EQ(source().volume, c.volume);
        EXPECT_NEAR(frequency(mix(rate / 2)), tone_hz * c.pitch, tone_hz * c.pitch * 0.02);
    }
}

TEST_F(AudioTest, EngineNoteLoopsThroughTheEngineGroupAndComesBackWhenStopped) {
    // No clip, loop flag or group is given, so what the source plays here was filled in by
    // EngineSound. The test above names its own clip, and that one is kept.
    load(R"({"playOnAwake": false})", R"(, {"type": "EngineSound"})");
    EXPECT_EQ(source().clip, "engine_loop");
    EXPECT_TRUE(source().loop);
    pull_like_a_device();
    const auto loudest = [this] {
        const auto out = mix(4800);
        return *std::max_element(out.begin(), out.end());
    };
    EXPECT_GT(loudest(), 0.1f);
    mixer().set_float("EngineVol", AudioMixer::silent_db);
    h.frame();
    // loudest() looks at the whole buffer, so the fade down to silence has to be mixed away first
    // or its start would count as sound.
    mix(512);
    EXPECT_EQ(loudest(), 0.0f);

    source().Stop();
    h.frame();
    // One frame after Stop the engine note plays again, so Stop cannot silence it for good while
    // the component is active.
    EXPECT_TRUE(source().is_playing());
}

TEST_F(AudioTest, EngineSoundWithoutSourceIsAnErrorLine) {
    ASSERT_TRUE(
        h.load_json("Audio", R"({"objects": [{"name": "Car", "components": [{"type": "EngineSound"}]}]})"));
    h.frame();
    // Setting a speed without a source must have no ill effect.
    h.find("Car")->get_component<EngineSound>()->set_speed(100);
    EXPECT_TRUE(h.log().contains("EngineSound Car: needs an AudioSource on the same object"));
}

// [SECTION] Generated clips

TEST(GeneratedClips, EachIsAudibleWithinRangeAndLoopsHaveNoSeam) {
    struct Case {
        const char* name;
        bool loops;
    };
    const Case cases[] = {{"engine_loop", true}, {"crash", false},          {"coin", false}, {"click", false},
                          {"whoosh", false},     {"countdown_beep", false}, {"siren", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clip = AudioClipLibrary::generated().find(c.name);
        ASSERT_TRUE(clip);
        // A minimum length also guarantees that the clip has samples, which front() and back()
        // below rely on.
        ASSERT_GT(clip->seconds(), 0.01);
        float peak = 0, largest_step = 0;
        for (size_t i = 0; i < clip->samples.size(); ++i) {
            peak = std::max(peak, std::abs(clip->samples[i]));
            if (i > 0)
                largest_step = std::max(largest_step, std::abs(clip->samples[i] - clip->samples[i - 1]));
        }
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);
        if (c.loops) {
            // When looping, the last sample is followed by the first. That step may be no larger
            // than the largest step inside the clip, so the seam does not stand out as a click.
            EXPECT_LE(std::abs(clip->samples.front() - clip->samples.back()), largest_step);
        }
    }
}

// [SECTION] SDL device

class SdlAudioTest : public AudioTest {
protected:
    // Must be called before the SdlAudioOutput is created, because the variable selects the driver
    // when the audio device is opened.
    void use_driver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    // The variable belongs to the whole process and would otherwise carry over into later tests.
    ~SdlAudioTest() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(SdlAudioTest, DummyDeviceOpensAndItsCallbackPullsFromTheMixer) {
    use_driver("dummy");
    {
        // The inner scope ends the output's life before the last check, which expects its
        // destructor to detach the device from the audio system.
        SdlAudioOutput output(audio());
        ASSERT_TRUE(output.is_open());
        EXPECT_TRUE(audio().device_attached());
        // The device thread mixes while the main loop hands sources over.
        load(R"({"clip": "hum", "loop": true})");
        h.frames(10);
        std::vector<float> buffer(2 * 64, 99.0f);
        // Calls the fill step directly, as the device does: a byte pointer and a length in bytes,
        // here 128 floats or 512 bytes. The clip loops, so it is still sounding however much the
        // device thread has already used up.
        output.fill(reinterpret_cast<std::uint8_t*>(buffer.data()),
                    static_cast<int>(buffer.size() * sizeof(float)));
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](float s) { return s == dc; }));
    }
    EXPECT_FALSE(audio().device_attached());
}

TEST_F(SdlAudioTest, NoDeviceIsOneLineAndTheFrameClockDrivesSources) {
    use_driver("no_such_driver");
    SdlAudioOutput output(audio());
    EXPECT_FALSE(output.is_open());
    EXPECT_FALSE(audio().device_attached());
    // Counts by prefix because the rest of the line may vary, and expects exactly one.
    const auto lines = std::count_if(h.log().lines.begin(), h.log().lines.end(), [](const LogLine& l) {
        return l.text.starts_with("audio: no output device");
    });
    EXPECT_EQ(lines, 1);

    load(R"({"clip": "blip"})");
    // 0.2 s of frames outlasts the 0.1 s clip, so it ends although nothing ever asks the mixer for
    // samples.
    h.advance_real(0.2);
    EXPECT_FALSE(source().is_playing());
}

}  // namespace
}  // namespace skyramp::testing
