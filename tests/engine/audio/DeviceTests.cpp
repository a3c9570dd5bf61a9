// The ring between the main thread and the device thread, the device's pull policy, and the
// devices themselves: silent, SDL, and the fall-back to silent when there is no sound card.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "engine/audio/AudioServer.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// Sets an environment variable for the test's duration.
class ScopedEnv {
public:
    // Keeps the name pointer without copying the text, so the name must outlive this object; the
    // tests pass literals.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // Copied into a string because setenv may invalidate the pointer getenv returned. An unset
        // variable leaves _old empty, which is different from one set to empty text, and the
        // destructor restores each accordingly.
        if (const char* old = std::getenv(name)) _old = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (_old) setenv(_name, _old->c_str(), 1);
        else unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

std::vector<float> Frames(float from, int count) {  // stereo frames valued from, from+1, ...
    std::vector<float> f;
    for (int i = 0; i < count; ++i) f.insert(f.end(), {from + i, from + i});
    return f;
}

TEST(SampleRing, WrapsAroundAndRefusesWhatDoesNotFit) {
    SampleRing ring(1000);
    // The requested 1000 is rounded up to a power of two.
    EXPECT_EQ(ring.Capacity(), 1024);
    EXPECT_EQ(ring.Write(Frames(0, 1000).data(), 1000), 1000);
    std::vector<float> out(2 * 1024);
    EXPECT_EQ(ring.Read(out.data(), 600), 600);
    EXPECT_EQ(ring.Write(Frames(1000, 700).data(), 700), 624);  // only 624 free
    EXPECT_EQ(ring.Free(), 0);
    EXPECT_EQ(ring.Read(out.data(), 2000), 1024);
    // The first write left frames 600 to 999 and the second added 1000 to 1623, so the 1024 frames
    // read run on from 600 across the wrap.
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(out[2 * static_cast<size_t>(i)], 600 + i);
    EXPECT_EQ(ring.Available(), 0);
}

TEST(SampleRing, DeliversEveryFrameInOrderAcrossThreads) {
    SampleRing ring(256);
    // Frame values are floats, which hold whole numbers exactly up to 2^24, so 200000 frames can
    // be compared with ==.
    const int total = 200000;
    std::thread producer([&] {
        int next = 0;
        std::vector<float> block;
        while (next < total) {
            // Block sizes vary from 1 to 97 here and from 1 to 61 in the reader, so the ring's end
            // falls at changing places within a block. The reader's largest request still fits its
            // 64-frame buffer.
            const int n = std::min(1 + next % 97, total - next);
            block = Frames(static_cast<float>(next), n);
            int written = 0;
            while (written < n) {
                // A full ring takes only part of a block, so the rest is retried from where it
                // stopped; the offset is doubled because a frame is two floats.
                written += static_cast<int>(ring.Write(block.data() + 2 * written, n - written));
                if (written < n) std::this_thread::yield();
            }
            next += n;
        }
    });
    std::vector<float> out(2 * 64);
    int expected = 0;
    bool inOrder = true;
    while (expected < total) {
        const int got = static_cast<int>(ring.Read(out.data(), 1 + expected % 61));
        // Collected in a flag and checked after the join: a fatal check here would return while
        // the producer is joinable, and destroying such a thread ends the program.
        for (int i = 0; i < got; ++i) inOrder = inOrder && out[2 * static_cast<size_t>(i)] == static_cast<float>(expected + i);
        expected += got;
        if (got == 0) std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(inOrder);
}

TEST(SampleRing, DryDeviceGetsSilenceAndTheMixerQueuesACushion) {
    MixerDef def;
    def.sampleRate = 8000;
    def.fadeSeconds = 0;
    Mixer mixer(def);
    const int lead = 100;
    // Filled with 7 so that samples the pull left untouched would not pass for silence.
    std::vector<float> out(2 * 64, 7.0f);
    mixer.Output().PullForDevice(out.data(), 64, lead);
    EXPECT_THAT(out, ::testing::Each(0.0f));
    // Counts the dry pull once, not its 64 missing frames.
    EXPECT_EQ(mixer.Output().Underruns(), 1u);

    VoiceDef v;
    v.clip = AudioClip::FromSamples("c", std::vector<float>(1000, 0.5f), 1, 8000);
    mixer.Play(mixer.CreateVoice(v));
    mixer.Advance(10.0 / 8000);
    EXPECT_EQ(mixer.Output().Available(), lead + 10);  // silence first, then the mix
    std::vector<float> queued(2 * (lead + 10));
    mixer.Output().Read(queued.data(), lead + 10);
    // Index 2 * lead - 1 is the right channel of the last silent frame, and 2 * lead the left
    // channel of the first mixed one. With no fade the voice starts at its full 0.5.
    EXPECT_EQ(queued[2 * lead - 1], 0.0f);
    EXPECT_EQ(queued[2 * lead], 0.5f);
}

TEST(SampleRing, BacklogAfterAHitchIsDroppedDownToTheLead) {
    SampleRing ring(4096);
    const int lead = 100;
    ring.Write(Frames(0, 2000).data(), 2000);  // far more than a few leads
    std::vector<float> out(2 * 50);
    // With 2000 queued, a pull of 50 that must leave 100 skips 1850 frames, then plays 1850 to
    // 1899.
    ring.PullForDevice(out.data(), 50, lead);
    // Kept the newest: what plays is just before the last `lead` frames.
    EXPECT_EQ(out[0], 2000 - lead - 50);
    EXPECT_EQ(ring.Available(), lead);
    EXPECT_EQ(ring.DroppedFrames(), static_cast<std::uint64_t>(2000 - lead - 50));
    ring.PullForDevice(out.data(), 50, lead);  // a normal backlog is left alone
    EXPECT_EQ(out[0], 2000 - lead);
    EXPECT_EQ(ring.Underruns(), 0u);
}

TEST(AudioDevice, FloatToS16RoundsAndClips) {
    const std::vector<float> in = {0.0f, 1.0f, -1.0f, 2.5f, -7.0f, 0.5f, -0.25f, 1e-6f};
    std::vector<std::int16_t> out(in.size());
    ConvertToS16(in, out.data());
    // Values are clipped to -1..1 and scaled by 32767, so -32768 does not occur. 0.5 gives
    // 16383.5, rounded to 16384, and -0.25 gives -8191.75, rounded to -8192.
    EXPECT_THAT(out, ::testing::ElementsAre(0, 32767, -32767, 32767, -32767, 16384, -8192, 0));
}

TEST(AudioDevice, HeadlessServerIsSilentAndStillKeepsTime) {
    AudioServerDef def;
    def.headless = true;
    AudioServer audio(def);
    EXPECT_TRUE(audio.IsSilent());
    EXPECT_FALSE(audio.GetMixer().IsRendering());
    EXPECT_EQ(audio.SampleRate(), 48000);

    VoiceDef v;
    v.clip = AudioClip::FromSamples("half_second", std::vector<float>(24000, 0.5f), 1, 48000);
    const VoiceId id = audio.GetMixer().CreateVoice(v);
    audio.GetMixer().Play(id);
    // 15 steps of 1/60 s make 0.25 s, half of the clip's 24000 frames at 48 kHz; the second 15
    // reach its end.
    for (int i = 0; i < 15; ++i) audio.Advance(1.0 / 60);
    EXPECT_TRUE(audio.GetMixer().IsPlaying(id));
    EXPECT_NEAR(audio.GetMixer().Time(id), 0.25, 1e-9);
    for (int i = 0; i < 15; ++i) audio.Advance(1.0 / 60);
    EXPECT_FALSE(audio.GetMixer().IsPlaying(id));
    EXPECT_EQ(audio.GetMixer().Output().Available(), 0);  // nothing was mixed
}

TEST(AudioDevice, NoSoundCardFallsBackToSilentWithAWarning) {
    // Declared before the server so that the driver name is in place when the device opens and is
    // restored only after the server is gone.
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    LogCapture log;
    AudioServer audio(AudioServerDef{});
    EXPECT_TRUE(audio.IsSilent());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no audio device"));
    EXPECT_FALSE(audio.GetMixer().IsRendering());
}

TEST(AudioDevice, SdlDeviceThreadPullsTheMix) {
    // SDL's "dummy" driver runs a real device thread that discards what it is given.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    AudioServer audio(AudioServerDef{});
    ASSERT_FALSE(audio.IsSilent()) << audio.Device().Description();
    ASSERT_TRUE(audio.GetMixer().IsRendering());
    EXPECT_GT(audio.SampleRate(), 0);
    audio.Advance(0.2);
    const std::int64_t queued = audio.GetMixer().Output().Available();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Nothing advances the mixer any more, so only the device thread can lower the count. The
    // deadline makes a stuck device fail the test instead of hanging it.
    while (audio.GetMixer().Output().Available() >= queued && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LT(audio.GetMixer().Output().Available(), queued);
}

}  // namespace
