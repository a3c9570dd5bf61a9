// Audio sources on a headless engine: they follow the mixer as the frames advance it, own one
// voice each and free it with their object, load clips by name, and stay silent (saying so
// once) in an engine without audio.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "engine/assets/AssetTypes.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"

using namespace engine;

namespace {

// The clips and the mixer share this rate. A frame of 1/60 s is then 133.3 samples, not a whole
// number, so positions are compared to within one sample.
constexpr int kRate = 8000;

AudioServerDef SilentDef() {
    AudioServerDef def;
    def.headless = true;
    def.sampleRate = kRate;
    return def;
}

ClipPtr Tone(double seconds) {
    // A constant level; only the length matters. 0.25 s gives 2000 samples.
    std::vector<float> s(static_cast<size_t>(seconds * kRate), 0.25f);
    return AudioClip::FromSamples("tone", s, 1, kRate);
}

// A headless engine at 60 frames a second with the silent audio device.
struct AudioEnv {
    // The order of these members matters: the module is added to the engine and the mixer comes
    // from the module. Both references are good only while the engine lives.
    Engine engine;
    AudioModule& audio = engine.AddModule<AudioModule>(SilentDef());
    Mixer& mixer = audio.GetMixer();

    AudioSource& MakeSource(ClipPtr clip, bool loop = false) {
        GameObject& go = engine.CreateObject("Source");
        auto& src = go.Add<AudioSource>();
        // Sources play on awake by default. Turned off, so that sound starts only where a test
        // calls Play.
        src.SetPlayOnAwake(false);
        src.SetClip(std::move(clip));
        src.SetLoop(loop);
        return src;
    }
};

TEST(AudioSourceTest, PlaysAsTheFramesAdvanceAndEnds) {
    AudioEnv env;
    AudioSource& src = env.MakeSource(Tone(0.25));
    EXPECT_FALSE(src.voice()) << "no voice before the first play";
    src.Play();
    ASSERT_TRUE(src.voice());
    EXPECT_TRUE(src.isPlaying());
    env.engine.RunFrames(6);  // 0.1 s of real time, headless
    EXPECT_TRUE(src.isPlaying());
    EXPECT_NEAR(src.time(), 0.1, 1.0 / kRate);
    env.engine.RunFrames(12);  // 0.3 s in all: past the clip's end
    EXPECT_FALSE(src.isPlaying());
    EXPECT_FALSE(env.mixer.IsPlaying(src.voice()));
    // A source that ran out reads as rewound: 0, not 0.25.
    EXPECT_EQ(src.time(), 0.0);
}

TEST(AudioSourceTest, LoopPlaysOnAndWraps) {
    AudioEnv env;
    AudioSource& src = env.MakeSource(Tone(0.25), /*loop=*/true);
    src.Play();
    env.engine.RunFrames(18);  // 0.3 s
    EXPECT_TRUE(src.isPlaying());
    // 0.3 s into a 0.25 s loop is one full pass plus 0.05 s.
    EXPECT_NEAR(src.time(), 0.05, 1.0 / kRate);
}

TEST(AudioSourceTest, MutedSourceKeepsPlayingSilently) {
    AudioEnv env;
    AudioSource& src = env.MakeSource(Tone(0.25), true);
    src.Play();
    src.SetMute(true);
    // The voice has to get through these frames muted; a mute done by stopping it would fail the
    // next check.
    env.engine.RunFrames(3);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_TRUE(env.mixer.Mute(src.voice()));
    src.SetMute(false);
    EXPECT_FALSE(env.mixer.Mute(src.voice()));
}

TEST(AudioSourceTest, StopHaltsAndRewinds) {
    AudioEnv env;
    AudioSource& src = env.MakeSource(Tone(1.0));
    src.Play();
    env.engine.RunFrames(6);
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.time(), 0.0);
    // A stopped source still takes a position and holds it for the next Play: 0.5 s plus six
    // frames makes 0.6 s.
    src.SetTime(0.5);
    src.Play();
    env.engine.RunFrames(6);
    EXPECT_NEAR(src.time(), 0.6, 1.0 / kRate) << "Play starts where SetTime put it";
}

TEST(AudioSourceTest, SettingsMadeBeforeThePlayReachTheVoice) {
    AudioEnv env;
    AudioSource& src = env.MakeSource(Tone(1.0));
    src.SetVolume(0.4f);
    src.SetGroup(AudioGroup::Music);
    src.SetMute(true);
    src.Play();
    // The voice exists only since Play, so the source must have kept the three settings and passed
    // them on when it got one.
    const VoiceId v = src.voice();
    EXPECT_FLOAT_EQ(env.mixer.Volume(v), 0.4f);
    EXPECT_EQ(env.mixer.Group(v), AudioGroup::Music);
    EXPECT_TRUE(env.mixer.Mute(v));
    EXPECT_FALSE(env.mixer.Loop(v));
    // With a voice in hand, the setters must reach it directly, without another Play.
    src.SetLoop(true);
    src.SetVolume(2.f);
    EXPECT_TRUE(env.mixer.Loop(v));
    EXPECT_FLOAT_EQ(env.mixer.Volume(v), 1.f) << "volume is kept within 0..1";
}

TEST(AudioSourceTest, DestroyingTheObjectFreesTheVoice) {
    AudioEnv env;
    AudioSource& src = env.MakeSource(Tone(1.0), true);
    src.Play();
    // Kept in a local, because src is gone once the frame that destroys it has run.
    const VoiceId v = src.voice();
    EXPECT_EQ(env.mixer.Stats().voicesInUse, 1);
    Destroy(src.gameObject());
    // Destroy takes effect at the end of a frame, so the voice stays in use until this one is
    // over.
    env.engine.Frame();
    EXPECT_FALSE(env.mixer.IsValid(v));
    EXPECT_EQ(env.mixer.Stats().voicesInUse, 0);
}

TEST(AudioSourceTest, PlayOnAwakeFollowsActivation) {
    AudioEnv env;
    GameObject& go = env.engine.CreateObject("Music");
    // Made inactive before the source is added. On an active object the create and enable hooks
    // run inside Add, before there is a clip to play.
    go.SetActive(false);
    auto& src = go.Add<AudioSource>();
    src.SetClip(Tone(1.0));
    src.SetLoop(true);
    EXPECT_FALSE(src.isPlaying());
    go.SetActive(true);
    EXPECT_TRUE(src.isPlaying()) << "a source plays on awake by default";
    go.SetActive(false);
    EXPECT_FALSE(src.isPlaying()) << "an inactive object makes no sound";
}

TEST(AudioSourceTest, CopyOfALiveSourceGetsItsOwnVoice) {
    AudioEnv env;
    AudioSource& src = env.MakeSource(Tone(1.0), true);
    src.Play();
    GameObject* copy = Instantiate(src.gameObject());
    auto* other = copy->Get<AudioSource>();
    ASSERT_NE(other, nullptr);
    // With a shared voice, both sources would steer the same sound and destroying the original
    // would silence the copy.
    EXPECT_FALSE(other->voice()) << "settings are copied, the voice is not";
    EXPECT_TRUE(other->loop());
    other->Play();
    EXPECT_NE(other->voice(), src.voice());
    // Frees the original's voice; the copy must play on with its own.
    Destroy(src.gameObject());
    env.engine.Frame();
    EXPECT_TRUE(other->isPlaying());
}

TEST(AudioSourceTest, WithoutAnAudioModuleStaysSilentAndSaysSoOnce) {
    LogCapture log;
    Engine engine;
    auto& a = engine.CreateObject("A").Add<AudioSource>();
    auto& b = engine.CreateObject("B").Add<AudioSource>();
    a.SetClip(Tone(1.0));
    b.SetClip(Tone(1.0));
    a.Play();
    b.Play();
    // Without a voice to move, even a position set by hand reads back as 0 below.
    a.SetTime(0.5);
    engine.RunFrames(3);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(a.time(), 0.0);
    EXPECT_FALSE(a.voice());
    // Two sources tried to play, and one warning stands for both.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no AudioModule"));
}

// ---- clips by name ----

void WriteWav(const std::filesystem::path& file, int frames) {
    auto put16 = [](std::ofstream& o, std::uint32_t v) { o.put(char(v & 0xFF)).put(char((v >> 8) & 0xFF)); };
    auto put32 = [&](std::ofstream& o, std::uint32_t v) {
        put16(o, v & 0xFFFF);
        put16(o, v >> 16);
    };
    std::ofstream o(file, std::ios::binary);
    // Two bytes a frame, as the sound is 16-bit mono: 800 frames make 1600 bytes.
    const std::uint32_t bytes = static_cast<std::uint32_t>(frames) * 2;
    o << "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36, then the samples.
    put32(o, 36 + bytes);
    o << "WAVEfmt ";
    put32(o, 16);
    put16(o, 1);  // PCM
    put16(o, 1);  // mono
    put32(o, kRate);
    put32(o, kRate * 2);
    put16(o, 2);
    put16(o, 16);
    o << "data";
    put32(o, bytes);
    // A square wave that starts at -4000. The mask keeps the low half of the two's complement
    // value, so -4000 is written as 0xF060.
    for (int i = 0; i < frames; ++i) put16(o, static_cast<std::uint32_t>(i % 2 ? 4000 : -4000) & 0xFFFF);
}

// Gives a test its own asset folder and points Resources at it. Resources is static, so the
// destructor clears it and resets the root before the next test. The tests declare this before
// AudioEnv, which makes the engine go down while the folder still exists.
struct AssetsRoot {
    std::filesystem::path root;
    AssetsRoot() {
        std::random_device rd;
        // The random suffix keeps test processes that run side by side out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() / ("liftload-audiosource-" + std::to_string(rd()));
        std::filesystem::create_directories(root / "sounds");
        std::filesystem::create_directories(root / "Data");
        Resources::SetRoot(root);
        Resources::Clear();
    }
    ~AssetsRoot() {
        Resources::Clear();
        Resources::SetRoot({});
        std::error_code ec;
        // The error_code overload reports a failed delete without throwing, which a destructor
        // must not do.
        std::filesystem::remove_all(root, ec);
    }
    // The path is relative to the root and has no extension. The stream creates no folders, so the
    // directory has to exist already, as Data does from the constructor.
    void Write(const std::string& path, const std::string& text) const { std::ofstream(root / (path + ".json")) << text; }
};

TEST(AudioSourceTest, ClipsLoadByNameOnceEach) {
    AssetsRoot assets;
    WriteWav(assets.root / "sounds" / "Beep.wav", kRate / 10);
    // The file is found and begins with the right tag, so it is the decoding that has to fail.
    std::ofstream(assets.root / "sounds" / "Broken.wav") << "RIFF nonsense";
    AudioEnv env;
    LogCapture log;

    ClipPtr beep = env.audio.LoadClip("Beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->Name(), "Beep");
    EXPECT_NEAR(beep->Length(), 0.1, 1e-6);
    EXPECT_EQ(env.audio.LoadClip("Beep"), beep) << "cached per name";

    // No file, a file that does not decode, a path that leaves the folder although it leads back
    // to a real clip, and an empty name. Each is tried twice: eight failures, but four errors in
    // the log.
    for (const char* bad : {"Missing", "Broken", "../sounds/Beep", ""}) {
        EXPECT_EQ(env.audio.LoadClip(bad), nullptr) << bad;
        EXPECT_EQ(env.audio.LoadClip(bad), nullptr) << bad;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 4) << "each bad name is reported once";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sounds/Missing.wav or .ogg"));
}

// One clip slot and a list of slots. Fields pairs each member with its JSON key, which is how the
// data files below fill them.
struct ClipHolder : Asset {
    AudioClipRef clip;
    std::vector<AudioClipRef> clips;
    template <class V>
    void Fields(V& v) {
        v("clip", clip);
        v("clips", clips);
    }
};

TEST(AudioSourceTest, DataFilesNameClipsAndEmptySlots) {
    AssetsRoot assets;
    WriteWav(assets.root / "sounds" / "Beep.wav", kRate / 10);
    // Ties the "$type" string in the files to this C++ type, so it has to come before the first
    // load.
    AssetTypes::Register<ClipHolder>("ClipHolder");
    assets.Write("Data/Good", R"({"$type": "ClipHolder", "clip": "Beep", "clips": ["Beep", null]})");
    assets.Write("Data/Bad", R"({"$type": "ClipHolder", "clips": ["Beep", "Bep"]})");
    assets.Write("Data/Wrong", R"({"$type": "ClipHolder", "clip": 3})");

    AudioEnv env;
    auto* good = Resources::Load<ClipHolder>("Data/Good");
    ASSERT_NE(good, nullptr);
    ASSERT_EQ(good->clips.size(), 2u);
    // A null keeps its place in the list as an empty slot, so indexes still match the file.
    EXPECT_TRUE(good->clips[1].IsEmpty());
    EXPECT_EQ(good->clips[1].Get(), nullptr);
    ASSERT_NE(good->clip.Get(), nullptr);
    // References and LoadClip end at the same cached clip, not at two decoded copies.
    EXPECT_EQ(good->clip.Get(), env.audio.LoadClip("Beep"));

    // Clip names are checked while the file loads, so a typo fails here and not at the first Get.
    // The message must give both the slot, counted from zero, and the file that was looked for.
    try {
        Resources::Load("Data/Bad");
        FAIL() << "a clip name without a file loads";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("$.clips[1]"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("sounds/Bep.wav"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Resources::Load("Data/Wrong"), AssetError);
}

}  // namespace
