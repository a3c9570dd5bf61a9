/*
 * Drives tweens through the engine's headless clock and checks the values they write to a
 * transform. The fixture supplies one object per test; a test starts a tween, runs a known number
 * of frames and reads the transform back. At 60 frames a second a duration converts directly to
 * frames, so 0.5 s is 30. Callbacks write to locals of the test. Besides values, the tests cover
 * loops, killing, and what happens when the target or owner goes away.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"

using namespace engine;

namespace {
// Members are initialised in the order declared, so engine has to come before go, and go before t.
struct TweenFixture : ::testing::Test {
    Engine engine;
    GameObject& go = engine.CreateObject("T");
    Transform& t = go.transform();
};
}  // namespace

TEST_F(TweenFixture, EndsExactlyAtTheEndValue) {
    // Some of these curves overshoot or bounce on the way, yet the end must match bit for bit,
    // hence EXPECT_EQ below.
    for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::OutBack, Ease::OutElastic, Ease::InOutSine, Ease::OutBounce}) {
        t.SetPosition({0, 0, 0});
        bool completed = false;
        Tween::Move(t, {1.1f, 2.3f, -3.7f}, 0.5f).SetEase(e).OnComplete([&] { completed = true; });
        // The duration is 30 frames; the extra one absorbs rounding in the summed time.
        engine.RunFrames(31);
        EXPECT_TRUE(completed) << static_cast<int>(e);
        EXPECT_EQ(t.position(), Vector3(1.1f, 2.3f, -3.7f)) << static_cast<int>(e);
    }
}

TEST_F(TweenFixture, HalfwayFollowsTheEase) {
    Tween::LocalMoveY(t, 10.f, 1.f).SetEase(Ease::Linear);
    engine.RunFrames(30);
    EXPECT_NEAR(t.localPosition().y, 5.f, 1e-3f);
    t.SetLocalPosition({0, 0, 0});
    // Without this the first tween, only half done, would go on writing y alongside the second.
    Tween::KillTweensOf(t);
    Tween::LocalMoveY(t, 10.f, 1.f).SetEase(Ease::InQuad);
    engine.RunFrames(30);
    // InQuad squares the progress: 0.5 x 0.5 x 10 = 2.5.
    EXPECT_NEAR(t.localPosition().y, 2.5f, 1e-3f);
}

TEST_F(TweenFixture, YoyoLoopsReturnToTheStart) {
    int steps = 0;
    bool done = false;
    Tween::LocalMoveY(t, 1.f, 0.25f).SetEase(Ease::Linear).SetLoops(2, Loop::Yoyo).OnStepComplete([&] { ++steps; }).OnComplete([&] {
        done = true;
    });
    engine.RunFrames(15);  // one leg: at the top
    EXPECT_NEAR(t.localPosition().y, 1.f, 1e-4f);
    engine.RunFrames(16);
    EXPECT_TRUE(done);
    // Two legs give one step callback, at the turn; the end of the last leg is reported through
    // OnComplete alone.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(t.localPosition().y, 0.f);
}

TEST_F(TweenFixture, InfiniteRestartLoopsKeepGoingUntilKilled) {
    auto tw = Tween::LocalMoveY(t, 1.f, 0.5f).SetEase(Ease::Linear).SetLoops(-1);
    engine.RunFrames(60 * 5 + 15);  // five loops and a half
    EXPECT_TRUE(tw.IsActive());
    // A loop lasts 30 frames, so 315 frames end halfway through one, where linear progress is 0.5.
    EXPECT_NEAR(t.localPosition().y, 0.5f, 1e-3f);
    tw.Kill();
    EXPECT_FALSE(tw.IsActive());
    engine.RunFrames(5);
    EXPECT_NEAR(t.localPosition().y, 0.5f, 1e-3f);
}

TEST_F(TweenFixture, KillWithAndWithoutCompletion) {
    bool completed = false;
    auto a = Tween::LocalMoveY(t, 4.f, 1.f).OnComplete([&] { completed = true; });
    engine.RunFrames(10);
    // Kill(false) leaves the value where it was, between start and end, and skips OnComplete.
    // Kill(true) further down jumps to the end value and does call it.
    a.Kill(false);
    EXPECT_FALSE(completed);
    float y = t.localPosition().y;
    EXPECT_GT(y, 0.f);
    EXPECT_LT(y, 4.f);
    auto b = Tween::LocalMoveY(t, 4.f, 1.f).OnComplete([&] { completed = true; });
    engine.Frame();
    b.Kill(true);
    EXPECT_TRUE(completed);
    EXPECT_EQ(t.localPosition().y, 4.f);
}

TEST_F(TweenFixture, PunchSwingsAndEndsAtTheStart) {
    t.SetLocalEulerAngles({0, 30, 0});
    Quaternion start = t.localRotation();
    float maxAngle = 0.f;
    Tween::PunchRotation(t, {0, 20, 0}, 0.5f, 10, 1.f).OnUpdate([&] { maxAngle = std::max(maxAngle, Quat::Angle(start, t.localRotation())); });
    engine.RunFrames(40);
    EXPECT_GT(maxAngle, 5.f);
    // The swing may reach the 20 degree punch, with half a degree of slack for rounding.
    EXPECT_LE(maxAngle, 20.5f);
    EXPECT_EQ(t.localRotation(), start);
    Vector3 s0 = t.localScale();
    Tween::PunchScale(t, {0.3f, 0.3f, 0.3f}, 0.3f);
    engine.RunFrames(30);
    EXPECT_EQ(t.localScale(), s0);
}

TEST_F(TweenFixture, DiesWithItsTargetWithoutCallingBack) {
    bool called = false;
    Tween::LocalMoveY(t, 1.f, 1.f).OnComplete([&] { called = true; }).OnUpdate([&] { called = true; });
    Destroy(go);
    // 80 frames run past the 60 the tween would have needed, so a late completion would show.
    engine.RunFrames(80);
    EXPECT_FALSE(called);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenFixture, PhysicsTweensAdvanceByStep) {
    Tween::LocalMoveY(t, 1.f, 0.2f).SetEase(Ease::Linear).SetUpdate(TweenUpdate::Physics);
    engine.RunFrames(3);  // 0.05 s of game time = two 0.02 s steps
    // Two steps cover 0.04 s of the 0.2 s, a fifth of the way; following frame time would give
    // 0.25.
    EXPECT_NEAR(t.localPosition().y, 0.2f, 1e-4f);
}

TEST_F(TweenFixture, DelayedCallsBelongToTheirOwnerOrTheScene) {
    struct Host : Behaviour {};
    auto& host = go.Add<Host>();
    int owned = 0, scene = 0;
    Tween::DelayedCall(0.1f, [&] { ++owned; }, &host);
    Tween::DelayedCall(0.1f, [&] { ++scene; });
    // Deactivating the owner drops its call, while the call without an owner still fires.
    go.SetActive(false);
    engine.RunFrames(10);
    EXPECT_EQ(owned, 0);
    EXPECT_EQ(scene, 1);
}

TEST_F(TweenFixture, RotateBeyond360TurnsThroughEveryDegree) {
    t.SetLocalEulerAngles({0, 0, 0});
    // The turn about z is summed frame by frame, each step taken the short way: two full turns
    // forwards, not the shortest way to the same pose nor the long way back.
    float lastZ = 0.f, turned = 0.f;
    Tween::LocalRotate(t, {0, 0, 720}, 1.f, RotateMode::FastBeyond360).SetEase(Ease::Linear).OnUpdate([&] {
        const float z = t.localEulerAngles().z;
        float step = z - lastZ;
        // Wraps the difference into half a turn either way: from 348 to 0 is -348, which becomes
        // +12, the true turn per frame at 720 degrees a second.
        step -= 360.f * std::round(step / 360.f);
        turned += step;
        lastZ = z;
    });
    engine.RunFrames(15);  // a quarter of the way: 180 degrees
    EXPECT_NEAR(t.localEulerAngles().z, 180.f, 0.5f);
    EXPECT_NEAR(turned, 180.f, 0.5f);
    engine.RunFrames(60);
    EXPECT_NEAR(Quat::Angle(t.localRotation(), Quat::Identity()), 0.f, 0.1f);
    EXPECT_NEAR(turned, 720.f, 0.5f);
}

TEST_F(TweenFixture, ACurveCanBeTheEase) {
    AnimationCurve curve = AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
    // The key asks for 0.9 at half time, where the straight line would give 0.5.
    curve.AddKey(0.5f, 0.9f);
    Tween::LocalMoveY(t, 10.f, 1.f).SetEase(curve);
    engine.RunFrames(30);
    EXPECT_NEAR(t.localPosition().y, 10.f * curve.Evaluate(0.5f), 1e-3f);
}
