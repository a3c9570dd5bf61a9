// Joints through the components: each holds what it promises, comes and goes with its bodies,
// and refuses to join a body to itself.
#include "tests/engine/physicscomponents/PhysicsKit.h"

namespace physicstest {
namespace {

using Joints = PhysicsFixture;

TEST_F(Joints, SpringHangingFromAWorldPointStaysInItsRangeAndSettlesByItsWeight) {
    // A 0.1 mass on a spring of 1000 with a dead zone up to 0.2: at rest the spring holds its
    // weight, stretched m g / k past the dead zone.
    Rigidbody& weight = Ball("Weight", {0, 5, 0}, 0.05f);
    weight.SetMass(0.1f);
    weight.SetDrag(1.f);
    SpringJoint& spring = weight.gameObject().Add<SpringJoint>();
    spring.SetAutoConfigureConnectedAnchor(false);
    spring.SetConnectedAnchor({0, 5, 0});
    spring.SetSpring(1000.f);
    spring.SetDamper(0.5f);
    spring.SetMaxDistance(0.2f);
    spring.SetTolerance(0.f);
    float longest = 0.f;
    for (int i = 0; i < 250; ++i) {
        Frames(1);
        longest = std::max(longest, spring.currentDistance());
    }
    EXPECT_TRUE(spring.isInWorld());
    // Caught after a free fall of 0.2, it swings about 2 cm past the dead zone, no further.
    EXPECT_LT(longest, 0.2f + 0.03f);
    EXPECT_NEAR(5.f - weight.position().y, 0.2f + 0.1f * 9.81f / 1000.f, 2e-3f);
    EXPECT_NEAR(spring.currentDistance(), 5.f - weight.position().y, 1e-4f);
}

TEST_F(Joints, AutoConfiguredAnchorReadsBackWhereTheJointWasMade) {
    Rigidbody& a = Ball("A", {0, 0, 0}, 0.1f, false);
    Rigidbody& b = Ball("B", {1, 0, 0}, 0.1f, false);
    SpringJoint& j = a.gameObject().Add<SpringJoint>();
    j.SetConnectedBody(&b);
    j.SetAnchor({0.5f, 0, 0});
    Frames(1);
    ASSERT_TRUE(j.isInWorld());
    EXPECT_TRUE(Near(j.connectedAnchor(), {-0.5f, 0, 0}, 1e-5f));
    EXPECT_NEAR(j.currentDistance(), 0.f, 1e-4f);
}

TEST_F(Joints, FixedJointCarriesTheOtherBodyRigidly) {
    Rigidbody& anchor = Ball("Anchor", {0, 2, 0}, 0.1f, false);
    anchor.SetIsKinematic(true);
    Rigidbody& arm = Ball("Arm", {1, 2, 0}, 0.1f);
    FixedJoint& j = arm.gameObject().Add<FixedJoint>();
    j.SetConnectedBody(&anchor);
    Frames(20);
    // Gravity pulls; the joint holds it out level.
    EXPECT_TRUE(Near(arm.position(), {1, 2, 0}, 0.02f));
    // Carried along when the anchor moves.
    anchor.MovePosition({0, 3, 0});
    Frames(20);
    EXPECT_TRUE(Near(arm.position(), {1, 3, 0}, 0.02f));
}

TEST_F(Joints, CharacterJointHoldsItsLimits) {
    // A limb hinged under a kinematic root, twisted hard both ways.
    Rigidbody& root = Ball("Root", {0, 2, 0}, 0.1f);
    root.SetIsKinematic(true);
    GameObject& limb = Make("Limb", {0, 1.7f, 0});
    CapsuleCollider& capsule = limb.Add<CapsuleCollider>();
    capsule.SetRadius(0.05f);
    capsule.SetHeight(0.4f);
    Rigidbody& rb = limb.Add<Rigidbody>();
    rb.SetMass(0.5f);
    rb.SetUseGravity(false);
    CharacterJoint& j = limb.Add<CharacterJoint>();
    j.SetConnectedBody(&root);
    j.SetAnchor({0, 0.25f, 0});
    j.SetAxis({1, 0, 0});
    j.SetSwingAxis({0, 0, 1});
    j.SetLowTwistLimit({-30.f});
    j.SetHighTwistLimit({60.f});
    j.SetSwing1Limit({20.f});
    j.SetSwing2Limit({10.f});
    for (float spin : {8.f, -8.f}) {
        SCOPED_TRACE(spin > 0 ? "towards the high limit" : "towards the low limit");
        rb.SetAngularVelocity({spin, 0, 0});
        float excess = 0.f;
        for (int i = 0; i < 100; ++i) {
            rb.AddTorque({spin * 0.05f, 0, 0});
            Frames(1);
            const Vector3 angles = j.currentAngles();
            excess = std::max({excess, angles.x - 60.f, -30.f - angles.x, std::fabs(angles.y) - 20.f,
                               std::fabs(angles.z) - 10.f});
        }
        // Struck at 8 rad/s it may pass a little for a step; pressed against it, it holds.
        EXPECT_LT(excess, 8.f);
        EXPECT_NEAR(j.currentAngles().x, spin > 0 ? 60.f : -30.f, 3.f);
    }
    // Limits changed on the live joint apply at once.
    j.SetHighTwistLimit({10.f});
    rb.SetAngularVelocity({0, 0, 0});
    for (int i = 0; i < 100; ++i) {
        rb.AddTorque({0.4f, 0, 0});
        Frames(1);
    }
    EXPECT_NEAR(j.currentAngles().x, 10.f, 3.f);
}

TEST_F(Joints, DestroyingEitherBodyRemovesTheJoint) {
    for (bool destroyConnected : {true, false}) {
        SCOPED_TRACE(destroyConnected ? "connected body destroyed" : "own body destroyed");
        Rigidbody& top = Ball("Top", {0, 3, 0}, 0.1f);
        top.SetIsKinematic(true);
        Rigidbody& bottom = Ball("Bottom", {0, 2, 0}, 0.1f);
        SpringJoint& j = bottom.gameObject().Add<SpringJoint>();
        j.SetConnectedBody(&top);
        j.SetSpring(1000.f);
        Frames(10);
        ASSERT_TRUE(j.isInWorld());
        const float held = bottom.position().y;
        EXPECT_GT(held, 1.9f);
        if (destroyConnected) {
            Destroy(top.gameObject());
            Frames(30);
            // The joint is gone, not re-made to the world: the bottom falls freely.
            EXPECT_FALSE(j.isInWorld());
            EXPECT_LT(bottom.position().y, held - 1.f);
            Destroy(bottom.gameObject());
        } else {
            LogCapture log;
            Destroy(&bottom);  // only the body; the joint stays on the object without one
            Frames(2);
            EXPECT_FALSE(j.isInWorld());
            EXPECT_TRUE(log.Contains(LogLevel::Error, "SpringJoint on 'Bottom' has no Rigidbody"));
            EXPECT_EQ(World().BodyCount(), 1);
            Destroy(top.gameObject());
            Destroy(j.gameObject());
        }
        Frames(1);
        EXPECT_EQ(World().BodyCount(), 0);
    }
}

TEST_F(Joints, DeactivatedBodyTakesItsJointOutUntilItComesBack) {
    Rigidbody& top = Ball("Top", {0, 3, 0}, 0.1f);
    top.SetIsKinematic(true);
    Rigidbody& bottom = Ball("Bottom", {0, 2, 0}, 0.1f);
    SpringJoint& j = bottom.gameObject().Add<SpringJoint>();
    j.SetConnectedBody(&top);
    j.SetSpring(1000.f);
    Frames(2);
    top.gameObject().SetActive(false);
    Frames(2);
    EXPECT_FALSE(j.isInWorld());
    top.gameObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(j.isInWorld());
}

TEST_F(Joints, JoinedBodiesDoNotCollideUnlessAsked) {
    for (bool enable : {false, true}) {
        SCOPED_TRACE(enable ? "collision enabled" : "collision off");
        ContactLog log;
        Rigidbody& a = Ball("A", {0, 5, 0}, 0.3f, false);
        a.gameObject().Add<ContactProbe>(&log);
        Rigidbody& b = Ball("B", {0.5f, 5, 0}, 0.3f, false);  // overlapping
        FixedJoint& j = b.gameObject().Add<FixedJoint>();
        j.SetConnectedBody(&a);
        j.SetEnableCollision(enable);
        Frames(3);
        EXPECT_EQ(log.Count("A:CollisionEnter:B"), enable ? 1 : 0);
        Destroy(a.gameObject());
        Destroy(b.gameObject());
        Frames(1);
    }
}

}  // namespace
}  // namespace physicstest
