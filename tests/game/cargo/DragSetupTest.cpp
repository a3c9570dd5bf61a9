// How the two springs of a drag are put together: the stopper that ties each handle's bone at
// rest, and the mover that pulls it after the finger. Anchors are moved off their handles here
// (and the body turned round, as the level places it) so that a spring taking the handle's spot
// or a world position instead of the anchor's local one shows.
#include "tests/game/cargo/CargoTestSupport.h"

using namespace cargotest;

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_LT(glm::distance(a, b), kEps) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// Every anchor a little beside its handle, on the same bone.
void ShiftAnchors(Passenger& p) {
    for (DragElement* e : {p.hand, p.spine, p.head})
        e->ConnectedAnchor->SetLocalPosition(e->transform().localPosition() + Vector3(0.03f, -0.02f, 0.04f));
}

JointParameters DistinctStopper() {
    JointParameters s;
    s.drag = 1.5f;
    s.angularDrag = 0.7f;
    s.mass = 0.35f;
    s.spring = 65.f;
    s.springSpine = 999.f;  // the stopper never uses it
    s.damper = 3.5f;
    s.maxDistance = 0.04f;
    return s;
}

TEST(DragSetup, EveryHandleGetsItsStopperAtTheAnchorWhenTheShipmentIsMade) {
    CargoEnv env;
    const JointParameters stopper = DistinctStopper();
    Passenger p = env.Add({0.f, 0.725f, 0.f}, "Passenger", [&](Passenger& q, PassengerAssets& a) {
        a.drag.jointStopperParameters = stopper;
        q.root->transform().SetRotation(Quat::Euler(0.f, 180.f, 0.f));
        ShiftAnchors(q);
    });

    for (DragElement* e : {p.hand, p.spine, p.head}) {
        SCOPED_TRACE(e->gameObject().name);
        ASSERT_EQ(CargoEnv::CountNamed(e->gameObject(), "SpringConnectorDrag"), 1);
        Transform* found = e->transform().Find("SpringConnectorDrag");
        ASSERT_NE(found, nullptr);
        GameObject& object = found->gameObject();
        EXPECT_EQ(found->parent(), &e->transform()) << "a child of the handle itself";
        ExpectNear(found->position(), e->ConnectedAnchor->position(), "placed at the anchor");

        ASSERT_NE(e->_stopperBody.Get(), nullptr);
        ASSERT_NE(e->_joint.Get(), nullptr);
        EXPECT_EQ(&e->_stopperBody->gameObject(), &object);
        EXPECT_EQ(&e->_joint->gameObject(), &object);
        const Rigidbody& body = *e->_stopperBody;
        EXPECT_FALSE(body.isKinematic()) << "a freely simulated body";
        EXPECT_FLOAT_EQ(body.drag(), stopper.drag);
        EXPECT_FLOAT_EQ(body.angularDrag(), stopper.angularDrag);
        EXPECT_FLOAT_EQ(body.mass(), stopper.mass);

        const SpringJoint& joint = *e->_joint;
        EXPECT_EQ(joint.anchor(), Vector3(0.f));
        EXPECT_FALSE(joint.autoConfigureConnectedAnchor());
        ExpectNear(joint.connectedAnchor(), e->ConnectedAnchor->localPosition(), "the anchor's spot on the bone");
        EXPECT_EQ(joint.connectedBody(), e->DragObject->Physics()->rigidbody());
        EXPECT_FLOAT_EQ(joint.spring(), stopper.spring);
        EXPECT_FLOAT_EQ(joint.damper(), stopper.damper);
        EXPECT_FLOAT_EQ(joint.maxDistance(), stopper.maxDistance);
    }
    // Each handle ties its own bone.
    EXPECT_EQ(p.hand->_joint->connectedBody(), &p.Body(BoneType::LeftElbow));
    EXPECT_EQ(p.spine->_joint->connectedBody(), &p.Body(BoneType::MiddleSpine));
    EXPECT_EQ(p.head->_joint->connectedBody(), &p.Body(BoneType::Head));
}

JointParameters DistinctMover() {
    JointParameters m;
    m.mass = 2.5f;
    m.spring = 400.f;
    m.springSpine = 250.f;
    m.damper = 7.f;
    m.maxDistance = 0.03f;
    m.drag = 4.f;
    m.angularDrag = 3.f;
    return m;
}

TEST(DragSetup, TheMoverPullsTheAnchorWithItsOwnSettings) {
    CargoEnv env;
    const JointParameters mover = DistinctMover();
    Passenger p = env.Add({0.f, 0.725f, 0.f}, "Passenger", [&](Passenger& q, PassengerAssets& a) {
        a.drag.moverParameters = mover;
        ShiftAnchors(q);
    });
    env.Start();
    env.Down(env.ScreenOf(p.hand->transform().position()));
    env.engine->Frame();
    ASSERT_EQ(p.drag->Dragged(), p.hand);
    GameObject* moverObject = p.drag->Mover();
    ASSERT_NE(moverObject, nullptr);
    const Rigidbody* body = moverObject->Get<Rigidbody>();
    const SpringJoint* joint = moverObject->Get<SpringJoint>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(joint, nullptr);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FLOAT_EQ(body->mass(), mover.mass);
    EXPECT_FLOAT_EQ(joint->spring(), mover.spring);
    EXPECT_FLOAT_EQ(joint->damper(), mover.damper);
    EXPECT_FLOAT_EQ(joint->maxDistance(), mover.maxDistance);
    EXPECT_EQ(joint->anchor(), Vector3(0.f));
    EXPECT_FALSE(joint->autoConfigureConnectedAnchor());
    ExpectNear(joint->connectedAnchor(), p.hand->ConnectedAnchor->localPosition(), "the anchor's spot on the bone");
    EXPECT_EQ(joint->connectedBody(), &p.Body(BoneType::LeftElbow));
    EXPECT_FLOAT_EQ(p.Body(BoneType::LeftElbow).drag(), mover.drag);
    EXPECT_FLOAT_EQ(p.Body(BoneType::LeftElbow).angularDrag(), mover.angularDrag);
    env.Up(env.ScreenOf(p.hand->transform().position()));
    env.Frames(2);
}

// The pointer's ray starts on the near clipping plane: a mover placed at the grab distance along
// it would land a near-plane's depth behind the grabbed handle and pull the limb back.
// The mover follows the finger on the sphere of the grab around the camera, but never more than
// a short lead ahead of the anchor it pulls: the finger's point, or the point that far towards it.
TEST(DragSetup, TheMoverLeadsTheAnchorTowardsTheFingerByABoundedLength) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    const Vector3 camera = env.camera->transform().position();
    const Vector3 grabbed = p.hand->transform().position();
    const float grabDistance = glm::distance(camera, grabbed);

    const Vector2 at = env.ScreenOf(grabbed);
    env.Down(at);
    env.engine->Frame();
    GameObject* moverObject = p.drag->Mover();
    ASSERT_NE(moverObject, nullptr);
    EXPECT_LT(glm::distance(moverObject->transform().position(), grabbed), 1e-3f) << "it starts at the grabbed handle";

    constexpr float kLead = 0.035f;
    float farthest = 0.f;
    for (int i = 1; i <= 12; ++i) {
        const Vector2 finger = at + Vector2(-20.f * i, 15.f * i);
        env.Move(finger);
        env.engine->Frame();
        const Vector3 anchor = p.hand->ConnectedAnchor->position();  // as the mover was placed
        ASSERT_EQ(p.drag->Mover(), moverObject) << "frame " << i;
        const Vector3 now = moverObject->transform().position();
        const Vector3 underFinger = camera + env.camera->ScreenPointToRay(finger).direction * grabDistance;
        const float ahead = glm::distance(anchor, underFinger);
        const Vector3 expected = ahead <= kLead ? underFinger : anchor + (underFinger - anchor) * (kLead / ahead);
        EXPECT_LT(glm::distance(now, expected), 1e-3f) << "frame " << i;
        farthest = std::max(farthest, glm::distance(now, grabbed));
    }
    EXPECT_GT(farthest, 0.05f) << "the finger did carry the mover along";
    env.Up(at);
    env.Frames(2);
}

// A touch that lands on the handles' layer but on no handle: nothing starts, whether or not a
// handle was dragged before (the handler must forget the handle of the last drag).
struct PlainTouchCase {
    const char* name;
    bool dragFirst;
};

class DragPlainTouch : public ::testing::TestWithParam<PlainTouchCase> {};

struct BodyState {
    Vector3 position;
    bool kinematic;
    float drag, angularDrag;
    bool operator==(const BodyState&) const = default;
};

std::vector<BodyState> Bodies(const Passenger& p) {
    std::vector<BodyState> out;
    for (const Ref<Bone>& b : p.ragdoll->Bones()) {
        const Rigidbody& rb = *b->Physics()->rigidbody();
        out.push_back({rb.position(), rb.isKinematic(), rb.drag(), rb.angularDrag()});
    }
    return out;
}

TEST_P(DragPlainTouch, StartsNoDragAndLeavesEveryBodyAlone) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    GameObject& lid = env.engine->CreateObject("Lid");
    lid.SetLayer(kDragLayer);
    lid.transform().SetPosition({1.f, 0.9f, 0.f});
    lid.Add<SphereCollider>().SetRadius(0.1f);
    env.Start();
    if (GetParam().dragFirst) {
        const Vector2 hand = env.ScreenOf(p.hand->transform().position());
        env.Down(hand);
        env.Frames(3);
        env.Up(hand);
        env.Frames(3);
        ASSERT_EQ(p.drag->Dragged(), nullptr);
        ASSERT_EQ(env.CountRootsNamed("Mover"), 0);
    }
    const std::vector<BodyState> before = Bodies(p);

    const Vector2 at = env.ScreenOf(lid.transform().position());
    env.Down(at);
    env.engine->Frame();
    ASSERT_EQ(env.Touch().touchObject.Value().Get(), &lid) << "the touch did land on the object";
    ASSERT_TRUE(env.Touch().isDown.Value());
    EXPECT_EQ(p.drag->Dragged(), nullptr);
    EXPECT_EQ(env.CountRootsNamed("Mover"), 0);
    for (int i = 1; i <= 5; ++i) {
        env.Move(at + Vector2(0.f, 20.f * i));
        env.engine->Frame();
    }
    env.Up(at + Vector2(0.f, 100.f));
    env.Frames(3);
    EXPECT_EQ(env.CountRootsNamed("Mover"), 0);
    EXPECT_TRUE(Bodies(p) == before) << "no body moved, woke up or changed its drag";
    EXPECT_EQ(CargoEnv::CountNamed(*p.root, "SpringConnectorDrag"), 3) << "every stopper still in place";
}

INSTANTIATE_TEST_SUITE_P(Touches, DragPlainTouch,
                         ::testing::Values(PlainTouchCase{"Fresh", false}, PlainTouchCase{"AfterADrag", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
