// The fuel minigame's flow in a running level: activation with the flight state, taps and their
// rest, progress towards the win, and the taps it must not take.
#include "tests/game/minigame/MinigameTestSupport.h"

#include "game/game_flow/Progress.h"
#include "game/minigame/FinishMinigame.h"

using namespace minigametest;

namespace {
constexpr int kRestFrames = 31;  // restartTime 0.5 s at 60 frames a second, and one over
}  // namespace

TEST(MinigameFlowTest, FlightStartsTheMinigameAndTheLevelsEndStopsIt) {
    MinigameEnv env;
    std::vector<std::string> calls;
    env.minigame->Init([&] { calls.push_back("started"); }, [&] { calls.push_back("completed"); });
    ASSERT_TRUE(env.events->IsStarted);
    env.Frames(30);
    EXPECT_FALSE(env.minigame->IsActive());  // preparation: no minigame yet
    EXPECT_FALSE(env.pendulum->IsActive());

    env.Fly();
    EXPECT_EQ(calls, (std::vector<std::string>{"started"}));
    EXPECT_TRUE(env.pendulum->IsActive());
    EXPECT_TRUE(env.needle->IsActive());  // the dial is shown
    EXPECT_TRUE(env.bar->IsActive());
    ASSERT_FALSE(env.bar->drawn.empty());
    EXPECT_FLOAT_EQ(env.bar->drawn.back(), 0.f);  // the bar starts empty
    ASSERT_EQ(env.ranges->ranges.size(), 3u);  // the zones come from the configuration, in order
    EXPECT_FLOAT_EQ(env.ranges->ranges[0]->parameters.rangeValue, 0.5f);
    EXPECT_FLOAT_EQ(env.ranges->ranges[2]->parameters.rangeValue, 0.1f);
    const Vector3 before = env.arrow->localEulerAngles();
    env.Frames(10);
    EXPECT_NE(env.arrow->localEulerAngles(), before);  // the arrow swings

    env.logic->LevelFail();  // the level ends: the flight state is left
    EXPECT_EQ(calls, (std::vector<std::string>{"started", "completed"}));
    EXPECT_FALSE(env.minigame->IsActive());
    EXPECT_FALSE(env.pendulum->IsActive());
    EXPECT_FALSE(env.needle->IsActive());
    EXPECT_FALSE(env.bar->IsActive());
}

// The level's hits to win against the progress one hit adds: the hit that reaches it wins, and
// the bar shows the share on the way. A level that asks for no hits shows a full bar.
TEST(MinigameFlowTest, ProgressFillsTheBarAndTheHitThatReachesHitsToWinWins) {
    struct Case {
        int hitsToWin;
        float progressPerHit;
        std::vector<float> bar;
    };
    const Case cases[] = {
        {5, 1.f, {0.2f, 0.4f, 0.6f, 0.8f, 1.f}},
        {2, 0.5f, {0.25f, 0.5f, 0.75f, 1.f}},
        {0, 1.f, {1.f}},
        {0, 0.f, {1.f}},  // won by the first command, whatever it adds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hitsToWin " + std::to_string(c.hitsToWin) + ", progress " + std::to_string(c.progressPerHit));
        Options o;
        o.hitsToWin = c.hitsToWin;
        o.zones = json::array({Zone(0.5f, "hit", c.progressPerHit)});
        MinigameEnv env(o);
        int victories = 0;
        env.events->Victory.Subscribe([&] { ++victories; });
        env.Fly();
        env.bar->drawn.clear();
        for (size_t i = 0; i < c.bar.size(); ++i) {
            ASSERT_TRUE(env.events->IsStarted) << "won early, before hit " << i + 1;
            env.HoldArrowAt(10.f);
            env.Tap();
            env.Frames(kRestFrames);
        }
        EXPECT_FALSE(env.events->IsStarted);
        EXPECT_EQ(victories, 1);
        ASSERT_EQ(env.bar->drawn.size(), c.bar.size());
        for (size_t i = 0; i < c.bar.size(); ++i) EXPECT_NEAR(env.bar->drawn[i], c.bar[i], 1e-6f) << "after hit " << i + 1;
        // Further hits reach a level that is over: no second win.
        env.progress->UpdateProgress(1.f);
        EXPECT_EQ(victories, 1);
        EXPECT_EQ(Stats::WinCount(), 1.0);
    }
}

TEST(MinigameFlowTest, ATapStopsTheArrowRunsItsZoneAndTheNextTapWaitsForTheRest) {
    MinigameEnv env;
    int taps = 0;
    env.minigame->_onTap.AddListener([&] { ++taps; });
    env.Fly();
    env.HoldArrowAt(40.f);
    env.Tap();
    EXPECT_EQ(env.Ran(), (std::vector<std::string>{"middle"}));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(env.minigame->IsPaused());

    // Within the rest the arrow stays where the tap caught it and a second tap counts for nothing.
    env.Frames(10);
    EXPECT_NEAR(env.ranges->ArrowAngle(), 40.f, 1e-3f);
    env.Tap();
    EXPECT_EQ(env.Ran().size(), 1u);
    EXPECT_EQ(taps, 1);

    // After the rest the arrow swings on and taps count again.
    env.Frames(kRestFrames - 12);
    EXPECT_FALSE(env.minigame->IsPaused());
    env.Frames(2);
    EXPECT_GT(std::abs(env.ranges->ArrowAngle() - 40.f), 1.f);
    env.HoldArrowAt(175.f);
    env.Tap();
    EXPECT_EQ(env.Ran(), (std::vector<std::string>{"middle", "narrow"}));
    EXPECT_EQ(taps, 2);
}

TEST(MinigameFlowTest, ATapOutsideEveryZoneGainsNothingButStillRests) {
    Options o;
    o.zones = json::array({Zone(0.3f, "end", 1.f, 0.2f)});
    MinigameEnv env(o);
    env.Fly();
    env.tank->RemoveFuel(0.5f);
    env.HoldArrowAt(90.f);
    env.Tap();
    EXPECT_TRUE(env.Ran().empty());
    EXPECT_FLOAT_EQ(env.progress->Progress(), 0.f);
    EXPECT_FLOAT_EQ(env.tank->Value(), 0.5f);
    EXPECT_TRUE(env.minigame->IsPaused());
    env.HoldArrowAt(10.f);
    env.Tap();  // still resting
    EXPECT_TRUE(env.Ran().empty());
}

TEST(MinigameFlowTest, ANewActivationStartsTheProgressAgainWhileTheTankKeepsItsFuel) {
    Options o;
    o.zones = json::array({Zone(0.5f, "hit", 1.f, 0.25f)});
    MinigameEnv env(o);
    env.Fly();
    env.tank->RemoveFuel(0.6f);
    env.HoldArrowAt(10.f);
    env.Tap();
    EXPECT_FLOAT_EQ(env.progress->Progress(), 1.f);
    EXPECT_FLOAT_EQ(env.tank->Value(), 0.65f);
    const auto first = env.ranges->ranges;

    env.minigame->Deactivate();
    env.minigame->Activate();
    EXPECT_FLOAT_EQ(env.progress->Progress(), 0.f);
    EXPECT_FLOAT_EQ(env.bar->drawn.back(), 0.f);
    EXPECT_FLOAT_EQ(env.tank->Value(), 0.65f);
    EXPECT_FALSE(env.minigame->IsPaused());  // a new activation takes taps at once
    env.Frames(1);
    for (const auto& old : first) EXPECT_FALSE(old) << "the zones are rebuilt";
    ASSERT_EQ(env.ranges->ranges.size(), 1u);

    // The old tap's rest, still pending, does not cut the rest of a newer tap short.
    env.Frames(9);
    env.HoldArrowAt(10.f);
    env.Tap();
    env.Frames(20);  // the old rest would have ended by now
    EXPECT_TRUE(env.minigame->IsPaused());
    env.Frames(12);
    EXPECT_FALSE(env.minigame->IsPaused());
}

// Pause must pause: no tap while the game is paused, and a tap on a control (the pause button,
// a popup's dimmed panel or its buttons) is that control's alone.
TEST(MinigameFlowTest, NoMinigameTapWhilePausedOrOnAControl) {
    MinigameEnv env;
    // The screen's own controls, outside the minigame.
    Button& pause = ui::CreateButton(env.canvas->transform(), "PauseButton", RectDef::At({0.f, 1.f}, {120.f, -120.f}, {160.f, 160.f}),
                                     Color::Hex(0xffa62b), "II");
    pause.onClick.AddPersistentListener([&] { env.events->IsPaused = true; });
    Image& dim = ui::CreateImage(env.canvas->transform(), "DarkPanel", RectDef::Stretch(), Color(0.f, 0.f, 0.f, 0.6f));
    Button& resume = dim.gameObject().Add<Button>();
    resume.onClick.AddPersistentListener([&] {
        env.events->IsPaused = false;
        dim.gameObject().SetActive(false);
    });
    dim.gameObject().SetActive(false);
    env.Fly();
    const Vector2 pauseAt = *env.canvas->LocalToScreen(pause.transform());

    env.HoldArrowAt(10.f);
    env.Tap(pauseAt);  // the pause button: pauses, and is no minigame tap
    EXPECT_TRUE(env.events->IsPaused);
    EXPECT_TRUE(env.Ran().empty());
    EXPECT_FALSE(env.minigame->IsPaused());

    // Paused, the pause popup's dimmed panel over everything.
    dim.gameObject().SetActive(true);
    const Vector3 held = env.arrow->localEulerAngles();
    env.pendulum->Unpause();
    env.Frames(20);
    EXPECT_EQ(env.arrow->localEulerAngles(), held);  // the arrow does not move while paused
    env.Tap({540.f, 900.f});  // closes the popup and resumes: no minigame tap
    EXPECT_FALSE(env.events->IsPaused);
    EXPECT_TRUE(env.Ran().empty());

    // A paused game behind no popup takes no taps either.
    env.events->IsPaused = true;
    env.HoldArrowAt(10.f);
    env.Tap({540.f, 900.f});
    EXPECT_TRUE(env.Ran().empty());
    env.events->IsPaused = false;

    // The minigame's own elements (its zones take touches here) are its tap area, not a control.
    ASSERT_NE(EventSystem::Raycast({540.f, 900.f}), nullptr);
    EXPECT_TRUE(EventSystem::Raycast({540.f, 900.f})->transform().IsChildOf(env.minigame->transform()));
    env.Tap({540.f, 900.f});
    EXPECT_EQ(env.Ran(), (std::vector<std::string>{"narrow"}));
}

TEST(MinigameFlowTest, TheUnfinishedMinigameKindOnlyReportsItself) {
    gametest::GameEnv env;
    auto& finish = env.engine->CreateObject("Finish").Add<FinishMinigame>();
    int raised = 0;
    finish.Init([&] { ++raised; }, [&] { ++raised; });
    LogCapture log;
    finish.Activate();
    finish.Deactivate();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "FinishMinigame.Activate is not implemented"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "FinishMinigame.Deactivate is not implemented"));
    EXPECT_FALSE(finish.IsActive());
    EXPECT_EQ(raised, 0);
}
