// Sound effects by name: the shipped catalogue, overlapping one-shots that remove themselves,
// loops by name, the non-repeating and not-while-playing choices, and the switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game/sound/SoundPlayer.h"
#include "tests/game/sound/SoundTestSupport.h"

using namespace soundtest;

namespace {

// Loads the real sound content and compares every name and clip with a fixed list. The whole maps
// are compared, so an added, missing or reordered clip fails as well; a new game sound must be
// added here too.
TEST(SoundSystemTest, ShippedCatalogueHoldsEveryGameSoundWithItsClips) {
    SoundEnv env;
    LogCapture log;
    env.engine->RegisterScene(0, "Boot", content::BuildSoundContent);
    env.engine->LoadSceneNow(0);
    auto* system = FindObjectOfType<SoundSystem>();
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(system->isInit());

    const std::map<std::string, std::vector<std::string>> expected = {
        {"Click", {"Click_1", "Click_2", "Click_3"}},
        {"TapMinigame", {"TapMinigame_1", "TapMinigame_2", "TapMinigame_3"}},
        {"StepPopup", {"StepPopup_1", "StepPopup_2"}},
        {"SkinChanged", {"SkinChanged_1", "SkinChanged_2", "SkinChanged_3"}},
        {"BeltRemoved", {"BeltRemoved_1", "BeltRemoved_2", "BeltRemoved_3"}},
        {"StartFly", {"StartFly"}},
        {"Fly", {"Fly"}},
        {"StopFly", {"StopFly"}},
        {"Win", {"Win"}},
        {"Lose", {"Lose"}},
        {"BackgroundMusic", {"BackgroundMusic"}},
    };
    std::map<std::string, std::vector<std::string>> actual;
    for (auto& [name, containers] : system->nameToSoundList())
        for (const SoundContainer* c : containers)
            for (const AudioClipRef& ref : c->clips) {
                ClipPtr clip = ref.Get();
                // Stops the test at a clip that did not load, before its name is read through
                // null; the message says which one.
                ASSERT_NE(clip, nullptr) << name << ": " << ref.Name();
                actual[name].push_back(clip->Name());
            }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST(SoundSystemTest, EffectsOverlapAndRemoveThemselvesAfterTheirClip) {
    SoundEnv env;
    env.StartSystem({env.Catalogue({{"Click", {"Click_1"}, 0.6f}})});
    SoundPlayer::PlaySoundFx("Click");
    SoundPlayer::PlaySoundFx("Click");
    // Both calls came in the same frame, and the second neither replaces nor cuts off the first.
    auto effects = env.Effects();
    ASSERT_EQ(effects.size(), 2u) << "each call makes its own effect";
    for (SoundFx* fx : effects) {
        EXPECT_TRUE(fx->audioSource->isPlaying());
        EXPECT_FLOAT_EQ(fx->audioSource->volume(), 0.6f);
        EXPECT_EQ(fx->audioSource->group(), AudioGroup::Effects);
    }
    const double length = env.ClipLength("Click_1");
    // Falls between the end of the clip and the removal of its object. For a clip of 0.30 s the
    // object goes at 0.40 s: this looks at 0.35 s, the next step at 0.45 s.
    env.RunSeconds(length + 0.05);
    EXPECT_EQ(env.Effects().size(), 2u) << "an effect stays a tenth of a second past its clip";
    EXPECT_FALSE(env.Effects()[0]->audioSource->isPlaying());
    env.RunSeconds(0.1);
    EXPECT_TRUE(env.Effects().empty());
    // The voices must go back to the mixer with their objects, or repeated effects would use them
    // up.
    EXPECT_EQ(env.audio->GetMixer().Stats().voicesInUse, 0);
}

TEST(SoundSystemTest, NothingPlaysForDashUnknownNamesEmptySlotsOrWithoutASystem) {
    SoundEnv env;
    LogCapture log;
    // Callers need not check for a sound system first: with none present, playing does nothing and
    // a lookup gives null.
    SoundPlayer::PlaySoundFx("Click");  // no system yet
    SoundPlayer::PlayLoopFX("Click");
    EXPECT_EQ(SoundPlayer::getContainer("Click"), nullptr);

    // The four ways to have nothing to play. The dash has a real clip, so its silence comes from
    // the name alone; Hollow has only empty slots, Bare has no slots, and Nope is not listed.
    SoundSystem& system = env.StartSystem(
        {env.Catalogue({{"-", {"Click_1"}}, {"Click", {"Click_1"}}, {"Hollow", {"", ""}}, {"Bare", {}}})});
    for (const char* name : {"-", "Nope", "Hollow", "Bare"}) {
        SoundPlayer::PlaySoundFx(name);
        SoundPlayer::PlayLoopFX(name);
        SoundPlayer::StopLoopFX(name);
        // The dash is tried only with the three calls above; for this one and the next, Nope
        // stands in for it. The std::string makes the comparison one of text, not of pointers.
        SoundPlayer::PlayNotRepeatSoundFx(name == std::string("-") ? "Nope" : name);
        SoundPlayer::PlayNotPlaying(name == std::string("-") ? "Nope" : name);
        EXPECT_TRUE(env.Effects().empty()) << name;
    }
    EXPECT_EQ(SoundPlayer::getContainer("Nope"), nullptr);
    EXPECT_TRUE(system.fxloop.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << "missing sounds are not reported";

    Destroy(system.gameObject());
    // The destroyed object is gone only after a frame has run.
    env.engine->Frame();
    SoundPlayer::PlaySoundFx("Click");
    SoundPlayer::PlayLoopFX("Click");
    EXPECT_TRUE(env.Effects().empty()) << "a destroyed system counts as none";
}

TEST(SoundSystemTest, SoundEnabledKeyIsWrittenOnceAndGatesPlayback) {
    SoundEnv env;
    Prefs::SetInt("sound_enabled", 0);
    env.StartSystem({env.Catalogue({{"Click", {"Click_1"}}, {"Fly", {"Fly"}}})});
    // The fallback of -1 tells a key that is absent from one stored as 0.
    EXPECT_EQ(Prefs::GetInt("sound_enabled", -1), 0) << "a stored value is kept";
    EXPECT_EQ(Prefs::GetInt("music_enabled", -1), 1) << "an absent key starts as 1";
    SoundPlayer::PlaySoundFx("Click");
    SoundPlayer::PlayLoopFX("Fly");
    // With sound_enabled at 0 no effect object is made at all, whereas SoundState at 0 makes
    // effects that play muted.
    EXPECT_TRUE(env.Effects().empty());

    SoundPlayer::SetSoundEnabled(true);
    EXPECT_EQ(Prefs::GetInt("sound_enabled", -1), 1);
    SoundPlayer::PlaySoundFx("Click");
    SoundPlayer::PlayLoopFX("Fly");
    // One effect from each call: the two refused while sound was off are not made up for later.
    EXPECT_EQ(env.Effects().size(), 2u);
}

TEST(SoundSystemTest, LoopsStartAndStopByName) {
    SoundEnv env;
    SoundSystem& system = env.StartSystem({env.Catalogue({{"Fly", {"Fly"}, 0.7f}})});
    SoundPlayer::PlayLoopFX("Fly");
    SoundPlayer::PlayLoopFX("Fly");
    ASSERT_EQ(env.Effects().size(), 1u) << "one loop per name";
    AudioSource& source = *env.Effects()[0]->audioSource;
    EXPECT_TRUE(source.loop());
    EXPECT_FLOAT_EQ(source.volume(), 0.7f);
    // One and a half lengths is past the point where a one-shot would have ended and been removed,
    // so only a loop is still playing here.
    env.RunSeconds(env.ClipLength("Fly") * 1.5);
    EXPECT_TRUE(source.isPlaying()) << "a loop lives until it is stopped";

    SoundPlayer::StopLoopFX("Fly");
    // The stopped loop's object goes in the next frame, and the reference to its source must not
    // be used after that.
    env.engine->Frame();
    EXPECT_TRUE(env.Effects().empty());
    EXPECT_TRUE(system.fxloop.empty());
    SoundPlayer::StopLoopFX("Fly");  // nothing left to stop
    SoundPlayer::PlayLoopFX("Fly");
    EXPECT_EQ(env.Effects().size(), 1u) << "a stopped loop can start again";
}

TEST(SoundSystemTest, LoopThatWentWithItsSceneCanStartAgain) {
    SoundEnv env;
    env.engine->RegisterScene(1, "Game", [](Scene&) {});
    // The system outlives the scene load but the loop does not, so the system may still hold an
    // entry for an effect that is gone. That entry must not count as a running loop, or Fly could
    // never start again.
    env.StartSystem({env.Catalogue({{"Fly", {"Fly"}}})}, /*persistent=*/true);
    SoundPlayer::PlayLoopFX("Fly");
    ASSERT_EQ(env.Effects().size(), 1u);
    env.engine->LoadScene(1);
    env.engine->Frame();
    ASSERT_TRUE(env.Effects().empty()) << "effects belong to the scene that asked for them";
    SoundPlayer::PlayLoopFX("Fly");
    ASSERT_EQ(env.Effects().size(), 1u);
    EXPECT_TRUE(env.Effects()[0]->audioSource->isPlaying());
}

TEST(SoundSystemTest, NonRepeatingChoiceNeverPlaysTheLastClipAgainAcrossRuns) {
    SoundEnv env;
    // With two clips, never repeating means strict alternation, so one wrong choice in the eight
    // calls is sure to show. Solo has a single clip, where the rule cannot hold.
    const std::vector<Entry> entries = {{"Pair", {"StepPopup_1", "StepPopup_2"}}, {"Solo", {"Win"}}};
    env.StartSystem({env.Catalogue(entries)});
    std::string last;
    for (int i = 0; i < 8; ++i) {
        SoundPlayer::PlayNotRepeatSoundFx("Pair");
        const std::string played = env.EffectClips().back();
        EXPECT_NE(played, last) << "call " << i;
        // The choice is stored by clip name under the sound's own name, which is what lets it
        // outlast the run.
        EXPECT_EQ(Prefs::GetString("OldSoundName_Pair"), played);
        last = played;
    }

    // The restart removes the effects but keeps the stored choice.
    env.Restart();
    env.StartSystem({env.Catalogue(entries)});
    SoundPlayer::PlayNotRepeatSoundFx("Pair");
    ASSERT_EQ(env.EffectClips().size(), 1u);
    EXPECT_NE(env.EffectClips()[0], last) << "the last choice is remembered across runs";

    SoundPlayer::PlayNotRepeatSoundFx("Solo");
    SoundPlayer::PlayNotRepeatSoundFx("Solo");
    // The first element is taken from the result itself, as it is the Pair clip already checked;
    // only the two Win clips are tested here.
    EXPECT_EQ(env.EffectClips(), (std::vector<std::string>{env.EffectClips()[0], "Win", "Win"}))
        << "a single clip simply plays";
    // With nothing to choose between, no choice is stored.
    EXPECT_FALSE(Prefs::HasKey("OldSoundName_Solo"));
}

TEST(SoundSystemTest, PlayNotPlayingLeavesASoundingClipAlone) {
    SoundEnv env;
    SoundSystem& system = env.StartSystem({env.Catalogue({{"Solo", {"Click_2"}}})});
    SoundPlayer::PlayNotPlaying("Solo");
    SoundPlayer::PlayNotPlaying("Solo");
    EXPECT_EQ(env.Effects().size(), 1u);
    // 0.02 s past the clip is inside the tenth of a second for which the object stays. What counts
    // is whether the clip is still sounding, not whether its object exists.
    env.RunSeconds(env.ClipLength("Click_2") + 0.02);  // ended, its object not yet gone
    ASSERT_EQ(env.Effects().size(), 1u);
    SoundPlayer::PlayNotPlaying("Solo");
    EXPECT_EQ(env.Effects().size(), 2u);
    // Long enough for both effects to end and be removed, so the single effect found after the
    // next call is a new one.
    env.RunSeconds(env.ClipLength("Click_2") + 0.2);
    SoundPlayer::PlayNotPlaying("Solo");  // the remembered effect is gone: dropped, then replaced
    EXPECT_EQ(env.Effects().size(), 1u);
    // Still one entry after three effects, so entries for finished effects do not pile up.
    EXPECT_EQ(system.playingClips.size(), 1u);
}

TEST(SoundSystemTest, SoundSwitchReachesPlayingEffectsAtOnce) {
    SoundEnv env;
    Prefs::SetInt("SoundState", 0);
    env.StartSystem({env.Catalogue({{"Click", {"Click_1"}}, {"Fly", {"Fly"}}})});
    SoundPlayer::PlaySoundFx("Click");
    // SoundState mutes but does not prevent: the effect is made and runs on silently, so it can be
    // heard again if the switch returns in time.
    ASSERT_EQ(env.Effects().size(), 1u);
    EXPECT_TRUE(env.Effects()[0]->audioSource->isPlaying()) << "made and playing, muted";
    EXPECT_TRUE(env.Effects()[0]->audioSource->mute());

    Prefs::SetInt("SoundState", 1);  // the settings popup only stores the switch
    env.engine->Frame();
    EXPECT_FALSE(env.Effects()[0]->audioSource->mute()) << "and back on";
    SoundPlayer::PlayLoopFX("Fly");
    // The newest effect comes last in the list, so this is the loop and not the earlier click.
    AudioSource& fly = *env.Effects().back()->audioSource;
    EXPECT_FALSE(fly.mute());
    Prefs::SetInt("SoundState", 0);
    env.engine->Frame();
    EXPECT_TRUE(fly.mute()) << "switching sound off silences the running loop";
    // Muted, not stopped, so switching sound back on lets the loop be heard without anyone
    // starting it again.
    EXPECT_TRUE(fly.isPlaying());
    Prefs::SetInt("SoundState", 1);
    env.engine->Frame();
    EXPECT_FALSE(fly.mute());
}

}  // namespace
