// Dragging: a finger on a handle pulls its bone by the mover's spring, the body swinging along;
// a release freezes the body in its new pose one frame later with a new stopper at the anchor.
#include "tests/game/cargo/CargoTestSupport.h"

using namespace cargotest;

namespace {

bool AllKinematic(const Passenger& p) {
    for (const Ref<Bone>& b : p.ragdoll->Bones())
        if (!b->Physics()->rigidbody()->isKinematic()) return false;
    return true;
}
bool NoneKinematic(const Passenger& p) {
    for (const Ref<Bone>& b : p.ragdoll->Bones())
        if (b->Physics()->rigidbody()->isKinematic()) return false;
    return true;
}

TEST(Drag, LimbFollowsTheFingerByASpringAndFreezesInItsNewPoseAfterRelease) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    ASSERT_TRUE(AllKinematic(p));
    ASSERT_NE(p.hand->_joint.Get(), nullptr) << "every handle starts with its stopper";
    Rigidbody& forearm = p.Body(BoneType::LeftElbow);
    const float dragBefore = forearm.drag();
    const Vector3 start = forearm.position();

    Vector2 at = env.ScreenOf(p.hand->transform().position());
    env.Down(at);
    env.engine->Frame();
    ASSERT_EQ(p.drag->Dragged(), p.hand);
    ASSERT_NE(p.drag->Mover(), nullptr);
    EXPECT_TRUE(NoneKinematic(p)) << "the whole body swings along while dragged";
    EXPECT_EQ(p.hand->_joint.Get(), nullptr) << "the stopper goes while the handle is dragged";
    EXPECT_FLOAT_EQ(forearm.drag(), TunedDrag().moverParameters.drag);
    SpringJoint* spring = p.drag->Mover()->Get<SpringJoint>();
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->connectedBody(), &forearm);
    EXPECT_FLOAT_EQ(spring->spring(), TunedDrag().moverParameters.spring);

    // Out to the side and up, in small steps as a finger moves.
    for (int i = 1; i <= 10; ++i) {
        env.Move(at + Vector2(-15.f * i, 25.f * i));
        env.engine->Frame();
    }
    env.Frames(60);
    const Vector3 moverAt = p.drag->Mover()->transform().position();
    const Vector3 pulled = forearm.position();
    EXPECT_GT(glm::distance(pulled, start), 0.2f) << "the spring pulled the forearm after the finger";
    EXPECT_LT(glm::distance(p.hand->transform().position(), moverAt), 0.1f) << "the handle caught up with the mover";

    env.Up(at + Vector2(-150.f, 250.f));
    env.engine->Frame();
    EXPECT_EQ(p.drag->Mover(), nullptr);
    EXPECT_EQ(env.CountRootsNamed("Mover"), 0);
    EXPECT_FLOAT_EQ(forearm.drag(), dragBefore) << "the drag values of the grab come back";
    EXPECT_TRUE(NoneKinematic(p)) << "the freeze waits one frame";
    EXPECT_EQ(p.hand->_joint.Get(), nullptr);

    env.engine->Frame();
    EXPECT_TRUE(AllKinematic(p));
    ASSERT_NE(p.hand->_joint.Get(), nullptr) << "a new stopper at the anchor";
    EXPECT_EQ(CargoEnv::CountNamed(p.hand->gameObject(), "SpringConnectorDrag"), 1);
    EXPECT_FLOAT_EQ(p.hand->_joint->spring(), TunedDrag().jointStopperParameters.spring);
    EXPECT_EQ(p.hand->_joint->connectedBody(), &forearm);
    const Vector3 frozen = forearm.position();
    env.Frames(30);
    EXPECT_LT(glm::distance(forearm.position(), frozen), 1e-4f) << "the body stays in its new pose";
    EXPECT_GT(glm::distance(frozen, start), 0.2f);
}

}  // namespace
