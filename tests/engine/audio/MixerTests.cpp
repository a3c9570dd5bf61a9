// The mixer's output for known clips (a constant and a ramp), its voice state as game time
// advances, and that the silent (headless) path keeps voices exactly in step with the mixing one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AllocationCounter.h"

using namespace engine;

namespace {

constexpr int kRate = 8000;

ClipPtr Constant(float value, int frames) {
    return AudioClip::FromSamples("constant", std::vector<float>(static_cast<size_t>(frames), value), 1, kRate);
}

// value 0.5 * i / frames at frame i (sums stay under the mixer's soft-clip knee)
ClipPtr Ramp(int frames) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = 0.5f * static_cast<float>(i) / frames;
    return AudioClip::FromSamples("ramp", s, 1, kRate);
}

MixerDef ExactDef() {
    MixerDef def;
    def.sampleRate = kRate;
    def.fadeSeconds = 0;  // every change a step, so outputs are exact sums
    return def;
}

VoiceId Start(Mixer& m, ClipPtr clip, float volume = 1, bool loop = false, AudioGroup group = AudioGroup::Effects) {
    VoiceDef def;
    def.clip = std::move(clip);
    def.volume = volume;
    def.loop = loop;
    def.group = group;
    const VoiceId id = m.CreateVoice(def);
    m.Play(id);
    return id;
}

// Advances `frames` of audio and returns the left channel of what was mixed (checking the mono
// clips came out the same on both channels).
std::vector<float> Mix(Mixer& m, int frames) {
    m.Advance(static_cast<double>(frames) / m.SampleRate());
    std::vector<float> stereo(static_cast<size_t>(frames) * 2);
    EXPECT_EQ(m.Output().Read(stereo.data(), frames), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        left[static_cast<size_t>(i)] = stereo[2 * static_cast<size_t>(i)];
        EXPECT_EQ(stereo[2 * static_cast<size_t>(i)], stereo[2 * static_cast<size_t>(i) + 1]) << "frame " << i;
    }
    return left;
}

TEST(Mixer, SumsVoicesWithTheirVolumesGroupAndMaster) {
    Mixer m(ExactDef());
    Start(m, Constant(0.5f, 1000), 0.5f);
    Start(m, Ramp(100), 1.0f, false, AudioGroup::Music);
    std::vector<float> out = Mix(m, 50);
    for (int i = 0; i < 50; ++i) EXPECT_FLOAT_EQ(out[static_cast<size_t>(i)], 0.25f + 0.5f * i / 100.0f) << i;

    m.SetMasterVolume(0.5f);
    m.SetGroupVolume(AudioGroup::Music, 0.5f);
    out = Mix(m, 10);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(out[static_cast<size_t>(i)], 0.5f * (0.25f + 0.25f * (50 + i) / 100.0f)) << i;
}

TEST(Mixer, StereoClipKeepsItsChannelsAndLoudSumsBendBelowFullScale) {
    Mixer m(ExactDef());
    Start(m, AudioClip::FromSamples("lr", std::vector<float>{0.75f, -0.5f, 0.9f, -0.95f}, 2, kRate));
    Start(m, Constant(0.5f, 2));
    m.Advance(2.0 / kRate);
    float out[4];
    ASSERT_EQ(m.Output().Read(out, 2), 2);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[3], -0.45f);  // under the knee: exact
    // 1.25 and 1.4: louder stays louder, neither reaches full scale.
    EXPECT_GT(out[0], 0.95f);
    EXPECT_LT(out[0], out[2]);
    EXPECT_LT(out[2], 1.0f);
}

TEST(Mixer, LoopWrapsToTheStartWithoutAGap) {
    Mixer m(ExactDef());
    const VoiceId id = Start(m, Ramp(10), 1, true);
    const std::vector<float> out = Mix(m, 25);
    for (int i = 0; i < 25; ++i) EXPECT_FLOAT_EQ(out[static_cast<size_t>(i)], 0.5f * (i % 10) / 10.0f) << i;
    EXPECT_TRUE(m.IsPlaying(id));
    EXPECT_EQ(m.Position(id), 5);
}

TEST(Mixer, OneShotEndsAfterItsDurationAndFallsSilent) {
    Mixer m(ExactDef());
    const ClipPtr ramp = Ramp(100);
    const VoiceId id = Start(m, ramp);
    std::vector<float> out = Mix(m, 60);
    EXPECT_TRUE(m.IsPlaying(id));
    EXPECT_EQ(m.Position(id), 60);
    EXPECT_DOUBLE_EQ(m.Time(id), 60.0 / kRate);
    out = Mix(m, 40);  // exactly to its end
    EXPECT_FLOAT_EQ(out.back(), 0.495f);
    EXPECT_FALSE(m.IsPlaying(id));
    EXPECT_EQ(m.Position(id), 0);
    out = Mix(m, 20);
    EXPECT_THAT(out, ::testing::Each(0.0f));
    EXPECT_TRUE(m.IsValid(id));  // the voice stays, ready to play again
    m.Play(id);
    EXPECT_FLOAT_EQ(Mix(m, 2)[1], 0.005f);
}

TEST(Mixer, MutedVoiceKeepsPlayingSilently) {
    Mixer m(ExactDef());
    const VoiceId id = Start(m, Ramp(100));
    m.SetMute(id, true);
    EXPECT_THAT(Mix(m, 30), ::testing::Each(0.0f));
    EXPECT_TRUE(m.IsPlaying(id));
    m.SetMute(id, false);
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.15f);
}

TEST(Mixer, StopSilencesAndRewinds) {
    Mixer m(ExactDef());
    const VoiceId id = Start(m, Ramp(100), 1, true);
    Mix(m, 30);
    m.Stop(id);
    EXPECT_FALSE(m.IsPlaying(id));
    EXPECT_EQ(m.Position(id), 0);
    EXPECT_THAT(Mix(m, 10), ::testing::Each(0.0f));
    m.Play(id);
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.0f);
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.005f);
}

TEST(Mixer, PlayWhilePlayingRestartsAndPauseKeepsThePlace) {
    Mixer m(ExactDef());
    const VoiceId id = Start(m, Ramp(100));
    Mix(m, 40);
    m.Play(id);
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.0f);
    Mix(m, 19);
    m.Pause(id);
    EXPECT_TRUE(m.IsPaused(id));
    EXPECT_FALSE(m.IsPlaying(id));
    EXPECT_THAT(Mix(m, 50), ::testing::Each(0.0f));
    EXPECT_EQ(m.Position(id), 20);
    m.Resume(id);
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.10f);
}

TEST(Mixer, GroupVolumeZeroSilencesWhatIsAlreadyPlayingAtOnce) {
    Mixer m(ExactDef());
    const VoiceId music = Start(m, Constant(0.5f, 8000), 1, true, AudioGroup::Music);
    Start(m, Constant(0.25f, 8000), 1, true, AudioGroup::Effects);
    Mix(m, 10);
    m.SetGroupVolume(AudioGroup::Music, 0);
    EXPECT_THAT(Mix(m, 20), ::testing::Each(0.25f));
    EXPECT_TRUE(m.IsPlaying(music));  // silenced, not stopped: switching music on again resumes it
    m.SetGroupVolume(AudioGroup::Effects, 0);
    EXPECT_THAT(Mix(m, 20), ::testing::Each(0.0f));
}

TEST(Mixer, ChangesAndCutOffsRampInsteadOfClicking) {
    MixerDef def;
    def.sampleRate = 48000;  // default 5 ms fade: 240 frames
    Mixer m(def);
    const VoiceId music = Start(m, Constant(0.5f, 48000), 1, true, AudioGroup::Music);
    const VoiceId effect = Start(m, Constant(0.25f, 48000), 1, true);

    auto expectRampTo = [&](float from, float to) {
        std::vector<float> out = Mix(m, 480);
        EXPECT_NEAR(out[0], from, 0.01f);
        float worstStep = std::fabs(out[0] - from);
        for (size_t i = 1; i < out.size(); ++i) worstStep = std::max(worstStep, std::fabs(out[i] - out[i - 1]));
        EXPECT_LT(worstStep, 0.5f / 200);  // spread over the fade, no jump
        for (size_t i = 241; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], to) << i;
    };
    EXPECT_FLOAT_EQ(Mix(m, 10)[0], 0.75f);  // a start from the top is not faded in
    m.SetGroupVolume(AudioGroup::Music, 0);
    expectRampTo(0.75f, 0.25f);
    m.Stop(effect);
    expectRampTo(0.25f, 0.0f);
    m.SetGroupVolume(AudioGroup::Music, 1);
    expectRampTo(0.0f, 0.5f);
    m.DestroyVoice(music);
    expectRampTo(0.5f, 0.0f);
}

TEST(Mixer, PitchAndClipRateSetTheSpeed) {
    Mixer m(ExactDef());
    const VoiceId fast = Start(m, Ramp(100));
    m.SetPitch(fast, 2);
    std::vector<float> out = Mix(m, 50);
    EXPECT_FLOAT_EQ(out[10], 0.10f);
    EXPECT_FALSE(m.IsPlaying(fast));  // 100 frames at twice the speed: done after 50

    // A clip at half the mixer's rate (not resampled) lasts twice as many output frames, and
    // the frames between its own are interpolated.
    const ClipPtr slow = AudioClip::FromSamples("slow", std::vector<float>{0.0f, 0.25f, 0.5f, 0.25f}, 1, kRate / 2);
    const VoiceId v = Start(m, slow);
    out = Mix(m, 8);
    EXPECT_THAT(out, ::testing::ElementsAre(0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.375f, 0.25f, 0.125f));
    EXPECT_FALSE(m.IsPlaying(v));
}

TEST(Mixer, StaleIdsAreDetectedAndDoNothing) {
    MixerDef def = ExactDef();
    def.maxVoices = 2;
    Mixer m(def);
    const VoiceId a = Start(m, Constant(0.5f, 100));
    m.DestroyVoice(a);
    EXPECT_FALSE(m.IsValid(a));
    const VoiceId b = Start(m, Constant(0.25f, 100));
    EXPECT_EQ(a.index, b.index);  // the slot is reused under a new generation
    EXPECT_NE(a, b);
    m.Stop(a);
    m.SetVolume(a, 0);
    EXPECT_FALSE(m.IsPlaying(a));
    EXPECT_TRUE(m.IsPlaying(b));
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.25f);

    Start(m, Constant(0.1f, 100));
    LogCapture log;
    EXPECT_FALSE(m.CreateVoice({}));  // both voices taken
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "voices are in use"));
    m.Play(VoiceId{});  // the empty id is harmless
}

TEST(Mixer, FrameTimesCarryTheirFractions) {
    MixerDef def;
    def.sampleRate = 44100;  // 735 frames a 60th of a second
    def.render = true;
    Mixer m(def);
    for (int i = 0; i < 60; ++i) {
        m.Advance(1.0 / 60);
        m.Output().Skip(1 << 20);
    }
    EXPECT_EQ(m.Stats().framesMixed, 44100u);
    for (int i = 0; i < 7; ++i) m.Advance(1.0 / 7 / 44100);  // a seventh of a frame each
    EXPECT_EQ(m.Stats().framesMixed, 44101u);
}

// Identical voice state whether the mix is rendered (and drained, as the device would) or not.
TEST(Mixer, SilentPathAdvancesVoicesExactlyAsTheMixingPath) {
    MixerDef renderDef;
    renderDef.sampleRate = 48000;
    MixerDef silentDef = renderDef;
    silentDef.render = false;
    Mixer mixing(renderDef), silent(silentDef);

    const ClipPtr clips[] = {
        AudioClip::FromSamples("short", std::vector<float>(300, 0.1f), 1, 48000),
        AudioClip::FromSamples("odd_rate", std::vector<float>(7000, 0.1f), 2, 44100),
        AudioClip::FromSamples("long", std::vector<float>(100000, 0.1f), 1, 48000),
    };
    struct VoiceSetup {
        int clip;
        bool loop;
        float pitch;
    };
    const VoiceSetup setups[] = {{0, false, 1}, {0, true, 1}, {1, false, 1}, {1, true, 1.37f},
                                 {2, false, 0.61f}, {2, true, 3.1f}, {0, true, 0.5f}, {1, false, 2.0f}};
    std::vector<VoiceId> a, b;
    for (const VoiceSetup& s : setups) {
        for (auto [mixer, ids] : {std::pair{&mixing, &a}, std::pair{&silent, &b}}) {
            VoiceDef def;
            def.clip = clips[s.clip];
            def.loop = s.loop;
            def.pitch = s.pitch;
            ids->push_back(mixer->CreateVoice(def));
            mixer->Play(ids->back());
        }
    }
    // Uneven frame times, a long hitch, and transport calls along the way.
    const double steps[] = {1.0 / 60, 1.0 / 59.3, 0.0041, 1.0 / 30, 0.25, 1.0 / 60, 2.5, 1e-5, 0.1};
    float drain[2048];
    for (int round = 0; round < 40; ++round) {
        const double dt = steps[round % 9];
        for (Mixer* mixer : {&mixing, &silent}) mixer->Advance(dt);
        while (mixing.Output().Read(drain, 1024) > 0) {
        }
        if (round == 5) {
            mixing.Play(a[0]), silent.Play(b[0]);
            mixing.Pause(a[5]), silent.Pause(b[5]);
        }
        if (round == 9) mixing.Resume(a[5]), silent.Resume(b[5]);
        if (round == 13) mixing.SetTime(a[4], 1.1), silent.SetTime(b[4], 1.1);
        for (size_t v = 0; v < a.size(); ++v) {
            ASSERT_EQ(mixing.IsPlaying(a[v]), silent.IsPlaying(b[v])) << "round " << round << " voice " << v;
            ASSERT_EQ(mixing.Position(a[v]), silent.Position(b[v])) << "round " << round << " voice " << v;
            ASSERT_DOUBLE_EQ(mixing.Time(a[v]), silent.Time(b[v]));
        }
    }
    EXPECT_FALSE(silent.IsPlaying(b[2]));  // the one-shots did end along the way
    EXPECT_TRUE(silent.IsPlaying(b[1]));
}

TEST(Mixer, AdvanceDoesNotAllocate) {
    MixerDef def;
    Mixer m(def);
    const ClipPtr clip = AudioClip::FromSamples("c", std::vector<float>(48000, 0.01f), 2, 44100);
    std::vector<VoiceId> ids;
    for (int i = 0; i < 32; ++i) ids.push_back(Start(m, clip, 0.5f, i % 2 == 0));
    float drain[4096];
    AllocationCounter counter;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 10 == 0) m.Stop(ids[static_cast<size_t>(frame / 10)]);  // leaves fading tails
        if (frame == 50) m.SetGroupVolume(AudioGroup::Effects, 0.3f);
        m.Advance(1.0 / 60);
        while (m.Output().Read(drain, 2048) > 0) {
        }
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST(Mixer, VoicesKeepTimeWhenNobodyDrainsTheOutput) {
    Mixer m(ExactDef());  // the ring holds about half a second; nothing reads it here
    const VoiceId id = Start(m, Constant(0.5f, 3 * kRate));
    for (int i = 0; i < 40; ++i) m.Advance(0.05);
    EXPECT_TRUE(m.IsPlaying(id));
    EXPECT_EQ(m.Position(id), 2 * kRate);
    for (int i = 0; i < 20; ++i) m.Advance(0.05);
    EXPECT_FALSE(m.IsPlaying(id));
    EXPECT_GT(m.Stats().framesDropped, 0u);
}

}  // namespace
