// Bodies: force modes, drag, freeze flags, kinematic and dynamic switches, moves, sleep, bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace engine::testing {
namespace {

// Compares each component on its own. A tolerance of 0 asks for exact equality.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---------------------------------------------------------------------------------------------
// Force modes, against dv worked out by hand for a sphere of mass 2 and radius 0.5
// (inertia 2/5 m r^2 = 0.2) over one step of 0.02 s.

struct ForceCase {
    ForceMode mode;
    float expectedLinear;   // from a force of 4 along x
    float expectedAngular;  // from a torque of 1 about z
};

// Each row of the table below becomes a test of its own, with a fresh world.
class ForceModes : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityByTheHandComputedAmount) {
    const ForceCase c = GetParam();
    PhysicsWorld w(NoGravity());
    const BodyId body = Sphere(w, {0, 0, 0}, 0.5f, 2.f);
    // Force and torque are only queued here; the velocities are read after the step has applied
    // them.
    w.AddForce(body, {4, 0, 0}, c.mode);
    w.AddTorque(body, {0, 0, 1}, c.mode);
    w.Step(kDt);
    ExpectNear(w.GetLinearVelocity(body), {c.expectedLinear, 0, 0}, 1e-5f);
    ExpectNear(w.GetAngularVelocity(body), {0, 0, c.expectedAngular}, 1e-5f);
    // Integrated with the new velocity over the step.
    EXPECT_NEAR(w.GetPosition(body).x, c.expectedLinear * kDt, 1e-6f);
    // Applied once: the next step adds nothing.
    w.Step(kDt);
    ExpectNear(w.GetLinearVelocity(body), {c.expectedLinear, 0, 0}, 1e-5f);
}

// Force is divided by mass and multiplied by the step: 4 / 2 x 0.02 = 0.04, and for the torque 1 /
// 0.2 x 0.02 = 0.1. Acceleration leaves out the mass (0.08 and 0.02), Impulse leaves out the step
// (2 and 5), and VelocityChange leaves out both (4 and 1).
INSTANTIATE_TEST_SUITE_P(Table, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, 4.f / 2.f * kDt, 1.f / 0.2f * kDt},
                                           ForceCase{ForceMode::Acceleration, 4.f * kDt, 1.f * kDt},
                                           ForceCase{ForceMode::Impulse, 4.f / 2.f, 1.f / 0.2f},
                                           ForceCase{ForceMode::VelocityChange, 4.f, 1.f}));

TEST(Forces, AccumulateWithinAStepAndAddToGravity) {
    PhysicsWorld w;  // gravity -9.81
    const BodyId body = Sphere(w, {0, 10, 0}, 0.5f, 2.f);
    w.AddForce(body, {2, 0, 0}, ForceMode::Force);
    w.AddForce(body, {2, 0, 0}, ForceMode::Force);
    w.AddForce(body, {0, 1, 0}, ForceMode::VelocityChange);
    w.Step(kDt);
    // The two forces sum to 4, so x gains 4 / 2 x 0.02 = 0.04. On y the velocity change and
    // gravity add up to 1 - 0.1962 = 0.8038.
    ExpectNear(w.GetLinearVelocity(body), {4.f / 2.f * kDt, 1.f - 9.81f * kDt, 0}, 1e-5f);
}

TEST(Forces, AtPositionAlsoTurnsTheBody) {
    PhysicsWorld w(NoGravity());
    const BodyId body = Sphere(w, {0, 0, 0}, 0.5f, 2.f);
    // The impulse of 1 acts 0.5 to the side of the centre, so the body gains 1 / 2 = 0.5 of speed
    // along y as well as spin.
    w.AddForceAtPosition(body, {0, 1, 0}, {0.5f, 0, 0}, ForceMode::Impulse);
    w.Step(kDt);
    ExpectNear(w.GetLinearVelocity(body), {0, 0.5f, 0}, 1e-5f);
    ExpectNear(w.GetAngularVelocity(body), {0, 0, 0.5f / 0.2f}, 1e-4f);  // r x J = 0.5 about z
}

TEST(Forces, KinematicBodiesIgnoreThem) {
    PhysicsWorld w(NoGravity());
    const BodyId body = Sphere(w, {0, 0, 0}, 0.5f, 1.f, 0, BodyType::Kinematic);
    // VelocityChange does not depend on mass, so a body that was merely very heavy would still
    // move here.
    w.AddForce(body, {0, 100, 0}, ForceMode::VelocityChange);
    StepN(w, 5);
    ExpectNear(w.GetPosition(body), {0, 0, 0}, 0.f);
}

// ---------------------------------------------------------------------------------------------
// Drag: v is scaled by 1 / (1 + drag dt) every step.

TEST(Drag, ScalesVelocitiesEachStep) {
    // No gravity and no contacts, so drag is the only thing that changes the velocities.
    PhysicsWorld w(NoGravity());
    BodyDef def;
    def.drag = 2.f;
    def.angularDrag = 5.f;
    def.linearVelocity = {10, 0, 0};
    def.angularVelocity = {0, 3, 0};
    const BodyId body = w.CreateBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::Sphere(0.5f);
    w.CreateShape(body, shape);
    for (int n = 1; n <= 50; ++n) {
        w.Step(kDt);
        // One step checks the factor, the later ones that it compounds. The linear factor is 1 /
        // 1.04, so 10 falls to 9.615 after one step and about 6.756 after ten; the angular factor
        // is 1 / 1.1, so 3 falls to 2.727 after one.
        if (n == 1 || n == 10 || n == 50) {
            EXPECT_NEAR(w.GetLinearVelocity(body).x, 10.f / std::pow(1.f + 2.f * kDt, float(n)), 1e-4f) << n;
            EXPECT_NEAR(w.GetAngularVelocity(body).y, 3.f / std::pow(1.f + 5.f * kDt, float(n)), 1e-4f) << n;
        }
    }
}

TEST(Drag, SettlesAFallingBodyNearGOverDrag) {
    PhysicsWorld w;
    // Starts high with no ground in the world, so nothing interrupts the fall.
    const BodyId body = Sphere(w, {0, 1000, 0});
    w.SetDrag(body, 4.f);
    // Each step shrinks the distance to the final speed by 1 / 1.08, so after 400 steps no
    // measurable part is left. The result is about -2.649, not the -2.4525 of plain g / drag,
    // because the step is finite.
    StepN(w, 400);
    // The fixed point of v = v / (1 + k dt) - g dt.
    const float terminal = -9.81f * kDt / (1.f - 1.f / (1.f + 4.f * kDt));
    EXPECT_NEAR(w.GetLinearVelocity(body).y, terminal, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Freeze flags

struct FreezeCase {
    // Flags combine with |, as in the row that freezes one position axis and one rotation axis.
    uint8_t flags;
    Vector3 linearKept;   // 1 where velocity survives
    Vector3 angularKept;
};

class FreezeFlags : public ::testing::TestWithParam<FreezeCase> {};

TEST_P(FreezeFlags, StopMotionOnFrozenAxesOnly) {
    const FreezeCase c = GetParam();
    PhysicsWorld w;
    const BodyId body = Sphere(w, {0, 5, 0});
    w.SetFreeze(body, c.flags);
    // The same push on each axis, so every component that is not frozen should read 1, apart from
    // gravity on y.
    w.AddForce(body, {1, 1, 1}, ForceMode::VelocityChange);
    w.AddTorque(body, {1, 1, 1}, ForceMode::VelocityChange);
    StepN(w, 10);
    const Vector3 v = w.GetLinearVelocity(body), av = w.GetAngularVelocity(body), p = w.GetPosition(body);
    const float t = 10 * kDt;
    EXPECT_NEAR(v.x, c.linearKept.x, 1e-4f);
    // Ten steps are 0.2 s, so a free y ends at 1 - 1.962 = -0.962. When y is frozen the factor 0
    // cancels the gravity term as well.
    EXPECT_NEAR(v.y, c.linearKept.y * (1.f - 9.81f * t), 1e-3f);
    EXPECT_NEAR(v.z, c.linearKept.z, 1e-4f);
    EXPECT_NEAR(av.x, c.angularKept.x, 1e-4f);
    EXPECT_NEAR(av.y, c.angularKept.y, 1e-4f);
    EXPECT_NEAR(av.z, c.angularKept.z, 1e-4f);
    // Exact equality on purpose: a frozen axis must not drift and be corrected, it must not move
    // at all.
    if (c.linearKept.x == 0) { EXPECT_EQ(p.x, 0.f); }
    if (c.linearKept.y == 0) { EXPECT_EQ(p.y, 5.f); }  // gravity too
    if (c.linearKept.z == 0) { EXPECT_EQ(p.z, 0.f); }
}

INSTANTIATE_TEST_SUITE_P(Table, FreezeFlags,
                         ::testing::Values(FreezeCase{Freeze::None, {1, 1, 1}, {1, 1, 1}},
                                           FreezeCase{Freeze::PositionX, {0, 1, 1}, {1, 1, 1}},
                                           FreezeCase{Freeze::PositionY, {1, 0, 1}, {1, 1, 1}},
                                           FreezeCase{Freeze::PositionZ | Freeze::RotationX, {1, 1, 0}, {0, 1, 1}},
                                           FreezeCase{Freeze::Rotation, {1, 1, 1}, {0, 0, 0}},
                                           FreezeCase{Freeze::All, {0, 0, 0}, {0, 0, 0}}));

TEST(FreezeFlags, FreezingStopsMotionAlreadyUnderWay) {
    PhysicsWorld w(NoGravity());
    const BodyId body = Sphere(w, {0, 0, 0});
    w.SetLinearVelocity(body, {3, 4, 0});
    // Set after the velocity, so the freeze has to cancel motion the body already has, while y
    // carries on at 4.
    w.SetFreeze(body, Freeze::PositionX);
    StepN(w, 5);
    EXPECT_EQ(w.GetPosition(body).x, 0.f);
    EXPECT_NEAR(w.GetLinearVelocity(body).y, 4.f, 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// Kinematic <-> dynamic

TEST(BodyType, KinematicToDynamicAndBack) {
    PhysicsWorld w;
    const BodyId body = Sphere(w, {0, 10, 0}, 0.5f, 2.f);
    StepN(w, 10);
    // Ten steps of gravity give about -1.96. Without real speed here, the zero velocity expected
    // after the switch would prove nothing.
    ASSERT_LT(w.GetLinearVelocity(body).y, -1.f);

    w.SetBodyType(body, BodyType::Kinematic);
    const Vector3 held = w.GetPosition(body);
    EXPECT_EQ(w.GetLinearVelocity(body), Vector3(0.f));
    StepN(w, 200);  // long past the time a body would fall asleep
    EXPECT_EQ(w.GetPosition(body), held);
    EXPECT_FALSE(w.IsSleeping(body));
    // The mass reported is still the one given at creation, although the body is now kinematic.
    EXPECT_EQ(w.GetMass(body), 2.f);

    w.SetBodyType(body, BodyType::Dynamic);
    EXPECT_EQ(w.GetPosition(body), held);  // keeps the pose
    EXPECT_EQ(w.GetLinearVelocity(body), Vector3(0.f));  // starts at rest
    // 2 / 2 = 1: the impulse gives the expected speed only if the mass of 2 is in force again.
    w.AddForce(body, {2, 0, 0}, ForceMode::Impulse);
    w.Step(kDt);
    EXPECT_NEAR(w.GetLinearVelocity(body).x, 1.f, 1e-5f);  // the real mass is back
    EXPECT_NEAR(w.GetLinearVelocity(body).y, -9.81f * kDt, 1e-5f);

    // A second switch, this time from a moving dynamic body, which must hold its pose just as
    // before.
    w.SetBodyType(body, BodyType::Kinematic);
    const Vector3 again = w.GetPosition(body);
    StepN(w, 10);
    EXPECT_EQ(w.GetPosition(body), again);
}

TEST(BodyType, KinematicMovePushesWithoutBeingPushed) {
    PhysicsWorld w;
    Ground(w);
    const BodyId pusher = Box(w, {-2, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 1.f, 1, BodyType::Kinematic);
    const BodyId crate = Box(w, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 1.f, 2);
    StepN(w, 10);
    for (int i = 1; i <= 50; ++i) {
        // The target advances 0.05 each step, from -2 to 0.5. The boxes are 1 wide, so they meet
        // when the pusher reaches -1, at step 20, and it then shoves the crate for the other 30.
        w.MovePosition(pusher, {-2.f + 0.05f * float(i), 0.5f, 0});
        w.Step(kDt);
        // Exactly where it was sent, whatever it hits.
        EXPECT_FLOAT_EQ(w.GetPosition(pusher).x, -2.f + 0.05f * float(i));
    }
    EXPECT_GT(w.GetPosition(crate).x, 0.4f);
    // The implied velocity of the last move: 0.05 per step.
    EXPECT_NEAR(w.GetLinearVelocity(pusher).x, 0.05f / kDt, 1e-3f);
    w.Step(kDt);
    EXPECT_NEAR(w.GetLinearVelocity(pusher).x, 0.f, 1e-6f);  // no move, no velocity
}

TEST(BodyType, KinematicJointPartnerGetsNoVelocityFromTheSolver) {
    // A kinematic body must carry zero mass in the solver, or a heavy body hanging from it by a
    // joint drags it along.
    PhysicsWorld w;
    const BodyId anchor = Sphere(w, {0, 5, 0}, 0.1f, 1.f, 1, BodyType::Kinematic);
    // Fifty times the anchor's nominal mass and 1 to the side, so it both pulls and twists on the
    // joint.
    const BodyId load = Sphere(w, {1, 5, 0}, 0.2f, 50.f, 2);
    FixedJointDef def;
    def.body = load;
    def.connectedBody = anchor;
    w.CreateFixedJoint(def);
    StepN(w, 50);
    // The anchor must match exactly, while the load may sag a little, as the joint is solved only
    // approximately.
    EXPECT_EQ(w.GetPosition(anchor), Vector3(0, 5, 0));
    EXPECT_NEAR(w.GetPosition(load).y, 5.f, 0.05f);
}

TEST(Moves, DynamicMoveTeleportsKeepingVelocity) {
    PhysicsWorld w(NoGravity());
    const BodyId body = Sphere(w, {0, 0, 0});
    w.SetLinearVelocity(body, {1, 0, 0});
    w.MovePosition(body, {5, 5, 5});
    w.MoveRotation(body, Quat::Euler(0, 90, 0));
    EXPECT_EQ(w.GetPosition(body), Vector3(0, 0, 0));  // applied in the step
    // The move is applied first and the velocity integrated after it, which gives x = 5 + 1 x 0.02
    // = 5.02. The jump itself adds no speed, unlike a kinematic move, whose velocity comes from
    // the distance covered.
    w.Step(kDt);
    ExpectNear(w.GetPosition(body), {5 + kDt, 5, 5}, 1e-5f);
    EXPECT_NEAR(Quat::Angle(w.GetRotation(body), Quat::Euler(0, 90, 0)), 0.f, 0.05f);
    EXPECT_NEAR(w.GetLinearVelocity(body).x, 1.f, 1e-6f);
}

TEST(Moves, SetPoseTeleportsAtOnceKeepingVelocity) {
    PhysicsWorld w(NoGravity());
    const BodyId body = Sphere(w, {0, 0, 0});
    w.SetLinearVelocity(body, {0, 2, 0});
    w.SetPose(body, {3, 0, 0}, Quat::Identity());
    // Readable before any step, unlike MovePosition on a dynamic body, which waits for the next
    // one.
    EXPECT_EQ(w.GetPosition(body), Vector3(3, 0, 0));
    w.Step(kDt);
    ExpectNear(w.GetPosition(body), {3, 2 * kDt, 0}, 1e-6f);
}

TEST(Moves, KinematicTeleportImpliesNoVelocity) {
    PhysicsWorld w(NoGravity());
    const BodyId body = Sphere(w, {0, 0, 0}, 0.5f, 1.f, 0, BodyType::Kinematic);
    // Taken as a move, 10 in one step would imply a speed of 500, and whatever the body touched
    // would be struck at that speed.
    w.SetPose(body, {10, 0, 0}, Quat::Identity());
    w.Step(kDt);
    EXPECT_EQ(w.GetLinearVelocity(body), Vector3(0.f));
}

TEST(CenterOfMass, FollowsTheShapesAndKeepsTheBodyPose) {
    PhysicsWorld w(NoGravity());
    BodyDef def;
    def.position = {1, 2, 3};
    def.mass = 2.f;
    const BodyId body = w.CreateBody(def);
    ShapeDef a;
    a.geometry = ShapeGeometry::Box({0.5f, 0.5f, 0.5f});
    a.center = {-1, 0, 0};
    ShapeDef b = a;
    b.center = {1, 0, 0};
    w.CreateShape(body, a);
    EXPECT_EQ(w.GetPosition(body), Vector3(1, 2, 3));
    // With only the shape at -1 on x, the centre lies at 1 - 1 = 0 in the world, while the body's
    // own position stays at 1.
    ExpectNear(w.GetWorldCenterOfMass(body), {0, 2, 3}, 1e-6f);
    // The matching box on the other side balances the first and brings the centre of mass back to
    // the body's origin.
    w.CreateShape(body, b);
    ExpectNear(w.GetPosition(body), {1, 2, 3}, 1e-6f);
    ExpectNear(w.GetWorldCenterOfMass(body), {1, 2, 3}, 1e-5f);
    // A push through the centre of mass moves the body without turning it.
    w.AddForce(body, {0, 4, 0}, ForceMode::Impulse);
    w.Step(kDt);
    ExpectNear(w.GetLinearVelocity(body), {0, 2, 0}, 1e-5f);
    ExpectNear(w.GetAngularVelocity(body), {0, 0, 0}, 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Sleep: falls asleep at rest, and whatever touches a body wakes it for good.

BodyId SleepingCrate(PhysicsWorld& w) {
    Ground(w);
    const BodyId crate = Box(w, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 1.f, 5);
    for (int i = 0; i < 400 && !w.IsSleeping(crate); ++i) w.Step(kDt);
    return crate;
}

TEST(Sleep, RestingBodyFallsAsleepAndAForceWakesIt) {
    PhysicsWorld w;
    const BodyId crate = SleepingCrate(w);
    ASSERT_TRUE(w.IsSleeping(crate));
    // A single push has to do two things: wake the crate and still be applied in the step that
    // follows.
    w.AddForce(crate, {0, 0, 3}, ForceMode::VelocityChange);
    w.Step(kDt);
    EXPECT_FALSE(w.IsSleeping(crate));
    EXPECT_GT(w.GetPosition(crate).z, 0.f);
}

TEST(Gravity, ChangingItWakesSleepersAndSparesBodiesWithoutGravity) {
    PhysicsWorld w;
    const BodyId crate = SleepingCrate(w);
    ASSERT_TRUE(w.IsSleeping(crate));
    // Hangs in the air with its own gravity off, so any change of position would mean the world's
    // gravity had reached it.
    const BodyId floater = Sphere(w, {5, 3, 0});
    w.SetUseGravity(floater, false);
    w.SetGravity({0, -9.81f, -9.81f});  // the launch's gravity pulls backwards too
    EXPECT_EQ(w.Gravity(), Vector3(0, -9.81f, -9.81f));
    StepN(w, 25);
    // The net pull is 9.81 - 5.886 = 3.924. Over 25 steps that gives 3.924 x 0.02 x 0.02 x 325 =
    // 0.51, only just past the bound, so fewer steps or more friction would fail the test.
    EXPECT_LT(w.GetPosition(crate).z, -0.5f);  // slides: 9.81 sideways beats friction 0.6 x 9.81
    EXPECT_EQ(w.GetPosition(floater), Vector3(5, 3, 0));
    w.SetUseGravity(floater, true);
    StepN(w, 5);
    // Five steps of the new gravity give about -0.98 on z once it applies to this body again.
    EXPECT_LT(w.GetLinearVelocity(floater).z, -0.5f);
}

TEST(Sleep, NewJointWakesItsBodies) {
    PhysicsWorld w;
    const BodyId crate = SleepingCrate(w);
    ASSERT_TRUE(w.IsSleeping(crate));
    SpringJointDef def;
    def.body = crate;
    // Keeps the anchor set on the next line instead of having one worked out from the current
    // pose. No connected body is set, so the spring pulls the crate up towards a fixed point.
    def.autoConfigureConnectedAnchor = false;
    def.connectedAnchor = {0, 3, 0};
    def.settings.spring = 100.f;
    def.settings.damper = 5.f;
    w.CreateSpringJoint(def);
    StepN(w, 50);
    // A crate left asleep would stay at 0.5. The spring of 100 needs only about 0.1 of stretch to
    // carry a weight of 9.81, so an awake one rises well past 1.
    EXPECT_GT(w.GetPosition(crate).y, 1.f);
}

TEST(Sleep, MovingAKinematicWakesWhatHangsFromIt) {
    PhysicsWorld w;
    const BodyId hook = Sphere(w, {0, 3, 0}, 0.1f, 1.f, 1, BodyType::Kinematic);
    const BodyId load = Sphere(w, {0, 2, 0}, 0.1f, 1.f, 2);
    SpringJointDef def;
    def.body = load;
    def.connectedBody = hook;
    def.settings.spring = 1000.f;
    def.settings.damper = 10.f;
    // The load starts exactly this far below the hook, so it settles almost at once with the
    // spring just taut.
    def.settings.maxDistance = 1.f;
    def.autoConfigureConnectedAnchor = false;
    w.CreateSpringJoint(def);
    // Gives up after 600 steps, which the assertion below turns into a clear failure.
    for (int i = 0; i < 600 && !w.IsSleeping(load); ++i) w.Step(kDt);
    ASSERT_TRUE(w.IsSleeping(load));
    for (int i = 1; i <= 50; ++i) {
        // The hook travels 2 along x. Nothing touches the load, so only the spring can pass the
        // movement on and wake it.
        w.MovePosition(hook, {0.04f * float(i), 3, 0});
        w.Step(kDt);
    }
    EXPECT_GT(w.GetPosition(load).x, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Bad input: rejected with an error naming the body, nothing spreads, the world goes on.

TEST(BadInput, NonFiniteValuesAreRejectedAndTheWorldKeepsGoing) {
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the table capture nothing; the
        // world, the body and the bad value are passed in.
        void (*apply)(PhysicsWorld&, BodyId, float);
    };
    const Case cases[] = {
        {"pose", [](PhysicsWorld& w, BodyId b, float x) { w.SetPose(b, {x, 0, 0}, Quat::Identity()); }},
        {"rotation", [](PhysicsWorld& w, BodyId b, float x) { w.SetPose(b, {0, 0, 0}, Quaternion(x, 0, 0, 0)); }},
        {"velocity", [](PhysicsWorld& w, BodyId b, float x) { w.SetLinearVelocity(b, {0, x, 0}); }},
        {"angular velocity", [](PhysicsWorld& w, BodyId b, float x) { w.SetAngularVelocity(b, {0, x, 0}); }},
        {"force", [](PhysicsWorld& w, BodyId b, float x) { w.AddForce(b, {x, 0, 0}); }},
        {"torque", [](PhysicsWorld& w, BodyId b, float x) { w.AddTorque(b, {0, 0, x}, ForceMode::Impulse); }},
        {"move", [](PhysicsWorld& w, BodyId b, float x) { w.MovePosition(b, {0, x, 0}); }},
        {"move rotation", [](PhysicsWorld& w, BodyId b, float x) { w.MoveRotation(b, Quaternion(1, x, 0, 0)); }},
        {"force point", [](PhysicsWorld& w, BodyId b, float x) { w.AddForceAtPosition(b, {1, 0, 0}, {x, 0, 0}); }},
    };
    for (const Case& c : cases) {
        // A fresh world for each value and case, so damage from one cannot hide or cause a failure
        // in another.
        for (float bad : {nan, inf, -inf}) {
            PhysicsWorld w;
            Ground(w);
            BodyDef def;
            def.position = {0, 0.5f, 0};
            def.name = "Crate7";
            // Built by hand because the error is searched for by name.
            const BodyId crate = w.CreateBody(def);
            ShapeDef shape;
            shape.geometry = ShapeGeometry::Box({0.5f, 0.5f, 0.5f});
            w.CreateShape(crate, shape);
            const BodyId other = Sphere(w, {2, 3, 0});
            // Starts after the setup, so it holds only what the bad call and later steps log.
            LogCapture log;
            c.apply(w, crate, bad);
            // Looked for before any step has run: the call itself must refuse the value, not leave
            // it for the simulation to find.
            EXPECT_TRUE(log.Contains(LogLevel::Error, "Crate7")) << c.what;
            StepN(w, 30);
            EXPECT_TRUE(Vec::IsFinite(w.GetPosition(crate))) << c.what;
            EXPECT_TRUE(Vec::IsFinite(w.GetLinearVelocity(crate))) << c.what;
            EXPECT_TRUE(Vec::IsFinite(w.GetPosition(other))) << c.what;
            EXPECT_NEAR(w.GetPosition(crate).y, 0.5f, 0.02f) << c.what;  // still resting where it was
            // In 0.6 s the sphere falls about 1.8 from height 3, so a stalled world would be
            // noticed.
            EXPECT_LT(w.GetPosition(other).y, 3.f) << c.what;            // and the world still moves
        }
    }
}

TEST(BadInput, ABodyThatBlowsUpInsideTheStepIsPutBackAlone) {
    // Whatever the cause (here, invalid numbers written straight into Bullet), one body's NaN must
    // not reach its neighbours through their contacts and joints.
    PhysicsWorld w;
    Ground(w);
    BodyDef def;
    def.position = {0, 0.5f, 0};
    def.name = "Poisoned";
    const BodyId bad = w.CreateBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::Box({0.5f, 0.5f, 0.5f});
    w.CreateShape(bad, shape);
    // One neighbour touches the bad body and the other hangs on a spring, covering both ways an
    // invalid number could spread.
    const BodyId onTop = Box(w, {0, 1.5f, 0}, {0.5f, 0.5f, 0.5f}, 1.f, 2);
    const BodyId hanging = Box(w, {1.5f, 0.5f, 0}, {0.2f, 0.2f, 0.2f}, 1.f, 3);
    SpringJointDef joint;
    joint.body = hanging;
    joint.connectedBody = bad;
    joint.settings.spring = 500.f;
    w.CreateSpringJoint(joint);
    // Lets contacts and spring forces build up first, so real links exist when the bad value
    // arrives.
    StepN(w, 20);
    const Vector3 before = w.GetPosition(bad);
    // Goes round the public setters, which reject such values. A handle's index is one more than
    // its slot in bodies, hence the -1.
    w.Impl().bodies[bad.index - 1].rb->setLinearVelocity(btVector3(NAN, 0, 0));
    LogCapture log;
    w.Step(kDt);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Poisoned"));
    // The body returns exactly to its pose from before the failed step and is left at rest.
    EXPECT_EQ(w.GetPosition(bad), before);
    EXPECT_EQ(w.GetLinearVelocity(bad), Vector3(0.f));
    // More steps, since invalid numbers kept in a contact or joint could surface only later.
    StepN(w, 20);
    for (const BodyId b : {bad, onTop, hanging}) {
        EXPECT_TRUE(Vec::IsFinite(w.GetPosition(b)));
        EXPECT_TRUE(Vec::IsFinite(w.GetLinearVelocity(b)));
    }
}

TEST(BadInput, MassMustBePositive) {
    PhysicsWorld w;
    LogCapture log;
    BodyDef def;
    def.mass = 0.f;
    def.name = "Ghost";
    const BodyId body = w.CreateBody(def);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Ghost"));
    // A refused mass at creation falls back to 1, and the body is still made and usable.
    EXPECT_EQ(w.GetMass(body), 1.f);
    log.Clear();
    for (float bad : {0.f, -2.f, std::nanf(""), INFINITY}) {
        w.SetMass(body, bad);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Ghost")) << bad;
        EXPECT_EQ(w.GetMass(body), 1.f);
        // Cleared after each value, so every bad mass has to raise an error of its own.
        log.Clear();
    }
    // A valid value after the refused ones shows that the setter still works and stays quiet.
    w.SetMass(body, 3.f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(w.GetMass(body), 3.f);
}

TEST(BadInput, StaleHandlesAreDetected) {
    PhysicsWorld w;
    const BodyId first = Sphere(w, {0, 0, 0});
    w.DestroyBody(first);
    const BodyId second = Sphere(w, {5, 0, 0});
    // Index alone therefore cannot tell the two bodies apart; IsValid has to check more than the
    // slot.
    EXPECT_EQ(first.index, second.index);  // the slot is reused...
    EXPECT_FALSE(w.IsValid(first));         // ...but the old handle is not
    LogCapture log;
    w.SetLinearVelocity(first, {1, 0, 0});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "destroyed body"));
    w.Step(kDt);
    // The new owner of the slot has only one step of gravity, -0.1962, and none of the x velocity
    // sent to the old handle.
    ExpectNear(w.GetLinearVelocity(second), {0, -9.81f * kDt, 0}, 1e-6f);
}

TEST(BadInput, InvalidTimeStepSimulatesNothing) {
    PhysicsWorld w;
    const BodyId body = Sphere(w, {0, 5, 0});
    LogCapture log;
    w.Step(0.f);
    w.Step(-0.02f);
    w.Step(std::nanf(""));
    // One error for each call: zero, negative and NaN are refused separately.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(w.GetPosition(body), Vector3(0, 5, 0));
}

// A swept body's speculative contacts outlive the step they were made in; destroying what it
// was heading for and then the swept body itself must not read the first one's freed memory
// (the sanitizer run catches it).
TEST(Destroy, SweptBodyAfterWhatItWasHeadingForIsGone) {
    PhysicsWorld w(NoGravity());
    // Its near face is at 0.55 and the bullet's front at 0.05, so the gap of 0.5 lies within the
    // 0.6 covered in one step.
    const BodyId wall = Box(w, {0.f, 0.f, 0.6f}, {1.f, 1.f, 0.05f}, 1.f, 1);
    const BodyId bullet = Sphere(w, {0.f, 0.f, 0.f}, 0.05f, 0.1f, 2);
    w.SetContinuous(bullet, true);
    w.SetLinearVelocity(bullet, {0.f, 0.f, 30.f});  // 0.6 a step: the sweep sees the wall ahead
    w.Step(kDt);
    // The order matters: the wall goes first, while the bullet may still hold contacts that refer
    // to it.
    w.DestroyBody(wall);
    w.DestroyBody(bullet);
    // Steps the emptied world once more, so anything left over from either body would be used
    // here.
    w.Step(kDt);
    EXPECT_EQ(w.BodyCount(), 0);
}

}  // namespace
}  // namespace engine::testing
