// Music: started by the sound system, one tune across scene loads and reloads, the player's
// music switch acting on it at once, and BGMusic's reusable track sources.
#include <gtest/gtest.h>

#include "game/sound/BGMusic.h"
#include "game/sound/BackgroundMusic.h"
#include "game/sound/BackgroundSound.h"
#include "game/sound/SoundPlayer.h"
#include "tests/game/sound/SoundTestSupport.h"

using namespace soundtest;

namespace {

// Looks in the persistent scene as well as the active one, because a music object moves itself to
// the persistent scene when it wakes. A copy left in either would be counted.
std::vector<BackgroundMusic*> AllMusic(Engine& e) {
    auto out = e.ActiveScene().FindObjectsOfType<BackgroundMusic>();
    auto kept = e.PersistentScene().FindObjectsOfType<BackgroundMusic>();
    out.insert(out.end(), kept.begin(), kept.end());
    return out;
}

// An ASSERT cannot be used in a function that returns a value, so a wrong count is only recorded
// here. With no music at all, at(0) throws instead of reading past the end.
AudioSource& MusicSource(Engine& e) {
    auto music = AllMusic(e);
    EXPECT_EQ(music.size(), 1u);
    return *music.at(0)->Get<AudioSource>();
}

// The stored switch before the start and whether the music then begins muted. An absent switch
// counts as on, and 0 as off.
struct MusicCase {
    const char* name;
    int storedMusicState;  // -1: absent
    bool muted;
};

class MusicStartTest : public ::testing::TestWithParam<MusicCase> {};

TEST_P(MusicStartTest, StartsWithTheSoundSystemAndFollowsTheSwitch) {
    SoundEnv env;
    // Stored before the scene loads, so the music finds it when it starts.
    if (GetParam().storedMusicState >= 0) Prefs::SetInt("MusicState", GetParam().storedMusicState);
    env.engine->RegisterScene(0, "Boot", content::BuildSoundContent);
    env.engine->LoadSceneNow(0);
    AudioSource& music = MusicSource(*env.engine);
    ASSERT_NE(music.clip(), nullptr);
    EXPECT_EQ(music.clip()->Name(), "BackgroundMusic");
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(music.loop());
    EXPECT_EQ(music.group(), AudioGroup::Music);
    EXPECT_FLOAT_EQ(music.volume(), SoundPlayer::getContainer("BackgroundMusic")->Volume);
    EXPECT_EQ(music.mute(), GetParam().muted);

    // Stores the opposite of the starting state: 0 for the case that began unmuted, 1 for the
    // muted one. Only the stored value changes; the frame that follows carries it to the source.
    Prefs::SetInt("MusicState", GetParam().muted ? 1 : 0);  // the player flips the switch
    env.engine->Frame();
    EXPECT_EQ(music.mute(), !GetParam().muted) << "the switch reaches the playing music at once";
    EXPECT_TRUE(music.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Switch, MusicStartTest,
                         ::testing::Values(MusicCase{"Absent", -1, false}, MusicCase{"Off", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MusicTest, ReloadingTheBootSceneKeepsTheOneTunePlaying) {
    SoundEnv env;
    env.engine->RegisterScene(0, "Boot", content::BuildSoundContent);
    env.engine->RegisterScene(1, "Game", content::BuildSoundContent);
    env.engine->LoadSceneNow(0);
    AudioSource* music = &MusicSource(*env.engine);
    // Goes to another scene, back to the boot scene, then loads the boot scene over itself. Each
    // load runs the same builder again, which must not add a second tune or sound system.
    for (int scene : {1, 0, 0}) {
        env.RunSeconds(0.5);
        // Half a second has been played before each load, so a restarted tune would show a time
        // near 0, below this one.
        const double before = music->time();
        env.engine->LoadScene(scene);
        env.engine->Frame();
        ASSERT_EQ(AllMusic(*env.engine).size(), 1u) << "after loading scene " << scene;
        EXPECT_EQ(&MusicSource(*env.engine), music) << "the same music object goes on";
        EXPECT_GT(music->time(), before) << "and is not restarted";
        EXPECT_EQ(env.engine->PersistentScene().FindObjectsOfType<SoundSystem>().size(), 1u);
        // The object count alone would miss a second voice left sounding in the mixer.
        EXPECT_EQ(env.audio->GetMixer().Stats().voicesPlaying, 1);
    }
}

TEST(MusicTest, AMusicObjectMadeByEveryLoadOfItsSceneStaysSingle) {
    SoundEnv env;
    // A scene whose builder makes its music object at every load, with no check for one already there.
    env.engine->RegisterScene(0, "Boot", [](Scene& scene) {
        // Nothing here looks for earlier music, so keeping it single is left to BackgroundMusic as
        // it wakes.
        GameObject& go = scene.Create("Music");
        go.Add<BackgroundMusic>();
        auto& source = go.Add<AudioSource>();
        source.SetClip(AudioModule::Current()->LoadClip("Fly"));
        source.SetLoop(true);
    });
    env.engine->LoadSceneNow(0);
    for (int reload = 0; reload < 2; ++reload) {
        env.engine->LoadScene(0);
        env.engine->Frame();
        env.engine->Frame();  // the copy, destroyed as it woke, is gone at the end of the next frame
    }
    EXPECT_EQ(AllMusic(*env.engine).size(), 1u);
    EXPECT_EQ(env.audio->GetMixer().Stats().voicesPlaying, 1) << "the copies never sounded";
}

// This is the older key, music_enabled, not the MusicState switch of the tests above. It is read
// as the object wakes.
TEST(MusicTest, OldMusicSwitchMutesAtCreation) {
    SoundEnv env;
    Prefs::SetInt("music_enabled", 0);
    GameObject& go = env.engine->CreateObject("Music");
    // Kept inactive until the source is added, so BackgroundMusic finds it on waking.
    go.SetActive(false);
    go.Add<BackgroundMusic>();
    auto& source = go.Add<AudioSource>();
    go.SetActive(true);
    EXPECT_TRUE(source.mute());
    EXPECT_EQ(go.scene(), &env.engine->PersistentScene());
}

TEST(MusicTest, MissingMusicEntryOrSourceLeavesSilence) {
    SoundEnv env;
    LogCapture log;
    GameObject& go = env.engine->CreateObject("Music");
    go.SetActive(false);
    auto& source = go.Add<AudioSource>();
    source.SetPlayOnAwake(false);
    auto& background = go.Add<BackgroundSound>();
    background.src = &source;
    go.SetActive(true);
    ASSERT_EQ(BackgroundSound::Instance, &background);
    // The catalogue has no entry for background music, so the waiting BackgroundSound gets nothing
    // to play and must stay silent without a warning.
    env.StartSystem({env.Catalogue({{"Click", {"Click_1"}}, {"Empty", {}}})});
    EXPECT_FALSE(source.isPlaying());
    // With the source gone too, both calls must do nothing rather than reach through null.
    background.src = nullptr;
    background.SetBackground();
    background.UpdateMusic();
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST(MusicTest, BGMusicReusesSourcesAndIgnoresUnknownTracks) {
    SoundEnv env;
    env.StartSystem({env.Catalogue({{"Theme", {"Win"}, 0.4f}, {"Engine", {"Fly"}}})});
    GameObject& go = env.engine->CreateObject("Tracks");
    auto& tracks = go.Add<BGMusic>();

    tracks.Play("Nope");
    EXPECT_TRUE(tracks.inGame.empty());
    EXPECT_TRUE(go.GetAll<AudioSource>().empty()) << "an unknown track takes no source";

    tracks.Play("Theme");
    // A second call for a track already playing takes no further source.
    tracks.Play("Theme");
    ASSERT_EQ(go.GetAll<AudioSource>().size(), 1u);
    AudioSource* theme = tracks.inGame.at("Theme");
    EXPECT_TRUE(theme->isPlaying());
    EXPECT_TRUE(theme->loop());
    EXPECT_FLOAT_EQ(theme->volume(), 0.4f);

    // Stopping leaves the source on the object, idle and free for the next track, whatever its
    // name.
    tracks.Stop("Theme");
    EXPECT_FALSE(theme->isPlaying());
    tracks.Play("Engine");
    EXPECT_EQ(tracks.inGame.at("Engine").Get(), theme) << "the idle source is reused";
    EXPECT_EQ(theme->clip()->Name(), "Fly");
    // The first source now plays Engine, so Theme needs another one.
    tracks.Play("Theme");
    EXPECT_EQ(go.GetAll<AudioSource>().size(), 2u);

    // The switch reaches the track sources too, in the next frame, and not just the background
    // music.
    Prefs::SetInt("MusicState", 0);
    env.engine->Frame();
    for (auto& [key, source] : tracks.inGame) EXPECT_TRUE(source->mute()) << key;

    tracks.ClearSounds();
    EXPECT_TRUE(tracks.inGame.empty());
    // ClearSounds forgets which track has which source and silences them, but keeps both sources
    // for reuse.
    EXPECT_EQ(tracks.sources.size(), 2u);
    EXPECT_EQ(env.audio->GetMixer().Stats().voicesPlaying, 0);
}

}  // namespace
