// The swinging arrow: one swing is the curve's last key time, run at the curve's speed; each end
// flips the direction; it moves only while the level is being played. At 64 frames a second
// every step below is exact in binary, so frame counts are exact.
#include "tests/game/minigame/MinigameTestSupport.h"

using namespace minigametest;

namespace {
json Curve(std::initializer_list<std::pair<float, float>> keys) {
    json c = json::array();
    for (auto [t, v] : keys) c.push_back(json::array({t, v, 0, 0}));
    return c;
}

Options At64(json curve) {
    Options o;
    o.targetFrameRate = 64;
    o.curve = std::move(curve);
    return o;
}

// The arrow's angle brought into (-180, 180], so the right end reads 0 from either side.
float Signed(float degrees) { return degrees > 180.f ? degrees - 360.f : degrees; }
}  // namespace

TEST(PendulumTest, ASwingLastsTheLastKeysTimeOverTheCurvesSpeed) {
    struct Case {
        json curve;
        int frames;  // to the first end
    };
    const Case cases[] = {
        {Curve({{0.f, 2.f}, {1.5f, 2.f}}), 48},  // 1.5 timer-seconds at twice the speed: 0.75 s
        {Curve({{0.f, 1.f}, {1.5f, 1.f}}), 96},
        {Curve({{0.5f, 0.5f}}), 64},             // one key: the swing is its time, the speed its value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curve.dump());
        MinigameEnv env(At64(c.curve));
        env.pendulum->Activate();
        env.Frames(c.frames - 1);
        EXPECT_FALSE(env.needle->isDirectionInverted);
        env.Frames(1);
        EXPECT_TRUE(env.needle->isDirectionInverted);
        EXPECT_FLOAT_EQ(env.pendulum->Timer()->elapsedTime, 0.f);
        env.Frames(c.frames);
        EXPECT_FALSE(env.needle->isDirectionInverted);  // and back
    }
}

TEST(PendulumTest, TheStepThatPassesTheEndFlipsAndRestartsFromZero) {
    // 5 x 1/64 = 0.078125 a frame: the 20th frame carries the swing from 1.484375 past 1.5.
    MinigameEnv env(At64(Curve({{0.f, 5.f}, {1.5f, 5.f}})));
    env.pendulum->Activate();
    env.Frames(1);
    EXPECT_NEAR(env.ranges->ArrowAngle(), 180.f - 0.078125f / 1.5f * 180.f, 1e-3f);  // from the left end
    env.Frames(18);
    EXPECT_FLOAT_EQ(env.pendulum->Timer()->elapsedTime, 1.484375f);
    env.Frames(1);
    EXPECT_TRUE(env.needle->isDirectionInverted);
    EXPECT_FLOAT_EQ(env.pendulum->Timer()->elapsedTime, 0.f);  // the excess is dropped
    EXPECT_NEAR(Signed(env.ranges->ArrowAngle()), 0.f, 1e-3f);  // shown at the end it reached
    env.Frames(1);
    EXPECT_FLOAT_EQ(env.pendulum->Timer()->elapsedTime, 0.078125f);
    EXPECT_NEAR(env.ranges->ArrowAngle(), 0.078125f / 1.5f * 180.f, 1e-3f);  // on the way back
}

TEST(PendulumTest, TheCurveIsASpeedFactorOverTheSwing) {
    // Slow at the ends, four times as fast in the middle.
    MinigameEnv env(At64(Curve({{0.f, 0.5f}, {0.5f, 2.f}, {1.f, 0.5f}})));
    env.pendulum->Activate();
    int ends = 0, middle = 0;
    for (int i = 0; i < 64 * 6; ++i) {
        env.Frames(1);
        const float a = env.ranges->ArrowAngle();
        if (a < 36.f || (a > 144.f && a <= 180.f)) ++ends;  // the outer fifth at each end
        if (a > 72.f && a < 108.f) ++middle;                // the middle fifth
    }
    ASSERT_GT(middle, 0);
    EXPECT_GT(ends / 2, 2 * middle);
}

TEST(PendulumTest, StandsStillUnlessTheLevelIsPlayingAndResumesInItsDirection) {
    MinigameEnv env(At64(Curve({{0.f, 1.f}, {1.f, 1.f}})));
    env.pendulum->Activate();
    env.Frames(10);
    const float angle = env.ranges->ArrowAngle();
    env.events->IsPaused = true;
    env.Frames(20);
    EXPECT_EQ(env.ranges->ArrowAngle(), angle);
    env.events->IsPaused = false;
    env.Frames(1);
    EXPECT_NE(env.ranges->ArrowAngle(), angle);

    // A deactivation stops the swing and hides the dial; a new activation starts the swing
    // again from its beginning, in the direction it had.
    env.Frames(60);
    ASSERT_TRUE(env.needle->isDirectionInverted);
    env.pendulum->Deactivate();
    EXPECT_FALSE(env.pendulum->IsActive());
    EXPECT_FALSE(env.pendulum->Timer()->IsStarted());
    EXPECT_FLOAT_EQ(env.pendulum->Timer()->elapsedTime, 0.f);
    EXPECT_FALSE(env.needle->IsActive());
    const float stopped = env.ranges->ArrowAngle();
    env.Frames(10);
    EXPECT_EQ(env.ranges->ArrowAngle(), stopped);
    env.pendulum->Activate();
    EXPECT_TRUE(env.needle->IsActive());
    env.Frames(1);
    EXPECT_TRUE(env.needle->isDirectionInverted);
    EXPECT_NEAR(env.ranges->ArrowAngle(), 1.f / 64.f * 180.f, 1e-3f);  // from the right end
}

TEST(PendulumTest, ACurveWithoutAPositiveKeyIsReportedAndTheArrowStaysPut) {
    LogCapture log;
    MinigameEnv env(At64(Curve({{0.f, 1.f}})));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Configs/GameConfig: fuelMinigame.pendulumCurve"));
    env.pendulum->Activate();
    env.Frames(30);
    EXPECT_NEAR(env.ranges->ArrowAngle(), 90.f, 1e-3f);
    EXPECT_FALSE(env.needle->isDirectionInverted);
}
