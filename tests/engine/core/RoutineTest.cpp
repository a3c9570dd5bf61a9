/*
 * Exercises coroutines that run on a component and are resumed by the engine's frames. Each test
 * builds its own Engine, starts a routine on a Host and advances time by hand, so the resume count
 * is exact. Routines report through pointers to the test's locals, which have to outlive the
 * frames being run. The tests cover when a routine resumes, what stops it, and how one routine
 * waits for another.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"

using namespace engine;

namespace {
struct Host : Behaviour {};

// The count goes up before the wait, so it equals one for the start plus one for each frame run
// since.
Routine CountFrames(int* counter) {
    while (true) {
        ++*counter;
        co_await NextFrame{};
    }
}

Routine WaitThen(float seconds, int* fired) {
    co_await Seconds{seconds};
    ++*fired;
}

Routine Inner(std::vector<std::string>* log) {
    log->push_back("inner start");
    co_await NextFrame{};
    log->push_back("inner end");
}
Routine Outer(std::vector<std::string>* log) {
    log->push_back("outer start");
    co_await Inner(log);
    log->push_back("outer end");
}
}  // namespace

TEST(RoutineTest, RunsSynchronouslyToItsFirstAwait) {
    Engine engine;
    auto& host = engine.CreateObject("H").Add<Host>();
    int n = 0;
    host.StartRoutine(CountFrames(&n));
    EXPECT_EQ(n, 1);
    engine.Frame();
    EXPECT_EQ(n, 2);
    engine.RunFrames(3);
    EXPECT_EQ(n, 5);
}

TEST(RoutineTest, StopsWithItsObjectAndWithStopAll) {
    struct Case {
        const char* name;
        std::function<void(Host&)> stop;
    };
    std::vector<Case> cases = {
        {"deactivate", [](Host& h) { h.gameObject().SetActive(false); }},
        {"destroy", [](Host& h) { Destroy(h.gameObject()); }},
        {"stop all", [](Host& h) { h.StopAllRoutines(); }},
        {"destroy parent", [](Host& h) { Destroy(h.transform().parent()->gameObject()); }},
    };
    for (auto& c : cases) {
        Engine engine;
        GameObject& parent = engine.CreateObject("P");
        // The parent is there for the last case, which destroys it and expects the child's routine
        // to end too.
        auto& host = parent.CreateChild("H").Add<Host>();
        int n = 0;
        host.StartRoutine(CountFrames(&n));
        engine.Frame();
        c.stop(host);
        // Read after the stop, so an increment made during the stop itself would not be counted as
        // a failure.
        int before = n;
        engine.RunFrames(3);
        EXPECT_EQ(n, before) << c.name;
        if (std::string(c.name) == "deactivate") {
            // Reactivating does not revive a stopped routine.
            host.gameObject().SetActive(true);
            engine.RunFrames(2);
            EXPECT_EQ(n, before) << c.name;
        }
    }
}

TEST(RoutineTest, SecondsMeasureGameTime) {
    Engine engine;  // headless: 60 frames a second of game time
    auto& host = engine.CreateObject("H").Add<Host>();
    int fired = 0;
    host.StartRoutine(WaitThen(3.f, &fired));
    // 179 frames are 2.983 s, one frame short of the wait.
    engine.RunFrames(179);
    EXPECT_EQ(fired, 0);
    engine.Frame();  // frame 180: t = 3 s
    EXPECT_EQ(fired, 1);
}

TEST(RoutineTest, AwaitingARoutineResumesWhenItEnds) {
    Engine engine;
    auto& host = engine.CreateObject("H").Add<Host>();
    std::vector<std::string> log;
    auto handle = host.StartRoutine(Outer(&log));
    // Both starts are logged before StartRoutine returns, since awaiting Inner runs it at once up
    // to its own first await.
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    EXPECT_TRUE(handle.IsRunning());
    engine.Frame();
    // Outer resumes in the same frame in which Inner ends, not one frame later.
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
    EXPECT_FALSE(handle.IsRunning());
}

TEST(RoutineTest, StoppingTheOuterStopsTheInner) {
    Engine engine;
    auto& host = engine.CreateObject("H").Add<Host>();
    std::vector<std::string> log;
    auto handle = host.StartRoutine(Outer(&log));
    handle.Stop();
    engine.RunFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
}

TEST(RoutineTest, UntilAndPhysicsSteps) {
    Engine engine;
    auto& host = engine.CreateObject("H").Add<Host>();
    bool flag = false;
    int done = 0, steps = 0;
    // The pointers are parameters, not captures: parameters are copied into the coroutine's frame,
    // while captures would sit in the temporary lambda, gone after this statement.
    host.StartRoutine([](bool* f, int* d) -> Routine {
        co_await Until{[f] { return *f; }};
        ++*d;
    }(&flag, &done));
    host.StartRoutine([](int* s) -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await NextPhysicsStep{};
            ++*s;
        }
    }(&steps));
    engine.RunFrames(5);  // 5/60 s = four 0.02 s steps
    EXPECT_EQ(done, 0);
    // Four steps ran, but the loop asks for three and then ends.
    EXPECT_EQ(steps, 3);
    flag = true;
    engine.Frame();
    EXPECT_EQ(done, 1);
}
