// The camera's shake (curve, ramps, the endless level, settling at the level's end) and the
// main shaker's jolt (camera, belts, cargo, device), in a started level at 50 frames a second:
// one frame is one physics step, so a ramp moves the gain by rate x 0.02 a frame.
#include "engine/core/Log.h"
#include "tests/game/flight/FlightTestSupport.h"

using namespace flighttest;

namespace {
// Where the test's curve stands at t: 2 for half a second, then a flat-ended fall to 0 at 1 s.
float CurveAt(float t) { return ConfigHandler::Main()->cameraShake.amplitudeByRealTime.Evaluate(t); }

std::vector<std::string> Vibrations(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.Lines())
        if (line.text.rfind("vibrate ", 0) == 0) out.push_back(line.text);
    return out;
}
}  // namespace

TEST(CameraShakeTest, CurveThenRampsToTheEndlessLevelAndBackToZeroAtTheLevelsEnd) {
    FlightEnv env;
    env.cameraShake->StartShake();
    EXPECT_FLOAT_EQ(env.Gain(), 0.f);  // the first frame only waits
    env.Frames(1);
    EXPECT_FLOAT_EQ(env.Gain(), 2.f);  // the curve's value at 0
    env.Frames(35);                     // t = 0.7 s
    EXPECT_NEAR(env.Gain(), CurveAt(0.7f), 1e-3f);
    EXPECT_LT(env.Gain(), 2.f);
    env.Frames(20);  // past the curve's end: the ramp back to the target, 0
    EXPECT_FLOAT_EQ(env.Gain(), 0.f);

    env.cameraShake->StartEndlessShake();
    env.Frames(10);  // rises by 0.02 a frame (physics step x increasingRate 1)
    EXPECT_NEAR(env.Gain(), 0.2f, 0.021f);
    env.Frames(30);
    EXPECT_FLOAT_EQ(env.Gain(), 0.6f);
    EXPECT_FLOAT_EQ(env.cameraShake->TargetAmplitude(), 0.6f);

    // A jolt plays the whole curve, then returns to the endless level, not to zero.
    env.cameraShake->StartShake();
    env.Frames(1);
    EXPECT_FLOAT_EQ(env.Gain(), 2.f);
    env.Frames(100);
    EXPECT_FLOAT_EQ(env.Gain(), 0.6f);

    env.logic->LevelFail();  // the level's end settles the camera, 0.06 a frame
    EXPECT_FLOAT_EQ(env.cameraShake->TargetAmplitude(), 0.f);
    env.Frames(5);
    EXPECT_NEAR(env.Gain(), 0.3f, 0.061f);
    env.Frames(10);
    EXPECT_FLOAT_EQ(env.Gain(), 0.f);
}

TEST(CameraShakeTest, EmptyCurveIsNoShakeAndDisabledEndlessShakeChangesNothing) {
    FlightOptions o;
    o.config = {{"cameraShake", {{"amplitudeByRealTime", json::array()}}}};
    FlightEnv env(o);
    env.cameraShake->StartEndlessShake();
    env.Frames(40);
    ASSERT_FLOAT_EQ(env.Gain(), 0.6f);
    env.cameraShake->StartShake();
    for (int i = 0; i < 10; ++i) {
        env.Frames(1);
        ASSERT_FLOAT_EQ(env.Gain(), 0.6f) << "frame " << i;  // no curve ran, not even one frame
    }

    FlightOptions off;
    off.config = {{"cameraShake", {{"endlessShaking", {{"enabled", false}}}}}};
    FlightEnv quiet(off);
    quiet.cameraShake->StartEndlessShake();
    quiet.Frames(40);
    EXPECT_FLOAT_EQ(quiet.Gain(), 0.f);
    EXPECT_FLOAT_EQ(quiet.cameraShake->TargetAmplitude(), 0.f);
    quiet.cameraShake->StartShake();
    quiet.Frames(20);
    EXPECT_FLOAT_EQ(quiet.Gain(), 2.f);
    quiet.Frames(60);
    EXPECT_FLOAT_EQ(quiet.Gain(), 0.f);  // back to the last target
}

TEST(MainShakerTest, TwoJoltsApartReconnectTheBeltsOnceHalfASecondAfterTheFirst) {
    FlightEnv env;
    for (Ref<BeltPoint>& p : env.beltPoints) p->EnableDetectCollision();
    ASSERT_EQ(env.ConnectingPoints(), 2);

    env.shaker->Shake(1.f);
    EXPECT_TRUE(env.shaker->IsShaking());
    EXPECT_EQ(env.ConnectingPoints(), 0);  // every belt let go
    env.Frames(15);                         // 0.3 s
    env.shaker->Shake(1.f);
    env.Frames(1);
    EXPECT_FLOAT_EQ(env.Gain(), 2.f);  // the curve from its start again
    env.Frames(8);                      // 0.48 s after the first
    EXPECT_EQ(env.ConnectingPoints(), 0);
    env.Frames(3);  // 0.54 s: the first jolt's end reconnects them
    EXPECT_EQ(env.ConnectingPoints(), 2);
    EXPECT_FALSE(env.shaker->IsShaking());

    // The second jolt's end (0.8 s) finds the shake over and does nothing.
    for (Ref<BeltPoint>& p : env.beltPoints) p->DisableDetectCollision();
    env.Frames(20);  // 0.94 s
    EXPECT_EQ(env.ConnectingPoints(), 0);
    // The camera still plays the second curve, which the first would have finished by now.
    env.Frames(5);  // 1.04 s, 0.74 s into the second curve
    EXPECT_NEAR(env.Gain(), CurveAt(0.72f), 0.05f);
    EXPECT_GT(env.Gain(), 0.5f);
}

// A level won within a jolt keeps its belts let go: the verdict has dealt with the cargo.
TEST(MainShakerTest, ALevelEndedWithinAJoltDoesNotReconnectItsBelts) {
    FlightEnv env;
    for (Ref<BeltPoint>& p : env.beltPoints) p->EnableDetectCollision();
    env.shaker->Shake(1.f);
    env.Frames(10);  // 0.2 s
    env.logic->LevelWin();
    env.Frames(25);  // past the jolt's end
    EXPECT_FALSE(env.shaker->IsShaking());
    EXPECT_EQ(env.ConnectingPoints(), 0);
}

TEST(MainShakerTest, VibratesOnlyWhenEnabledAndTheRestReactsEither) {
    struct Case {
        bool vibration;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, {"vibrate 20 ms", "vibrate 3000 ms", "vibrate 2000 ms"}},
        {false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vibration ? "vibration on" : "vibration off");
        FlightOptions o;
        o.config = {{"vibration", {{"enabled", c.vibration}}}};
        FlightEnv env(o);
        for (Ref<BeltPoint>& p : env.beltPoints) p->EnableDetectCollision();
        LogCapture log;
        env.shaker->Shake(1.f);    // a short pop
        env.shaker->ShakeCamera(3.f);
        env.shaker->ShakeCamera(2.5f);  // whole seconds only
        env.shaker->ShakeCamera(0.5f);  // none: not a whole second
        EXPECT_EQ(Vibrations(log), c.expected);
        EXPECT_EQ(env.ConnectingPoints(), 0);
        env.Frames(1);
        EXPECT_FLOAT_EQ(env.Gain(), 2.f);
        for (Rigidbody* bone : env.bones) EXPECT_NEAR(bone->velocity().z, 3.f, 1e-4f);
    }
}

TEST(MainShakerTest, AJoltAfterTheLevelsEndDoesNothing) {
    FlightEnv env;
    for (Ref<BeltPoint>& p : env.beltPoints) p->EnableDetectCollision();
    env.logic->LevelWin();
    ASSERT_FALSE(env.events->IsStarted);
    LogCapture log;
    env.shaker->Shake(1.f);
    EXPECT_FALSE(env.shaker->IsShaking());
    EXPECT_EQ(env.ConnectingPoints(), 2);
    EXPECT_TRUE(Vibrations(log).empty());
    env.Frames(2);
    EXPECT_FLOAT_EQ(env.Gain(), 0.f);
    for (Rigidbody* bone : env.bones) {
        EXPECT_TRUE(bone->isKinematic());
        EXPECT_EQ(bone->velocity(), Vector3(0.f));
    }
}
