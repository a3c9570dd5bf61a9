// Joints: the spring's dead zone and its implicit spring-damper against hand-computed values, fixed
// and character joints holding their limits, and joint bookkeeping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace engine::testing {
namespace {

constexpr float kG = 9.81f;

// A body without shapes (so nothing collides) hanging from a fixed world point.
BodyId Bob(PhysicsWorld& w, const Vector3& at, float mass, bool gravity = true) {
    BodyDef def;
    def.position = at;
    def.mass = mass;
    def.useGravity = gravity;
    def.angularDrag = 0.f;
    def.allowSleep = false;
    return w.CreateBody(def);
}

JointId HangFrom(PhysicsWorld& w, BodyId body, const Vector3& hook, const SpringSettings& settings) {
    SpringJointDef def;
    def.body = body;
    def.autoConfigureConnectedAnchor = false;
    def.connectedAnchor = hook;
    def.settings = settings;
    return w.CreateSpringJoint(def);
}

SpringSettings Spring(float spring, float damper, float minDistance, float maxDistance, float tolerance) {
    return {spring, damper, minDistance, maxDistance, tolerance};
}

// ---------------------------------------------------------------------------------------------
// Spring: steady stretch under a hanging weight is exactly m g / k beyond the dead zone.

struct StretchCase {
    float mass, spring, damper, maxDistance, tolerance;
};

class SpringStretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(SpringStretch, SettlesAtTheStaticStretch) {
    const StretchCase c = GetParam();
    PhysicsWorld w;
    const Vector3 hook{0, 5, 0};
    const BodyId bob = Bob(w, hook - Vector3(0, c.maxDistance, 0), c.mass);
    const JointId joint = HangFrom(w, bob, hook, Spring(c.spring, c.damper, 0.f, c.maxDistance, c.tolerance));
    StepN(w, 500);
    const float expected = c.maxDistance + c.tolerance + c.mass * kG / c.spring;
    EXPECT_NEAR(w.GetSpringDistance(joint), expected, 2e-5f);
    EXPECT_NEAR(w.GetPosition(bob).y, hook.y - expected, 2e-5f);
    EXPECT_NEAR(w.GetLinearVelocity(bob).y, 0.f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, SpringStretch,
                         ::testing::Values(StretchCase{0.5f, 1000.f, 10.f, 0.1f, 0.025f},  // the belt's values
                                           StretchCase{0.1f, 1000.f, 0.1f, 0.1f, 0.025f},
                                           StretchCase{0.05f, 1000.f, 0.1f, 0.f, 0.025f},
                                           StretchCase{1.f, 200.f, 28.f, 0.5f, 0.f},
                                           StretchCase{2.f, 50.f, 20.f, 1.f, 0.1f}));

TEST(Spring, NoForceInsideTheDeadZone) {
    // Min 0.2, max 0.5, tolerance 0.025: free between 0.175 and 0.525.
    PhysicsWorld w(NoGravity());
    const BodyId bob = Bob(w, {0.3f, 0, 0}, 1.f, false);
    const JointId joint = HangFrom(w, bob, {0, 0, 0}, Spring(1000.f, 1.f, 0.2f, 0.5f, 0.025f));
    w.SetLinearVelocity(bob, {0.5f, 0, 0});
    for (int i = 0; i < 22; ++i) {  // to 0.52
        w.Step(kDt);
        ASSERT_EQ(w.GetLinearVelocity(bob).x, 0.5f) << i;
    }
    StepN(w, 10);
    EXPECT_LT(w.GetLinearVelocity(bob).x, 0.f);  // pulled back once past 0.525
    EXPECT_LT(w.GetSpringDistance(joint), 0.53f);

    // The compressed side pushes out the same way.
    w.SetPose(bob, {0.3f, 0, 0}, Quat::Identity());
    w.SetLinearVelocity(bob, {-0.5f, 0, 0});
    for (int i = 0; i < 12; ++i) {  // to 0.18
        w.Step(kDt);
        ASSERT_EQ(w.GetLinearVelocity(bob).x, -0.5f) << i;
    }
    StepN(w, 10);
    EXPECT_GT(w.GetLinearVelocity(bob).x, 0.f);
    EXPECT_GT(w.GetSpringDistance(joint), 0.17f);
}

TEST(Spring, CriticallyDampedReturnFollowsTheImplicitSpringDamperAndNeverOvershoots) {
    // Rest length 1 (min = max, no tolerance), k = 100, m = 1, c = 2 sqrt(k m) = 20, released
    // from 1.2. Each step is the backward Euler step of m x'' = -k x - c x':
    //     v' = (m v - h k x) / (m + h c + h^2 k),   x' = x + h v'.
    const float k = 100.f, m = 1.f, c = 20.f, h = kDt;
    PhysicsWorld w(NoGravity());
    const BodyId bob = Bob(w, {1.2f, 0, 0}, m, false);
    HangFrom(w, bob, {0, 0, 0}, Spring(k, c, 1.f, 1.f, 0.f));
    double x = 0.2, v = 0.0;
    for (int i = 0; i < 150; ++i) {
        w.Step(h);
        v = (m * v - h * k * x) / (m + h * c + h * h * k);
        x += h * v;
        ASSERT_NEAR(w.GetPosition(bob).x - 1.f, float(x), 2e-5f) << "step " << i;
        ASSERT_NEAR(w.GetLinearVelocity(bob).x, float(v), 2e-4f) << "step " << i;
        ASSERT_GT(w.GetPosition(bob).x, 1.f - 1e-5f) << "overshot at step " << i;
    }
    // The continuous critically damped solution, (1 + w t) e^(-w t), is close for w h = 0.2.
    const float t = 0.5f, omega = 10.f;
    double xs = 0.2, vs = 0.0;
    for (int i = 0; i < 25; ++i) {
        vs = (m * vs - h * k * xs) / (m + h * c + h * h * k);
        xs += h * vs;
    }
    EXPECT_NEAR(xs, 0.2 * (1 + omega * t) * std::exp(-omega * t), 0.02);
}

TEST(Spring, StiffSpringOnASmallMassStaysStableAtFiftyHertz) {
    // The game's belt spring on a light body: explicit integration would blow up (w h = 2.8).
    PhysicsWorld w;
    const BodyId bob = Bob(w, {1, 5, 0}, 0.05f);  // released sideways, far outside the zone
    const JointId joint = HangFrom(w, bob, {0, 5, 0}, Spring(1000.f, 0.1f, 0.f, 0.1f, 0.025f));
    float longest = 0.f;
    for (int i = 0; i < 1000; ++i) {
        w.Step(kDt);
        longest = std::max(longest, w.GetSpringDistance(joint));
        ASSERT_TRUE(Vec::IsFinite(w.GetPosition(bob)));
    }
    EXPECT_LT(longest, 1.01f);
    EXPECT_NEAR(w.GetSpringDistance(joint), 0.125f + 0.05f * kG / 1000.f, 0.01f);
}

TEST(Spring, BetweenTwoBodiesConservesMomentum) {
    PhysicsWorld w(NoGravity());
    const BodyId a = Bob(w, {-1, 0, 0}, 1.f, false);
    const BodyId b = Bob(w, {1, 0, 0}, 3.f, false);
    SpringJointDef def;
    def.body = a;
    def.connectedBody = b;
    def.autoConfigureConnectedAnchor = false;
    def.settings = Spring(500.f, 20.f, 1.f, 1.f, 0.f);
    const JointId joint = w.CreateSpringJoint(def);
    for (int i = 0; i < 100; ++i) {
        w.Step(kDt);
        const Vector3 p = w.GetLinearVelocity(a) * 1.f + w.GetLinearVelocity(b) * 3.f;
        ASSERT_NEAR(glm::length(p), 0.f, 1e-4f);
    }
    EXPECT_NEAR(w.GetSpringDistance(joint), 1.f, 0.05f);
}

TEST(Spring, AnchorsAreInTheBodysOwnFrame) {
    // The box hangs below the body origin (its centre is offset), and the anchor is the body
    // origin, not the centre of mass: the body origin stays at the hook.
    PhysicsWorld w;
    BodyDef def;
    def.position = {0, 5, 0};
    def.allowSleep = false;
    const BodyId body = w.CreateBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::Box({0.1f, 0.1f, 0.1f});
    shape.center = {0, -1, 0};
    w.CreateShape(body, shape);
    const JointId joint = HangFrom(w, body, {0, 5, 0}, Spring(10000.f, 200.f, 0.f, 0.f, 0.f));
    StepN(w, 200);
    EXPECT_NEAR(w.GetPosition(body).y, 5.f - kG / 10000.f, 1e-4f);
    EXPECT_NEAR(w.GetWorldCenterOfMass(body).y, 4.f - kG / 10000.f, 1e-3f);
    EXPECT_NEAR(w.GetSpringDistance(joint), kG / 10000.f, 1e-4f);
}

TEST(Spring, AutoConfiguredAnchorStartsAtZeroDistance) {
    PhysicsWorld w(NoGravity());
    const BodyId a = Bob(w, {0, 0, 0}, 1.f, false);
    const BodyId b = Bob(w, {2, 1, 0}, 1.f, false);
    SpringJointDef def;
    def.body = a;
    def.connectedBody = b;
    def.anchor = {0.5f, 0, 0};
    const JointId joint = w.CreateSpringJoint(def);
    EXPECT_EQ(w.GetJointConnectedAnchor(joint), Vector3(-1.5f, -1, 0));
    EXPECT_NEAR(w.GetSpringDistance(joint), 0.f, 1e-6f);
    w.SetJointAnchors(joint, {0, 0, 0}, {0, 0, 0});
    EXPECT_NEAR(w.GetSpringDistance(joint), std::sqrt(5.f), 1e-5f);
}

TEST(Spring, FollowsAKinematicBody) {
    // A dragged bone: pulled along by a spring to a kinematic mover, with drag so it does not
    // orbit the mover (a spring pulls only along its own line).
    PhysicsWorld w;
    const BodyId mover = Sphere(w, {0, 2, 0}, 0.05f, 1.f, 1, BodyType::Kinematic);
    const BodyId bone = Sphere(w, {0, 1.9f, 0}, 0.1f, 0.3f, 2);
    w.SetDrag(bone, 10.f);
    SpringJointDef def;
    def.body = mover;
    def.connectedBody = bone;
    def.settings = Spring(1000.f, 5.f, 0.f, 0.f, 0.f);
    def.autoConfigureConnectedAnchor = false;
    w.CreateSpringJoint(def);
    for (int i = 1; i <= 100; ++i) {
        w.MovePosition(mover, {0.02f * float(i), 2, 0});
        w.Step(kDt);
    }
    StepN(w, 100);
    EXPECT_NEAR(w.GetPosition(bone).x, 2.f, 0.02f);
    EXPECT_NEAR(w.GetPosition(bone).y, 2.f - 0.3f * kG / 1000.f, 0.02f);
    EXPECT_EQ(w.GetPosition(mover), Vector3(2, 2, 0));
}

// ---------------------------------------------------------------------------------------------
// Fixed joint

TEST(FixedJoint, HoldsTheRelativePoseThroughATumble) {
    PhysicsWorld w;
    Ground(w);
    const BodyId a = Box(w, {0, 2, 0}, {0.2f, 0.2f, 0.2f}, 1.f, 1);
    const BodyId b = Box(w, {0.5f, 2.3f, 0}, {0.1f, 0.3f, 0.1f}, 0.3f, 2);
    FixedJointDef def;
    def.body = b;
    def.connectedBody = a;
    w.CreateFixedJoint(def);
    w.SetAngularVelocity(a, {3, 5, 1});
    const Quaternion relative0 = glm::inverse(w.GetRotation(a)) * w.GetRotation(b);
    const Vector3 offset0 = glm::inverse(w.GetRotation(a)) * (w.GetPosition(b) - w.GetPosition(a));
    for (int i = 0; i < 200; ++i) {
        w.Step(kDt);
        const Quaternion ra = w.GetRotation(a);
        const Vector3 offset = glm::inverse(ra) * (w.GetPosition(b) - w.GetPosition(a));
        ASSERT_LT(glm::length(offset - offset0), 0.02f) << i;
        ASSERT_LT(Quat::Angle(glm::inverse(ra) * w.GetRotation(b), relative0), 1.f) << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Character joint: each limit stops a body pushed against it.

struct LimitCase {
    const char* name;
    Vector3 axis;      // world axis the body is pushed about
    int angleIndex;    // 0 twist, 1 swing 1, 2 swing 2
    float limit;       // degrees, signed
};

class CharacterLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CharacterLimit, HoldsAgainstAConstantPush) {
    const LimitCase c = GetParam();
    PhysicsWorld w(NoGravity());
    BodyDef def;
    def.angularDrag = 0.f;
    def.allowSleep = false;
    const BodyId body = w.CreateBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::Box({0.3f, 0.2f, 0.1f});
    w.CreateShape(body, shape);
    CharacterJointDef joint;
    joint.body = body;
    joint.axis = {1, 0, 0};
    joint.swingAxis = {0, 1, 0};
    joint.limits.lowTwist.limit = -30.f;
    joint.limits.highTwist.limit = 60.f;
    joint.limits.swing1.limit = 40.f;
    joint.limits.swing2.limit = 20.f;
    const JointId id = w.CreateCharacterJoint(joint);
    float furthest = 0.f;
    for (int i = 0; i < 150; ++i) {
        w.AddTorque(body, c.axis * 10.f, ForceMode::Acceleration);
        w.Step(kDt);
        const Vector3 angles = w.GetCharacterAngles(id);
        const float a = angles[c.angleIndex];
        if (std::fabs(a) > std::fabs(furthest)) furthest = a;
        // The other two angles stay put, and the body stays on its anchor.
        for (int k = 0; k < 3; ++k) {
            if (k != c.angleIndex) { ASSERT_NEAR(angles[k], 0.f, 1.f) << c.name << " step " << i; }
        }
        ASSERT_LT(glm::length(w.GetPosition(body)), 1e-3f) << c.name;
    }
    // Measured independently from the body's rotation about the pushed axis.
    const Quaternion q = w.GetRotation(body);
    const float about = 2.f * std::atan2(glm::dot(Vector3(q.x, q.y, q.z), c.axis), q.w) * 180.f / 3.14159265f;
    EXPECT_NEAR(about, std::fabs(c.limit), 2.f) << c.name;
    EXPECT_NEAR(w.GetCharacterAngles(id)[c.angleIndex], c.limit, 2.f) << c.name;
    EXPECT_LT(std::fabs(furthest), std::fabs(c.limit) + 3.f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, CharacterLimit,
                         ::testing::Values(LimitCase{"high twist", {1, 0, 0}, 0, 60.f},
                                           LimitCase{"low twist", {-1, 0, 0}, 0, -30.f},
                                           LimitCase{"swing 1 +", {0, 1, 0}, 1, 40.f},
                                           LimitCase{"swing 1 -", {0, -1, 0}, 1, -40.f},
                                           LimitCase{"swing 2 +", {0, 0, 1}, 2, 20.f},
                                           LimitCase{"swing 2 -", {0, 0, -1}, 2, -20.f}));

TEST(CharacterJoint, LimitsMeasureTheBodyAgainstItsConnectedBody) {
    // Both bodies turned together: no angle. The body alone turned about the twist axis: twist.
    PhysicsWorld w(NoGravity());
    const BodyId parent = Box(w, {0, 1, 0}, {0.2f, 0.2f, 0.2f}, 1.f, 1);
    const BodyId child = Box(w, {0, 0.5f, 0}, {0.1f, 0.2f, 0.1f}, 0.5f, 2);
    CharacterJointDef def;
    def.body = child;
    def.connectedBody = parent;
    def.anchor = {0, 0.25f, 0};
    const JointId joint = w.CreateCharacterJoint(def);
    const Quaternion turn = Quat::AngleAxis(50.f, {0, 1, 0});
    w.SetPose(parent, turn * Vector3(0, 1, 0), turn);
    w.SetPose(child, turn * Vector3(0, 0.5f, 0), turn);
    EXPECT_NEAR(glm::length(w.GetCharacterAngles(joint)), 0.f, 1e-3f);
    const Quaternion twist = Quat::AngleAxis(25.f, turn * Vector3(1, 0, 0));
    w.SetPose(child, turn * Vector3(0, 0.5f, 0), twist * turn);
    EXPECT_NEAR(w.GetCharacterAngles(joint).x, 25.f, 1e-2f);
}

// The hold keeps the pose the joint had when its limits were set against a push below its
// torque, gives under a larger one, and leads the body back once the push has passed.
TEST(CharacterJoint, HoldTorqueKeepsThePoseItWasGivenAndReturnsToIt) {
    PhysicsWorld w(NoGravity());
    BodyDef def;
    def.angularDrag = 0.f;
    def.allowSleep = false;
    const BodyId body = w.CreateBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::Box({0.3f, 0.2f, 0.1f});
    w.CreateShape(body, shape);
    CharacterJointDef joint;
    joint.body = body;
    joint.limits.lowTwist.limit = -60.f;
    joint.limits.highTwist.limit = 60.f;
    joint.limits.swing1.limit = 60.f;
    joint.limits.swing2.limit = 60.f;
    const JointId id = w.CreateCharacterJoint(joint);
    // Turned 10 degrees before the hold is set: that is the pose it keeps.
    w.SetPose(body, Vector3(0.f), Quat::AngleAxis(10.f, {0, 0, 1}));
    CharacterLimits limits = w.GetCharacterLimits(id);
    limits.holdTorque = 2.f;
    w.SetCharacterLimits(id, limits);
    const float held = w.GetCharacterAngles(id).z;
    struct Push {
        float torque;  // N m about z
        float most;    // the farthest the angle may stray, degrees
        float least;   // and the least it must
    };
    for (const Push push : {Push{1.5f, 1.f, 0.f}, Push{4.f, 60.f, 10.f}}) {
        float strayed = 0.f;
        for (int i = 0; i < 100; ++i) {
            w.AddTorque(body, {0.f, 0.f, push.torque}, ForceMode::Force);
            w.Step(kDt);
            strayed = std::max(strayed, std::fabs(w.GetCharacterAngles(id).z - held));
        }
        EXPECT_LE(strayed, push.most) << push.torque << " N m";
        EXPECT_GE(strayed, push.least) << push.torque << " N m";
        for (int i = 0; i < 200; ++i) w.Step(kDt);
        EXPECT_NEAR(w.GetCharacterAngles(id).z, held, 1.f) << "after " << push.torque << " N m";
    }
}

TEST(CharacterJoint, BouncinessThrowsTheBodyBackOffTheLimit) {
    for (float bounce : {0.f, 1.f}) {
        PhysicsWorld w(NoGravity());
        BodyDef def;
        def.angularDrag = 0.f;
        def.allowSleep = false;
        const BodyId body = w.CreateBody(def);
        ShapeDef shape;
        shape.geometry = ShapeGeometry::Box({0.3f, 0.2f, 0.1f});
        w.CreateShape(body, shape);
        CharacterJointDef joint;
        joint.body = body;
        joint.limits.highTwist = {30.f, bounce, 0.f};
        w.CreateCharacterJoint(joint);
        w.SetAngularVelocity(body, {4, 0, 0});
        float slowest = 4.f;  // 30 degrees away: reached in the seventh step
        for (int i = 0; i < 12; ++i) {
            w.Step(kDt);
            slowest = std::min(slowest, w.GetAngularVelocity(body).x);
        }
        if (bounce > 0.f) { EXPECT_LT(slowest, -3.f); }
        else { EXPECT_NEAR(slowest, 0.f, 0.3f); }
    }
}

// ---------------------------------------------------------------------------------------------
// Bookkeeping

TEST(Joints, JoiningABodyToItselfIsRefused) {
    PhysicsWorld w;
    BodyDef def;
    def.name = "Loner";
    const BodyId body = w.CreateBody(def);
    LogCapture log;
    SpringJointDef spring;
    spring.body = body;
    spring.connectedBody = body;
    EXPECT_FALSE(w.CreateSpringJoint(spring));
    CharacterJointDef character;
    character.body = body;
    character.connectedBody = body;
    EXPECT_FALSE(w.CreateCharacterJoint(character));
    FixedJointDef fixed;
    fixed.body = body;
    fixed.connectedBody = body;
    EXPECT_FALSE(w.CreateFixedJoint(fixed));
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Loner"));
}

TEST(Joints, DestroyingEitherBodyRemovesTheJoint) {
    for (bool destroyConnected : {false, true}) {
        PhysicsWorld w;
        const BodyId a = Bob(w, {0, 5, 0}, 1.f);
        const BodyId b = Bob(w, {0, 4, 0}, 1.f);
        SpringJointDef def;
        def.body = a;
        def.connectedBody = b;
        const JointId joint = w.CreateSpringJoint(def);
        SpringJointDef hold;  // keeps a hanging so the joint would matter
        hold.body = a;
        hold.autoConfigureConnectedAnchor = true;
        hold.settings = Spring(1000.f, 50.f, 0.f, 0.f, 0.f);
        const JointId holdJoint = w.CreateSpringJoint(hold);
        StepN(w, 10);
        const BodyId survivor = destroyConnected ? a : b;
        w.DestroyBody(destroyConnected ? b : a);
        EXPECT_FALSE(w.IsValid(joint));
        EXPECT_EQ(w.IsValid(holdJoint), destroyConnected);
        StepN(w, 5);
        EXPECT_TRUE(Vec::IsFinite(w.GetPosition(survivor)));
        if (!destroyConnected) { EXPECT_LT(w.GetLinearVelocity(b).y, -0.5f); }  // b now falls freely
    }
}

TEST(Joints, JoinedBodiesDoNotCollide) {
    for (bool joined : {false, true}) {
        PhysicsWorld w(NoGravity());
        const BodyId a = Sphere(w, {0, 0, 0}, 0.5f, 1.f, 1);
        const BodyId b = Sphere(w, {0.3f, 0, 0}, 0.5f, 1.f, 2);
        if (joined) {
            SpringJointDef def;
            def.body = a;
            def.connectedBody = b;
            def.settings = Spring(10.f, 0.f, 0.f, 5.f, 0.f);
            w.CreateSpringJoint(def);
        }
        bool anyEvent = false;
        for (int i = 0; i < 20; ++i) {
            w.Step(kDt);
            anyEvent = anyEvent || !w.ContactEvents().empty();
        }
        if (joined) {
            EXPECT_FALSE(anyEvent);
            EXPECT_NEAR(w.GetPosition(b).x - w.GetPosition(a).x, 0.3f, 1e-5f);
        } else {
            EXPECT_TRUE(anyEvent);
            EXPECT_GT(w.GetPosition(b).x - w.GetPosition(a).x, 0.9f);
        }
    }
}

TEST(Joints, JoiningBodiesAlreadyInContactDropsTheirContacts) {
    PhysicsWorld w(NoGravity());
    const BodyId a = Sphere(w, {0, 0, 0}, 0.5f, 1.f, 1);
    const BodyId b = Sphere(w, {0.99f, 0, 0}, 0.5f, 1.f, 2);
    w.Step(kDt);
    ASSERT_FALSE(w.ContactEvents().empty());
    w.SetLinearVelocity(a, {0, 0, 0});
    w.SetLinearVelocity(b, {0, 0, 0});
    SpringJointDef def;
    def.body = a;
    def.connectedBody = b;
    def.settings = Spring(10.f, 0.f, 0.f, 5.f, 0.f);
    w.CreateSpringJoint(def);
    w.SetPose(b, {0.5f, 0, 0}, Quat::Identity());
    StepN(w, 5);
    EXPECT_NEAR(w.GetPosition(b).x, 0.5f, 1e-5f);
}

// The anchors where they are in the world: carried by each body's own frame (not its centre of
// mass), turned with it; their distance is how far the joint has come apart. The joint list
// holds what lives.
TEST(Joints, WorldAnchorsFollowTheirBodiesAndTheListHoldsTheLiveJoints) {
    PhysicsWorld w(NoGravity());
    // A turned a quarter about z, its only shape off its origin so its centre of mass is too.
    BodyDef turned;
    turned.rotation = glm::angleAxis(glm::radians(90.f), Vector3{0, 0, 1});
    const BodyId a = w.CreateBody(turned);
    ShapeDef offset;
    offset.geometry = ShapeGeometry::Box(Vector3{0.1f});
    offset.center = {0.3f, 0.f, 0.f};
    w.CreateShape(a, offset);
    const BodyId b = Bob(w, {0, 1, 0}, 1.f, false);
    CharacterJointDef def;
    def.body = a;
    def.connectedBody = b;
    def.anchor = {0.5f, 0.f, 0.f};  // A's x is the world's y: (0, 0.5, 0)
    const JointId joint = w.CreateCharacterJoint(def);
    const JointId spring = HangFrom(w, b, {0, 3, 0}, Spring(10.f, 0.f, 0.f, 0.f, 0.f));

    Vector3 anchor{0.f}, connected{0.f};
    w.GetJointWorldAnchors(joint, anchor, connected);
    EXPECT_NEAR(glm::length(anchor - Vector3(0, 0.5f, 0)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(connected - anchor), 0.f, 1e-5f);
    w.SetPose(b, {0.3f, 1.f, 0.f}, Quaternion{1, 0, 0, 0});
    w.GetJointWorldAnchors(joint, anchor, connected);
    EXPECT_NEAR(glm::length(connected - Vector3(0.3f, 0.5f, 0)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(connected - anchor), 0.3f, 1e-5f);
    // Unconnected: the world point itself.
    w.GetJointWorldAnchors(spring, anchor, connected);
    EXPECT_NEAR(glm::length(anchor - Vector3(0.3f, 1.f, 0)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(connected - Vector3(0, 3, 0)), 0.f, 1e-5f);

    std::vector<JointId> joints{JointId{}};
    EXPECT_EQ(w.GetJoints(joints), 2);
    EXPECT_EQ(joints, (std::vector<JointId>{joint, spring}));
    w.DestroyJoint(joint);
    EXPECT_EQ(w.GetJoints(joints), 1);
    EXPECT_EQ(joints, std::vector<JointId>{spring});
}

}  // namespace
}  // namespace engine::testing
