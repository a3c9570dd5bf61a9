/*
 * Exercises the small helpers the game rests on: waits run by a component, a hand-driven timer, a
 * component lookup table, counters kept in the preference store, colour conversions and
 * wrap-around list access. Tests that need objects, frames or preferences build their own GameEnv,
 * so nothing carries over from one to the next. The timer and colour tests work on plain values
 * without an engine. The restart test opens its store itself, because the stored values have to
 * outlive an engine.
 */
#include <gtest/gtest.h>

#include "game/common/CollectionExtensions.h"
#include "game/common/CallbackTimer.h"
#include "game/common/ComponentStorage.h"
#include "game/common/ExtendedMono.h"
#include "game/game_flow/Progress.h"
#include "game/skins/ColorHelpers.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

TEST(ExtendedMonoTest, ConditionAlreadyTrueRunsInsideTheCall) {
    gametest::GameEnv env;
    auto& m = env.engine->CreateObject("M").Add<ExtendedMono>();
    int calls = 0, evaluations = 0;
    // The count is checked before a frame has run, so the callback must come from inside the call.
    // One evaluation after three more frames shows that a condition met at once leaves no polling
    // behind.
    m.InvokeAtCondition([&] { ++evaluations; return true; }, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    env.engine->RunFrames(3);
    EXPECT_EQ(evaluations, 1);
}

TEST(ExtendedMonoTest, WaitsEndWithoutCallingBackWhenStopped) {
    gametest::GameEnv env;
    auto& m = env.engine->CreateObject("M").Add<ExtendedMono>();
    int fired = 0;
    m.InvokeAtTime(0.5f, [&] { ++fired; });
    m.InvokeAtTime(0.5f, [&] { ++fired; });
    // Half a second is 30 frames at 60 a second; the extra one absorbs rounding. Two waits of
    // equal length run side by side, and neither replaces the other.
    env.engine->RunFrames(31);
    EXPECT_EQ(fired, 2);
    m.InvokeAtTime(0.5f, [&] { ++fired; });
    bool cond = false;
    m.InvokeAtCondition([&] { return cond; }, [&] { ++fired; });
    // Stopping must drop both kinds of wait. The condition turns true only afterwards, and 40
    // frames outlast the 0.5 s, so either wait would raise the count to 3 if it survived.
    m.StopAllRoutines();
    cond = true;
    env.engine->RunFrames(40);
    EXPECT_EQ(fired, 2);
}

TEST(CallbackTimerTest, FiresOnceAndDropsTheOvershoot) {
    int fired = 0;
    CallbackTimer t(1.f, [&] { ++fired; });
    t.Update(5.f);
    EXPECT_EQ(fired, 0);  // not started
    t.Start();
    // 2.5 s spans two whole periods of 1 s, yet the callback runs once and the elapsed time
    // returns to 0, not to 1.5.
    t.Update(2.5f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(t.elapsedTime, 0.f);
    // Counted without another Start: firing leaves the timer running. The 3 s passed while paused
    // are not added, so 0.4 remains.
    t.Update(0.4f);
    t.Pause();
    t.Update(3.f);
    t.Unpause();
    EXPECT_FLOAT_EQ(t.elapsedTime, 0.4f);
    t.Stop();
    t.Start();
    EXPECT_EQ(t.elapsedTime, 0.f);
    EXPECT_EQ(fired, 1);
}

TEST(ComponentStorageTest, FirstRegistrationWinsAndLookupsByEveryKey) {
    gametest::GameEnv env;
    struct Mark : Behaviour {
        int n = 0;
    };
    GameObject& go = env.engine->CreateObject("G");
    auto& a = go.Add<Mark>();
    auto& b = go.Add<Mark>();
    ComponentStorage::Add(&a);
    // A second component of the same kind on the same object does not replace the first; the
    // object, its transform and its instance ID all still lead to a.
    ComponentStorage::Add(&b);
    EXPECT_EQ(ComponentStorage::GetElement<Mark>(&go), &a);
    EXPECT_EQ(ComponentStorage::GetElement<Mark>(&go.transform()), &a);
    EXPECT_EQ(ComponentStorage::GetElement<Mark>(go.GetInstanceID()), &a);
    GameObject& other = env.engine->CreateObject("O");
    ComponentStorage::Remove<Mark>(&other);  // never registered: nothing happens
    EXPECT_EQ(ComponentStorage::GetElement<Mark>(&other), nullptr);
    // Removal empties the object's entry. The other registered component, b, does not move up into
    // its place.
    ComponentStorage::Remove<Mark>(&a);
    EXPECT_EQ(ComponentStorage::GetElement<Mark>(&go), nullptr);
    struct Unused : Behaviour {};
    EXPECT_EQ(ComponentStorage::GetElement<Unused>(&go), nullptr);  // kind with no table
}

TEST(ProgressTest, FreshDefaultsAndStoredForms) {
    gametest::GameEnv env;
    EXPECT_EQ(GlobalParameters::LevelNumber(), 0);
    EXPECT_EQ(GlobalParameters::LevelNumberTutorial(), 0);
    EXPECT_EQ(GlobalParameters::SkinID(), 0);
    EXPECT_EQ(GlobalParameters::AttemptCount(), 0);
    EXPECT_EQ(GlobalParameters::DoubleLevelNumber(), 1.0);
    EXPECT_EQ(Stats::PlaysCount() + Stats::WinCount() + Stats::WinCountSinceLastUnlock(), 0.0);
    EXPECT_EQ(Economy::CoinsCount() + Economy::KeysCount(), 0.0);
    // Reading a counter must not store its default.
    EXPECT_FALSE(Prefs::HasKey("CoInS_Counter"));  // nothing written until the first set

    Economy::SetCoinsCount(150);
    // Counters are stored as text, and a whole number is written without decimals.
    EXPECT_EQ(Prefs::GetString("CoInS_Counter"), "150");
    Economy::SetKeysCount(Economy::KeysCount() + 1);
    EXPECT_EQ(Prefs::GetString("KeYs_Counter"), "1");

    // Attempts are kept per level, under a key ending in the current level number, so the level
    // has to be set first. The 5 lands under level 2, and going back to level 0 reads that level's
    // own count, still 0.
    GlobalParameters::SetLevelNumber(2);
    GlobalParameters::SetAttemptCount(5);
    EXPECT_EQ(Prefs::GetInt("ATTEMPT_COUNT_2"), 5);
    EXPECT_FALSE(Prefs::HasKey("ATTEMPT_COUNT_0"));
    GlobalParameters::SetLevelNumber(0);
    EXPECT_EQ(GlobalParameters::AttemptCount(), 0);
}

TEST(ProgressTest, ACounterThatIsNotANumberReadsAsItsDefault) {
    gametest::GameEnv env;
    struct Case {
        const char* text;
        double expected;
    };
    // The whole text has to be a number: "12abc" gives 0 rather than 12, and "nan" is refused
    // although common parsers accept it. Each refusal logs a warning that names the key.
    for (Case c : {Case{"12", 12}, Case{"abc", 0}, Case{"12abc", 0}, Case{"", 0}, Case{"1,5", 0}, Case{"nan", 0}}) {
        Prefs::SetString("LevelsPassed_Counter", c.text);
        LogCapture log;
        EXPECT_EQ(Stats::WinCount(), c.expected) << c.text;
        if (c.expected == 0) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "LevelsPassed_Counter")) << c.text;
        }
    }
}

TEST(ColorHelpersTest, ConversionsAsTable) {
    struct Case {
        Color in;
        float h, s, v;
    };
    // HSV hue is in degrees, the other two parts run from 0 to 1. Black and grey have no hue, as
    // their largest and smallest channels are equal; it must come out as 0, not as NaN from a
    // division by zero.
    for (Case c : {Case{{1, 0, 0}, 0, 1, 1}, Case{{0, 0, 0}, 0, 0, 0}, Case{{0.5f, 0.5f, 0.5f}, 0, 0, 0.5f},
                   Case{{0, 1, 0}, 120, 1, 1}, Case{{1, 0, 1}, 300, 1, 1}}) {
        HSV hsv = HSV::FromColor(c.in);
        EXPECT_FLOAT_EQ(hsv.Hue(), c.h);
        EXPECT_FLOAT_EQ(hsv.Saturation(), c.s);
        EXPECT_FLOAT_EQ(hsv.Value(), c.v);
        EXPECT_FALSE(std::isnan(hsv.Hue()));
        Color back = hsv.GetColor();
        EXPECT_NEAR(back.r, c.in.r, 1e-6f);
        EXPECT_NEAR(back.g, c.in.g, 1e-6f);
        EXPECT_NEAR(back.b, c.in.b, 1e-6f);
    }
    HSV h360;
    // Hue is clamped, not wrapped: 400 becomes 360, not 40.
    h360.SetHue(400);
    EXPECT_EQ(h360.Hue(), 360.f);
    Color red = HSL{0, 1, 0.5f}.ToColor();
    EXPECT_NEAR(red.r, 1.f, 1e-6f);
    EXPECT_NEAR(red.g, 0.f, 1e-6f);
    EXPECT_NEAR(red.b, 0.f, 1e-6f);
    // HSL hue is a fraction of the full circle, unlike the degrees of HSV: a third is green, two
    // thirds blue.
    Color g = HSL{1.f / 3.f, 1, 0.5f}.ToColor();
    EXPECT_NEAR(g.g, 1.f, 1e-6f);
    EXPECT_NEAR(g.r, 0.f, 1e-6f);
    HSL hsl = HSL::FromColor({0, 0, 1});
    EXPECT_NEAR(hsl.H, 2.f / 3.f, 1e-6f);
    Color c1{0.1f, 0.2f, 0.3f, 0.4f}, c2{0.9f, 0.8f, 0.7f, 0.6f};
    // The factor is clamped to 0..1; unclamped, red would reach 0.1 + 0.8 x 1.5 = 1.3.
    EXPECT_EQ(ColorExtensions::Lerp(c1, c2, 1.5f), c2);
    EXPECT_EQ(ColorExtensions::Lerp(c1, c2, -1.f), c1);
}

TEST(CollectionExtensionsTest, NextPreviousAndRandom) {
    gametest::GameEnv env;
    std::vector<int> v{4, 5, 6};
    EXPECT_EQ(CollectionExtensions::Next(v, 6), 4);
    // A value not in the list counts as standing just outside it: Next gives the first element,
    // Previous the last.
    EXPECT_EQ(CollectionExtensions::Next(v, 9), 4);
    EXPECT_EQ(CollectionExtensions::Next(v, 4), 5);
    EXPECT_EQ(CollectionExtensions::Previous(v, 4), 6);
    EXPECT_EQ(CollectionExtensions::Previous(v, 9), 6);
    std::vector<int> one{7};
    EXPECT_EQ(CollectionExtensions::Next(one, 7), 7);
    EXPECT_EQ(CollectionExtensions::Previous(one, 7), 7);
    std::vector<std::string> empty;
    EXPECT_EQ(CollectionExtensions::RandomElement(empty), "");
    EXPECT_EQ(CollectionExtensions::Next(empty, std::string("a")), "");
    EXPECT_EQ(CollectionExtensions::Previous(empty, std::string("a")), "");
    std::vector<int> seen(3, 0);
    // The list holds 4 to 6, so subtracting 4 gives the index into seen. About 100 draws are
    // expected for each value, and the bound of 50 is far enough below that chance alone will
    // hardly fail it.
    for (int i = 0; i < 300; ++i) ++seen[CollectionExtensions::RandomElement(v) - 4];
    for (int n : seen) EXPECT_GT(n, 50);
}

TEST(ProgressTest, SurvivesARestartOfTheEngineAndTheStore) {
    auto dir = gametest::TempDir("restart");
    // The first run writes, the second reads the same directory through a new store and a new
    // engine.
    for (int run = 0; run < 2; ++run) {
        auto store = engine::PrefsStore::Open(dir);
        engine::Prefs::Use(store.get());
        {
            engine::Engine engine;
            if (run == 0) {
                Stats::SetWinCount(3);
                GlobalParameters::SetLevelNumber(4);
            } else {
                EXPECT_EQ(Stats::WinCount(), 3.0);
                EXPECT_EQ(GlobalParameters::LevelNumber(), 4);
            }
        }
        // The engine is already gone here, and the store goes at the end of this pass, so Prefs
        // has to let go of its raw pointer first.
        engine::Prefs::Use(nullptr);
    }
    std::filesystem::remove_all(dir);
}
