// The flight's gravity: cleared, applied, faded with the covered height (only its vertical
// part, from the configured value), held while paused or disabled; the setter's memory; and
// the launch sequence that switches gravity, shake and ground at their steps.
#include "engine/physics/components/Physics.h"
#include "game/flight/Gravity.h"
#include "game/flight/Ground.h"
#include "tests/game/flight/FlightTestSupport.h"

using namespace flighttest;

namespace {
void ExpectVector(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A rocket climbing 1 unit a second from its first frame: speed 1, full thrust at once.
FlightOptions Climbing(bool increasing = true) {
    FlightOptions o;
    o.config = {{"rocket", {{"move", {{"speed", 1}, {"increasingRate", 50}}}}},
                {"gravity", {{"increasing", {{"enabled", increasing}}}}}};
    return o;
}
}  // namespace

TEST(GravityTest, VerticalPartFadesWithHeightFromTheConfiguredValue) {
    struct Case {
        Vector3 current;
        float height;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0.f, -9.81f, -9.81f}, 100.f, {0.f, -7.81f, -9.81f}},
        {{0.f, -9.81f, -9.81f}, 1000.f, {0.f, 0.f, -9.81f}},      // never turns upwards
        {{0.f, -9.81f, -9.81f}, -100.f, {0.f, -11.81f, -9.81f}},  // below the pad: stronger
        {{1.f, -2.f, 3.f}, 100.f, {1.f, -7.81f, 3.f}},            // x and z kept, y from the config
    };
    FlightEnv env;
    auto& changer = env.engine->CreateObject("Gravity").Add<GravityChanger>();
    for (const Case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        Physics::SetGravity(c.current);
        changer.UpdateGravity(c.height);
        ExpectVector(Physics::gravity(), c.expected);
    }
    changer.ClearGravity();
    EXPECT_EQ(Physics::gravity(), Vector3(0.f));
    changer.ApplyGravity();
    EXPECT_EQ(Physics::gravity(), Vector3(0.f, -9.81f, -9.81f));
}

TEST(GravityTest, FollowsTheClimbOnlyWhileUpdatingAndThePlayGoesOn) {
    FlightEnv env(Climbing());
    auto& changer = env.engine->CreateObject("Gravity").Add<GravityChanger>();
    RocketMovement& movement = *env.rocket->Movement();
    changer.ApplyGravity();
    movement.StartMoveUp();
    env.Frames(50);
    ASSERT_GT(movement.CoveredDistance(), 0.9f);
    EXPECT_EQ(Physics::gravity(), Vector3(0.f, -9.81f, -9.81f));  // not updating yet

    changer.EnableUpdating();
    env.Frames(50);
    ExpectVector(Physics::gravity(), {0.f, -9.81f + 0.02f * movement.CoveredDistance(), -9.81f});

    env.events->IsPaused = true;
    const Vector3 paused = Physics::gravity();
    env.Frames(50);
    EXPECT_EQ(Physics::gravity(), paused);
    env.events->IsPaused = false;
    env.Frames(1);
    ExpectVector(Physics::gravity(), {0.f, -9.81f + 0.02f * movement.CoveredDistance(), -9.81f});

    changer.DisableUpdating();
    const Vector3 left = Physics::gravity();
    env.Frames(50);
    EXPECT_EQ(Physics::gravity(), left);
}

TEST(GravityTest, DisabledIncreaseKeepsTheLaunchGravityForTheWholeFlight) {
    FlightEnv env(Climbing(false));
    auto& changer = env.engine->CreateObject("Gravity").Add<GravityChanger>();
    changer.ApplyGravity();
    changer.EnableUpdating();
    env.rocket->Movement()->StartMoveUp();
    env.Frames(150);
    ASSERT_GT(env.rocket->Movement()->CoveredDistance(), 2.f);
    EXPECT_EQ(Physics::gravity(), Vector3(0.f, -9.81f, -9.81f));
}

TEST(GravitySetterTest, RemembersTheGravityAtCreationOrTheLastCachedOne) {
    FlightEnv env;
    Physics::SetGravity({0.f, -1.f, 0.f});
    auto& setter = env.engine->CreateObject("Setter").Add<GravitySetter>();
    setter.Set({0.f, -5.f, 0.f});
    EXPECT_EQ(Physics::gravity(), Vector3(0.f, -5.f, 0.f));
    setter.ResetBack();
    EXPECT_EQ(Physics::gravity(), Vector3(0.f, -1.f, 0.f));
    setter.SetAndChache({2.f, 0.f, 0.f});
    Physics::SetGravity(Vector3(0.f));
    setter.ResetBack();
    EXPECT_EQ(Physics::gravity(), Vector3(2.f, 0.f, 0.f));
}

// The launch as the flight state runs it, with d = 0.2 s: at d the launch gravity, the camera's
// curve and the ground's wait; at 2d the fading gravity and the endless shake; the level's
// end stops the fading and settles the camera.
TEST(FlightSequenceTest, TheLaunchDrivesGravityShakeAndGround) {
    FlightEnv env(Climbing());
    auto& changer = env.engine->CreateObject("Gravity").Add<GravityChanger>();
    GameObject& pad = env.engine->CreateObject("Pad");
    auto& mover = pad.Add<GroundMover>();
    mover._moveDownWaitTime = 0.5f;
    mover._moveDownTime = 0.5f;
    env.level->_ground = &mover;
    env.Frames(1);
    Physics::SetGravity(Vector3(0.f));  // as the preparation leaves it

    env.states->TrySetNextState();
    env.Frames(9);  // 0.18 s: still fastening
    EXPECT_EQ(Physics::gravity(), Vector3(0.f));
    env.Frames(3);  // 0.24 s: launched
    EXPECT_EQ(Physics::gravity(), Vector3(0.f, -9.81f, -9.81f));
    EXPECT_FLOAT_EQ(env.Gain(), 2.f);
    EXPECT_FALSE(changer.IsUpdatingEnabled());
    env.Frames(10);  // 0.44 s: the flight's logic runs
    EXPECT_TRUE(changer.IsUpdatingEnabled());
    EXPECT_FLOAT_EQ(env.cameraShake->TargetAmplitude(), 0.6f);
    env.Frames(40);  // 1.24 s: the ground has dropped, the gravity fades with the climb
    EXPECT_FLOAT_EQ(pad.transform().position().y, -50.f);
    const float climbed = env.rocket->Movement()->CoveredDistance();
    ASSERT_GT(climbed, 0.5f);
    ExpectVector(Physics::gravity(), {0.f, -9.81f + 0.02f * climbed, -9.81f});

    env.logic->LevelFail();
    EXPECT_FALSE(changer.IsUpdatingEnabled());
    env.Frames(20);
    EXPECT_FLOAT_EQ(env.Gain(), 0.f);
}
