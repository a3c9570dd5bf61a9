// How transforms and bodies keep in step: the three rules, the write-back after each step, and
// compound bodies made of the colliders below a body.
#include "tests/engine/physicscomponents/PhysicsKit.h"

namespace physicstest {
namespace {

using SyncRules = PhysicsFixture;

// Rule one, for a write to the body's own transform and to a parent's.
TEST_F(SyncRules, WrittenTransformTeleportsSimulatedBodyKeepingItsVelocity) {
    for (bool writeParent : {false, true}) {
        SCOPED_TRACE(writeParent ? "parent written" : "own transform written");
        GameObject& holder = Make("Holder");
        Rigidbody& rb = Ball("Ball", {0, 0, 0}, 0.25f, false);
        rb.transform().SetParent(&holder.transform());
        rb.SetVelocity({1, 0, 0});
        Frames(5);
        const Vector3 before = rb.transform().position();
        EXPECT_TRUE(Near(before, {5 * kDt, 0, 0}, 1e-4f));

        if (writeParent) holder.transform().SetPosition({0, 3, 0});
        else rb.transform().SetPosition(before + Vector3(0, 3, 0));
        Frames(1);
        // Placed there, then one step at the kept velocity.
        EXPECT_TRUE(Near(rb.position(), before + Vector3(kDt, 3, 0), 1e-4f));
        EXPECT_TRUE(Near(rb.velocity(), {1, 0, 0}, 1e-5f));
        EXPECT_TRUE(Near(rb.transform().position(), rb.position(), 1e-5f));
        Destroy(holder);
        Frames(1);
    }
}

TEST_F(SyncRules, SimulatedPosesAreWrittenBackWithoutCountingAsWrites) {
    Rigidbody& rb = Ball("Falling", {0, 10, 0});
    const uint64_t stampBefore = rb.transform().changeStamp();
    Frames(10);
    // Written back every step...
    EXPECT_NE(rb.transform().changeStamp(), stampBefore);
    EXPECT_TRUE(Near(rb.transform().position(), rb.position(), 1e-6f));
    // ...yet never taken for a teleport: the fall is the free fall of ten steps.
    const float expectedY = 10.f - 9.81f * kDt * kDt * (10 * 11 / 2);
    EXPECT_NEAR(rb.position().y, expectedY, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, -9.81f * kDt * 10, 1e-3f);
    // A teleport wakes a body; landed and left alone, this one falls asleep.
    Ground();
    Frames(200);
    EXPECT_NEAR(rb.position().y, 0.25f, 0.01f);
    EXPECT_TRUE(rb.IsSleeping());
}

// Rule two: kinematic bodies follow their transforms and MovePosition results are written back.
TEST_F(SyncRules, KinematicBodyFollowsItsTransformAndWritesBackItsMoves) {
    Rigidbody& rb = Ball("Platform", {0, 0, 0});
    rb.SetIsKinematic(true);
    GameObject& carried = Make("Carried", {0, 0, 0}, &rb.transform());
    carried.transform().SetLocalPosition({0, 1, 0});
    Frames(1);

    rb.transform().SetPosition({2, 0, 0});
    Frames(1);
    EXPECT_TRUE(Near(rb.position(), {2, 0, 0}, 1e-6f));
    // It travelled there during the step: what it touched was pushed at 2 / dt.
    EXPECT_TRUE(Near(World().GetLinearVelocity(rb.bodyId()), {2 / kDt, 0, 0}, 1e-2f));
    Frames(1);
    EXPECT_TRUE(Near(World().GetLinearVelocity(rb.bodyId()), {0, 0, 0}, 1e-6f));

    rb.MovePosition({2, 5, 0});
    rb.MoveRotation(Quat::Euler(0, 90, 0));
    EXPECT_TRUE(Near(rb.transform().position(), {2, 0, 0}, 1e-6f));  // applied in the step
    Frames(1);
    EXPECT_TRUE(Near(rb.transform().position(), {2, 5, 0}, 1e-5f));
    EXPECT_LT(Quat::Angle(rb.transform().rotation(), Quat::Euler(0, 90, 0)), 0.01f);
    // Its children moved with it, as children of a moved transform do.
    EXPECT_TRUE(Near(carried.transform().position(), {2, 6, 0}, 1e-5f));
    // The write-back is not a write: the next step leaves it where it is.
    Frames(3);
    EXPECT_TRUE(Near(rb.position(), {2, 5, 0}, 1e-5f));
}

// Rule three: a body below another body is simulated on its own.
TEST_F(SyncRules, NestedBodiesSimulateOnTheirOwn) {
    Rigidbody& parent = Ball("Parent", {0, 0, 0}, 0.25f, false);
    Rigidbody& child = Ball("Child", {0, 0, 0}, 0.25f, false);
    child.transform().SetParent(&parent.transform());
    child.transform().SetLocalPosition({0, 2, 0});
    // A kinematic body under it (a pinned bone under a free one) holds its place.
    Rigidbody& rider = Ball("Rider", {0, 0, 0}, 0.1f, false);
    rider.SetIsKinematic(true);
    rider.transform().SetParent(&parent.transform());
    rider.transform().SetLocalPosition({0, -2, 0});
    parent.SetVelocity({1, 0, 0});
    Frames(50);
    EXPECT_TRUE(Near(parent.position(), {1, 0, 0}, 1e-3f));
    // The child stayed where it was in the world, though its parent moved a whole unit.
    EXPECT_TRUE(Near(child.position(), {0, 2, 0}, 1e-5f));
    EXPECT_TRUE(Near(child.transform().position(), {0, 2, 0}, 1e-5f));
    EXPECT_TRUE(Near(child.transform().localPosition(), {-1, 2, 0}, 1e-3f));
    // The kinematic one is not dragged along by the simulated parent, in the world or in its
    // transform; a write of the game's still carries it.
    EXPECT_TRUE(Near(rider.position(), {0, -2, 0}, 1e-5f));
    EXPECT_TRUE(Near(rider.transform().position(), {0, -2, 0}, 1e-5f));
    parent.transform().SetPosition({5, 0, 0});
    Frames(2);
    EXPECT_TRUE(Near(rider.position(), {4, -2, 0}, 1e-3f));
}

TEST_F(SyncRules, CollidersWithoutABodyJoinTheBodyAbove) {
    Ground();
    GameObject& root = Make("Cart", {0, 2, 0});
    Rigidbody& rb = root.Add<Rigidbody>();
    rb.SetMass(2.f);
    // Two wheels below, one of them two levels down: one compound body.
    GameObject& left = Make("Left", {-1, 2, 0}, &root.transform());
    left.Add<SphereCollider>().SetRadius(0.25f);
    GameObject& axle = Make("Axle", {1, 2, 0}, &root.transform());
    GameObject& right = Make("Right", {1, 2, 0}, &axle.transform());
    SphereCollider& rightWheel = right.Add<SphereCollider>();
    rightWheel.SetRadius(0.25f);
    Frames(1);
    EXPECT_EQ(left.Get<Collider>()->attachedRigidbody(), &rb);
    EXPECT_EQ(rightWheel.attachedRigidbody(), &rb);
    EXPECT_EQ(World().BodyCount(), 1);

    Frames(100);
    // It landed on both wheels and stays level.
    EXPECT_NEAR(left.transform().position().y, 0.25f, 0.01f);
    EXPECT_NEAR(right.transform().position().y, 0.25f, 0.01f);
    EXPECT_TRUE(Near(rb.transform().position(), {0, 0.25f, 0}, 0.01f));
    // A ray finds the wheel where the body carried it.
    auto hit = Physics::Raycast({1, 5, 0}, Vec::Down(), 10.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &rightWheel);
    EXPECT_EQ(hit->rigidbody, &rb);
    EXPECT_NEAR(hit->point.y, 0.5f, 0.01f);

    // A wheel given its own body leaves the compound and falls on its own.
    right.Add<Rigidbody>();
    right.transform().SetPosition({1, 3, 0});
    Frames(1);
    EXPECT_EQ(rightWheel.attachedRigidbody(), right.Get<Rigidbody>());
    EXPECT_EQ(World().BodyCount(), 2);
    Frames(100);
    EXPECT_NEAR(right.transform().position().y, 0.25f, 0.01f);
}

TEST_F(SyncRules, StaticColliderMovesWithItsTransform) {
    BoxCollider& wall = Ground("Wall", 0.f, 1.f);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vec::Down()));
    wall.transform().SetPosition({5, -0.5f, 0});
    Frames(1);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vec::Down()));
    auto hit = Physics::Raycast({5, 5, 0}, Vec::Down());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &wall);
    EXPECT_EQ(hit->rigidbody, nullptr);
    // A query between steps sees a write once transforms are synced.
    wall.transform().SetPosition({-5, -0.5f, 0});
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::Raycast({-5, 5, 0}, Vec::Down()));
}

TEST_F(SyncRules, ScaleResizesColliders) {
    BoxCollider& box = Ground("Box", 0.f, 1.f);  // 2 wide
    box.transform().SetLocalScale({3, 1, 1});
    Frames(1);
    EXPECT_TRUE(Physics::Raycast({2.5f, 5, 0}, Vec::Down()));
    EXPECT_FALSE(Physics::Raycast({3.5f, 5, 0}, Vec::Down()));
}

TEST_F(SyncRules, KinematicToSimulatedAndBack) {
    Rigidbody& rb = Ball("Crate", {0, 5, 0});
    rb.SetIsKinematic(true);
    Frames(10);
    EXPECT_TRUE(Near(rb.position(), {0, 5, 0}, 1e-6f));  // gravity does not move it
    rb.transform().SetPosition({1, 4, 0});
    Frames(1);
    EXPECT_TRUE(Near(rb.position(), {1, 4, 0}, 1e-6f));

    // Simulated: from where it is, at rest, under gravity.
    rb.SetIsKinematic(false);
    EXPECT_TRUE(Near(rb.velocity(), {0, 0, 0}, 1e-6f));
    Frames(10);
    EXPECT_NEAR(rb.position().y, 4.f - 9.81f * kDt * kDt * 55, 1e-3f);
    EXPECT_NEAR(rb.position().x, 1.f, 1e-6f);

    // Kinematic again: stops where it is, and follows its transform once more.
    rb.SetIsKinematic(true);
    const Vector3 stopped = rb.position();
    Frames(5);
    EXPECT_TRUE(Near(rb.position(), stopped, 1e-6f));
    EXPECT_TRUE(Near(rb.velocity(), {0, 0, 0}, 1e-6f));
    rb.transform().SetPosition({0, 5, 0});
    Frames(1);
    EXPECT_TRUE(Near(rb.position(), {0, 5, 0}, 1e-6f));
}

TEST_F(SyncRules, DeactivatedObjectsLeaveTheWorldAndComeBack) {
    Ground();
    Rigidbody& rb = Ball("Ball", {0, 3, 0});
    Frames(1);
    EXPECT_EQ(World().BodyCount(), 1);
    rb.gameObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(World().BodyCount(), 0);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vec::Down(), 10.f, kAllLayers)->rigidbody);
    rb.transform().SetPosition({0, 1, 0});
    rb.gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(World().BodyCount(), 1);
    EXPECT_NEAR(rb.position().y, 1.f, 0.01f);  // back where its transform is
    auto hit = Physics::Raycast({0, 5, 0}, Vec::Down());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, &rb);
}

}  // namespace
}  // namespace physicstest
