// The input readers: which key runs which command, the double tap that pauses, the still
// pointer that counts as one tap on its release; and the pause command's refusals.
#include "game/input/InputReaders.h"

#include <map>
#include <string>

#include "game/game_flow/GameLogic.h"
#include "game/ui/GamePopups.h"
#include "tests/game/input/InputTestSupport.h"

using namespace inputtest;

namespace {

struct Counter : ICommand {
    int runs = 0;
    void Execute() override { ++runs; }
};
struct CountingRotate : RotateCommand {
    using RotateCommand::RotateCommand;
    int runs = 0;
    void Execute() override { ++runs; }
};

TEST(KeyInputReader, EachKeyRunsItsOwnCommandAndTheDownArrowNone) {
    InputEnv env;
    auto start = std::make_shared<Counter>(), pause = std::make_shared<Counter>(), stop = std::make_shared<Counter>();
    auto left = std::make_shared<CountingRotate>(-90.f), right = std::make_shared<CountingRotate>(90.f);
    auto& keys = env.engine->CreateObject("Keys").Add<KeyInputReader>();
    keys.SetStartGameCommand(start);
    keys.SetPauseResumeCommand(pause);
    keys.RotateLeftCommand = left;
    keys.RotateRightCommand = right;
    keys.StopRotateCommand = stop;
    env.Frame();
    const std::map<std::string, int*> runs = {
        {"Return", &start->runs}, {"Space", &pause->runs}, {"Left", &left->runs}, {"Right", &right->runs}};
    for (const char* key : {"Return", "Space", "Left", "Right", "Down", "Escape"}) {
        env.Key(key);
        env.Frame();
        for (const auto& [name, count] : runs) EXPECT_EQ(*count, name == key ? 1 : 0) << key << " ran " << name;
        EXPECT_EQ(stop->runs, 0) << key;
        for (const auto& r : runs) *r.second = 0;
    }
}

struct TapCase {
    float gap;  // seconds between the two taps
    int pauses;
};

// Two taps within 0.2 s while the level is being played pause (or resume) once, on the second;
// taps further apart do nothing; nor do any taps while the level is not being played.
TEST(TouchInputReader, ADoubleTapWithinTheDoubleClickTimePausesOnce) {
    for (const TapCase c : {TapCase{0.15f, 1}, TapCase{0.25f, 0}}) {
        for (bool playing : {true, false}) {
            InputEnv env;
            auto pause = std::make_shared<Counter>();
            auto& reader = env.engine->CreateObject("Touch").Add<TouchInputReader>();
            reader.SetPauseResumeCommand(pause);
            env.Playing(playing);
            for (int i = 0; i < 60; ++i) env.Frame();  // a second after the load
            const int gapFrames = static_cast<int>(std::lround(c.gap * 60.f));
            env.Down();
            env.Up();
            for (int i = 0; i < gapFrames; ++i) env.Frame();
            env.Down();
            env.Up();
            for (int i = 0; i < 30; ++i) env.Frame();
            EXPECT_EQ(pause->runs, playing ? c.pauses : 0) << "gap " << c.gap << (playing ? " playing" : " not playing");
        }
    }
}

TEST(TouchInputReader, TheFirstTapWithinTheDoubleClickTimeOfTheLoadCounts) {
    InputEnv env;
    auto pause = std::make_shared<Counter>();
    env.Playing(true);
    env.engine->CreateObject("Touch").Add<TouchInputReader>().SetPauseResumeCommand(pause);
    env.Frame();
    env.Down();
    env.Up();
    env.Frame();
    EXPECT_EQ(pause->runs, 1);
}

// A pointer held still is one tap, counted at its release (never once a frame while it is
// held); one that moved is no tap. Either release stops the turning.
TEST(SwipeInputReader, AStillPointerIsOneTapOnItsRelease) {
    for (bool moved : {false, true}) {
        InputEnv env;
        auto pause = std::make_shared<Counter>(), stop = std::make_shared<Counter>();
        auto& reader = env.engine->CreateObject("Swipe").Add<SwipeInputReader>();
        reader.SetPauseResumeCommand(pause);
        reader.StopRotateCommand = stop;
        env.Playing(true);
        for (int i = 0; i < 60; ++i) env.Frame();
        env.Down({300.f, 300.f});
        for (int i = 0; i < 30; ++i) {
            if (moved && i == 10) env.Move({300.f, 340.f});
            env.Frame();
            EXPECT_EQ(pause->runs, 0) << "held, frame " << i;
        }
        env.Up(moved ? Vector2{300.f, 340.f} : Vector2{300.f, 300.f});
        env.Frame();
        for (int i = 0; i < 10; ++i) env.Frame();
        EXPECT_EQ(pause->runs, moved ? 0 : 1) << (moved ? "moved" : "still");
        EXPECT_EQ(stop->runs, 1);
    }
}

// The pause command pauses a level being played, and does nothing while the popup that took
// over the pause (the tutorial) is open.
TEST(PauseResumeCommand, PausesALevelBeingPlayedUnlessABlockerIsOpen) {
    InputEnv env;
    GameObject& flow = env.engine->CreateObject("Flow");
    auto& logic = flow.Add<GameLogic>();
    logic.SetEnabled(false);  // the level is not run here: the test sets its state
    logic._events = env.events;
    GameObject& blocking = env.engine->CreateObject("Tutorial");
    blocking.SetActive(false);
    auto& blocker = blocking.Add<StartGamePopup>();
    env.Playing(true);
    game::PauseResumeCommand command;

    game::PauseResumeCommand::SetBlocker(&blocker);
    command.Execute();
    EXPECT_FALSE(env.events->IsPaused) << "paused under the tutorial";
    env.engine->Destroy(&blocking);
    env.Frame();
    command.Execute();
    EXPECT_TRUE(env.events->IsPaused);
    command.Execute();  // no pause popup to resume from: a paused level stays paused
    EXPECT_TRUE(env.events->IsPaused);
}

}  // namespace
