// Dragging: a finger on a handle pulls its bone by the mover's spring, the body swinging along;
// a release freezes the body in its new pose one frame later with a new stopper at the anchor.
#include <functional>
#include "tests/game/cargo/CargoTestSupport.h"

using namespace cargotest;

namespace {

// Stops at the first simulated body. Every bone is expected to have a rigidbody, as none is
// checked for null. An empty bone list gives true here and in NoneKinematic alike, so neither
// shows that there are bones at all.
bool AllKinematic(const Passenger& p) {
    for (const Ref<Bone>& b : p.ragdoll->Bones())
        if (!b->Physics()->rigidbody()->isKinematic()) return false;
    return true;
}
// Not the opposite of AllKinematic: a body with some bones simulated and some frozen fails both.
// The tests use the two to tell a complete switch from a half-done one.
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
    // Read before the press, because the grab writes the mover's drag into this body; the check
    // after the release compares against it.
    const float dragBefore = forearm.drag();
    const Vector3 start = forearm.position();

    Vector2 at = env.ScreenOf(p.hand->transform().position());
    // The press is only acted on by the next frame, so nothing about the drag can be checked
    // before that frame has run.
    env.Down(at);
    env.engine->Frame();
    ASSERT_EQ(p.drag->Dragged(), p.hand);
    ASSERT_NE(p.drag->Mover(), nullptr);
    EXPECT_TRUE(NoneKinematic(p)) << "the whole body swings along while dragged";
    EXPECT_EQ(p.hand->_joint.Get(), nullptr) << "the stopper goes while the handle is dragged";
    EXPECT_FLOAT_EQ(forearm.drag(), TunedDrag().moverParameters.drag);
    SpringJoint* spring = p.drag->Mover()->Get<SpringJoint>();
    ASSERT_NE(spring, nullptr);
    // The spring sits on the mover and holds the forearm, so the hand handle pulls the LeftElbow
    // body and the other bones follow through their joints.
    EXPECT_EQ(spring->connectedBody(), &forearm);
    EXPECT_FLOAT_EQ(spring->spring(), TunedDrag().moverParameters.spring);

    // Out to the side and up, in small steps as a finger moves.
    for (int i = 1; i <= 10; ++i) {
        // Each step is measured from the first touch point, not from the last one. Step 10 gives
        // at + (-150, 250), the same point the release uses, so letting go adds no jump.
        env.Move(at + Vector2(-15.f * i, 25.f * i));
        env.engine->Frame();
    }
    // The body trails behind the finger on its spring; a second's worth of frames or so lets it
    // catch up before the poses are read.
    env.Frames(60);
    // Taken as a copy while the mover exists, since the release below removes it.
    const Vector3 moverAt = p.drag->Mover()->transform().position();
    const Vector3 pulled = forearm.position();
    EXPECT_GT(glm::distance(pulled, start), 0.2f) << "the spring pulled the forearm after the finger";
    EXPECT_LT(glm::distance(p.hand->transform().position(), moverAt), 0.1f) << "the handle caught up with the mover";

    env.Up(at + Vector2(-150.f, 250.f));
    // The frames after the release are run one at a time because each has its own result: this one
    // removes the mover and restores the drag values, the next one freezes the body and adds the
    // stopper.
    env.engine->Frame();
    EXPECT_EQ(p.drag->Mover(), nullptr);
    EXPECT_EQ(env.CountRootsNamed("Mover"), 0);
    EXPECT_FLOAT_EQ(forearm.drag(), dragBefore) << "the drag values of the grab come back";
    EXPECT_TRUE(NoneKinematic(p)) << "the freeze waits one frame";
    EXPECT_EQ(p.hand->_joint.Get(), nullptr);

    env.engine->Frame();
    EXPECT_TRUE(AllKinematic(p));
    ASSERT_NE(p.hand->_joint.Get(), nullptr) << "a new stopper at the anchor";
    // Exactly one: the stopper of before the drag must be gone and the new one must not be added
    // twice.
    EXPECT_EQ(CargoEnv::CountNamed(p.hand->gameObject(), "SpringConnectorDrag"), 1);
    EXPECT_FLOAT_EQ(p.hand->_joint->spring(), TunedDrag().jointStopperParameters.spring);
    EXPECT_EQ(p.hand->_joint->connectedBody(), &forearm);
    env.engine->Frame();  // the body, lifted off the deck by the pull, is set down on it
    // Read only after the set-down frame. Taken a frame earlier, the set-down itself would count
    // as movement and break the 1e-4 limit below.
    const Vector3 frozen = forearm.position();
    env.Frames(30);
    EXPECT_LT(glm::distance(forearm.position(), frozen), 1e-4f) << "the body stays in its new pose";
    EXPECT_GT(glm::distance(frozen, start), 0.2f);
}

// Before the launch nothing pulls the cargo down: a body lifted and let go is set down as high
// over the rocket as it stood, instead of hanging there until the flight's gravity drops it.
TEST(Drag, ABodyLetGoAboveTheDeckIsSetDownWhereItStood) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    // The height of the lowest body position, not of a collider's underside. That is enough here,
    // as only differences between two such heights are compared. The start value of 1e9 gives way
    // to the first bone.
    auto lowest = [&p] {
        float y = 1e9f;
        for (const Ref<Bone>& b : p.ragdoll->Bones()) y = std::min(y, b->Physics()->rigidbody()->position().y);
        return y;
    };
    const float standing = lowest();
    const Vector2 at = env.ScreenOf(p.spine->transform().position());
    env.Down(at);
    env.engine->Frame();
    ASSERT_EQ(p.drag->Dragged(), p.spine);
    for (int i = 1; i <= 10; ++i) {
        // Straight up, 12 pixels a step to 120 in all, which is where the release happens too.
        // With no sideways part in the pull, a sideways shift after the release can only come from
        // the set-down.
        env.Move(at + Vector2(0.f, 12.f * i));
        env.engine->Frame();
    }
    env.Frames(60);
    // Guards the rest of the test: had the finger not raised the lowest bone by more than 5 cm,
    // being back at the standing height would prove nothing.
    const float lifted = lowest();
    ASSERT_GT(lifted - standing, 0.05f) << "the finger lifted the whole body";
    const float pelvisX = p.root->transform().position().x;
    env.Up(at + Vector2(0.f, 120.f));
    // One frame for the release, one for the freeze and one for the set-down.
    env.Frames(3);
    EXPECT_NEAR(lowest(), standing, 0.01f);
    EXPECT_NEAR(p.root->transform().position().x, pelvisX, 0.005f) << "set straight down";
    // A second look after more frames, so that a body that reaches the height and then drifts on
    // is caught.
    env.Frames(30);
    EXPECT_NEAR(lowest(), standing, 0.01f) << "and left there";
}

// However far the finger runs ahead, the limb it pulls stays on the body: the pull is bounded.
TEST(Drag, AFingerFlungFarNeverPullsTheBodyApart) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    const Vector2 at = env.ScreenOf(p.hand->transform().position());
    env.Down(at);
    env.engine->Frame();
    ASSERT_EQ(p.drag->Dragged(), p.hand);
    env.Move(at + Vector2(-700.f, 900.f));  // metres away in one frame
    float widest = 0.f;
    for (int f = 0; f < 90; ++f) {
        env.engine->Frame();
        // The largest gap over all bones and all 90 frames is kept, because a joint may open for a
        // moment during the jerk and be closed again by the end.
        for (const Ref<Bone>& b : p.ragdoll->Bones()) widest = std::max(widest, b->Physics()->JointGap());
    }
    EXPECT_LT(widest, 0.05f);
    const Vector3 pelvis = p.Body(BoneType::Pelvis).position();
    // Without this, a body that ignored the finger altogether would pass the gap check.
    EXPECT_GT(glm::distance(p.hand->transform().position(), pelvis), 0.4f) << "the arm still followed the finger";
}

}  // namespace

namespace {

// The handle text only names the test instance; the flag picks both the handle to press and the
// spring value to expect.
struct SpringCase {
    const char* handle;
    bool spine;
};

class DragSpring : public ::testing::TestWithParam<SpringCase> {};

// The handle decides only the strength of the mover's spring: springSpine for the spine, spring
// for the head. The stopper made after the release takes its value from jointStopperParameters in
// both cases.
TEST_P(DragSpring, SpineHandlesPullWithTheSpineSpringAndEveryStopperWithTheNormalOne) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    DragElement* element = GetParam().spine ? p.spine : p.head;
    env.Down(env.ScreenOf(element->transform().position()));
    env.engine->Frame();
    ASSERT_EQ(p.drag->Dragged(), element);
    const JointParameters& mover = TunedDrag().moverParameters;
    EXPECT_FLOAT_EQ(p.drag->Mover()->Get<SpringJoint>()->spring(), GetParam().spine ? mover.springSpine : mover.spring);
    env.Up(env.ScreenOf(element->transform().position()));
    // The first frame releases, the second freezes and creates the stopper that is checked next.
    env.Frames(2);
    ASSERT_NE(element->_joint.Get(), nullptr);
    EXPECT_FLOAT_EQ(element->_joint->spring(), TunedDrag().jointStopperParameters.spring);
}

// The generator ends the instance names in spine and head instead of a bare index. GoogleTest
// needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Handles, DragSpring, ::testing::Values(SpringCase{"spine", true}, SpringCase{"head", false}),
                         [](const auto& info) { return std::string(info.param.handle); });

TEST(Drag, ReleaseRestoresTheDragValuesOfTheGrabEvenIfChangedMeanwhile) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    Rigidbody& forearm = p.Body(BoneType::LeftElbow);
    // Values set by the test itself, so the restore must bring back what the body had at the grab,
    // not a constant or a value from the parameters.
    forearm.SetDrag(0.25f);
    forearm.SetAngularDrag(0.5f);
    Vector2 at = env.ScreenOf(p.hand->transform().position());
    env.Down(at);
    env.engine->Frame();
    // Changed during the drag: the release must put back the 0.25 and 0.5 saved at the grab, and 9
    // must not survive.
    forearm.SetDrag(9.f);
    forearm.SetAngularDrag(9.f);
    env.Up(at);
    env.Frames(2);
    EXPECT_FLOAT_EQ(forearm.drag(), 0.25f);
    EXPECT_FLOAT_EQ(forearm.angularDrag(), 0.5f);
}

TEST(Drag, TouchAndReleaseInOneFrameStillRunsTheWholeDrag) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    Vector2 at = env.ScreenOf(p.hand->transform().position());
    env.Down(at);
    // Both events arrive before any frame has run. The drag still takes its steps one per frame:
    // mover placed, then released, then frozen. Dropping the touch because the finger is already
    // up would skip them all.
    env.Up(at);
    env.engine->Frame();
    ASSERT_NE(p.drag->Mover(), nullptr) << "placed once in the frame of the touch";
    EXPECT_TRUE(NoneKinematic(p));
    env.engine->Frame();
    EXPECT_EQ(p.drag->Mover(), nullptr) << "released in the next frame";
    EXPECT_EQ(env.CountRootsNamed("Mover"), 0);
    // Asks only that some bone is still simulated, that is, that the freeze has not yet come in
    // the frame of the release.
    EXPECT_FALSE(AllKinematic(p));
    env.engine->Frame();
    EXPECT_TRUE(AllKinematic(p)) << "frozen one frame after the release";
    EXPECT_EQ(CargoEnv::CountNamed(p.hand->gameObject(), "SpringConnectorDrag"), 1);
}

// The passengers a and b and the env come from the fixture. A touch on a handle of a must reach
// only a's drag handler, though both listen to the same touch.
TEST_F(TwoPassengers, EachShipmentDragsOnlyItsOwnHandles) {
    const Vector3 bPelvis = b.root->transform().position();
    Vector2 at = env.ScreenOf(a.hand->transform().position());
    env.Down(at);
    env.engine->Frame();
    EXPECT_EQ(a.drag->Dragged(), a.hand);
    EXPECT_EQ(b.drag->Dragged(), nullptr);
    EXPECT_EQ(env.CountRootsNamed("Mover"), 1) << "one touch drives one mover";
    EXPECT_TRUE(AllKinematic(b)) << "the other passenger stays frozen";
    for (int i = 1; i <= 10; ++i) {
        env.Move(at + Vector2(0.f, 20.f * i));
        env.engine->Frame();
    }
    env.Up(at + Vector2(0.f, 200.f));
    env.Frames(3);
    // Compared exactly, without a tolerance: a passenger that stays kinematic is not moved by the
    // simulation, so any difference means that the drag reached it.
    EXPECT_EQ(b.root->transform().position(), bPelvis);
    // Three is one stopper for each handle: spine, hand and head.
    EXPECT_EQ(CargoEnv::CountNamed(*b.root, "SpringConnectorDrag"), 3) << "B's stoppers untouched";
    EXPECT_EQ(CargoEnv::CountNamed(*a.root, "SpringConnectorDrag"), 3);
    EXPECT_TRUE(AllKinematic(a));
}

TEST(Drag, APressBeforeTheLastDragSettledFinishesThatDragFirst) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    Rigidbody& forearm = p.Body(BoneType::LeftElbow);
    const float dragBefore = forearm.drag();
    Vector2 hand = env.ScreenOf(p.hand->transform().position());
    env.Down(hand);
    env.Frames(3);
    env.Up(hand);
    env.engine->Frame();  // released; the freeze would come in the next frame
    env.Down(env.ScreenOf(p.head->transform().position()));
    // This one frame does two jobs in order: it finishes the hand's drag, stopper and drag values
    // included, and then starts the head's. In the other order two drags would share one body.
    env.engine->Frame();
    EXPECT_EQ(p.drag->Dragged(), p.head);
    EXPECT_EQ(env.CountRootsNamed("Mover"), 1);
    EXPECT_EQ(CargoEnv::CountNamed(p.hand->gameObject(), "SpringConnectorDrag"), 1) << "the old handle got its stopper";
    EXPECT_EQ(p.head->_joint.Get(), nullptr) << "and the new one lost its own";
    EXPECT_FLOAT_EQ(forearm.drag(), dragBefore);
    // Runs past the frame in which the first drag's freeze was due, so a freeze left pending would
    // show as kinematic bones.
    env.Frames(3);
    EXPECT_TRUE(NoneKinematic(p)) << "the old drag's freeze does not stiffen the body under the new drag";
    EXPECT_NE(p.drag->Mover(), nullptr);
    env.Up(env.ScreenOf(p.head->transform().position()));
    env.Frames(2);
    EXPECT_TRUE(AllKinematic(p));
    EXPECT_EQ(CargoEnv::CountNamed(*p.root, "SpringConnectorDrag"), 3) << "one stopper per handle at rest";
}

TEST(Drag, AReleaseAfterDraggingWasSwitchedOffLeavesTheBodySimulated) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    Vector2 at = env.ScreenOf(p.hand->transform().position());
    env.Down(at);
    env.Frames(3);
    env.Up(at);
    env.engine->Frame();
    // The launch, between the release and the freeze.
    env.handler->DisableDrag();
    // The freeze of the released drag is still outstanding here. Were it to run after this call,
    // the launched body would turn kinematic again in flight.
    env.handler->EnableRagdoll();
    env.Frames(2);
    EXPECT_TRUE(NoneKinematic(p));
    EXPECT_EQ(env.CountRootsNamed("Mover"), 0);
}

TEST(Drag, NoDragOnceTheHandlesAreSwitchedOff) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    // The screen point is taken while dragging is still on, so the press lands on the hand and is
    // refused because of the switch, not because it missed.
    Vector2 at = env.ScreenOf(p.hand->transform().position());
    env.handler->DisableDrag();
    env.engine->Frame();
    env.Down(at);
    env.engine->Frame();
    EXPECT_EQ(p.drag->Dragged(), nullptr);
    EXPECT_EQ(env.CountRootsNamed("Mover"), 0);
    EXPECT_TRUE(AllKinematic(p));
    // The touch state itself stays empty, so the press is not even noted as a touch on a handle.
    EXPECT_FALSE(env.Touch().isDown.Value());
}

TEST(Drag, APressOnTheInterfaceNeverReachesTheWorld) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    Canvas& hud = ui::CreateCanvas("Hud");
    Vector2 at = env.ScreenOf(p.hand->transform().position());
    // A button-sized image right over the hand.
    ui::CreateImage(hud.transform(), "Panel", RectDef::At({0.f, 0.f}, at, {300.f, 300.f}));
    env.Start();
    env.Down(at);
    env.engine->Frame();
    EXPECT_EQ(p.drag->Dragged(), nullptr);
    // The press is stopped in the touch input already, and not just turned down by the drag
    // handler: neither the down state nor a touched object is set.
    EXPECT_FALSE(env.Touch().isDown.Value());
    EXPECT_FALSE(env.Touch().touchObject.Value());
    EXPECT_EQ(env.CountRootsNamed("Mover"), 0);
}

}  // namespace

namespace {

TEST(Registry, BonesAndHandlesAreFoundByTheirObjectsOnceAliveAndForgottenWhenDestroyed) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.engine->Frame();
    GameObject& head = p.BoneObject(BoneType::Head);
    EXPECT_EQ(ComponentStorage::GetElement<Bone>(&head), head.Get<Bone>());
    p.ragdoll->StopDrag();
    GameObject& handle = p.hand->gameObject();
    // This reference reads as empty once the object is destroyed, whereas the id below stays
    // usable as a plain number. The lookup by id can therefore still be made when the handle is
    // gone.
    Ref<GameObject> ref(&handle);
    const int id = handle.GetInstanceID();
    // Switching the drag on and running a frame puts the handle into the storage. The next test
    // shows that a handle never switched on is not found.
    p.ragdoll->StarDrag();
    env.engine->Frame();
    EXPECT_EQ(ComponentStorage::GetElement<DragElement>(id), p.hand);
    Destroy(p.root);
    env.engine->Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(ComponentStorage::GetElement<DragElement>(id), nullptr);
}

TEST(Registry, AHandleNeverSwitchedOnIsNotRegistered) {
    // A plain GameEnv without the cargo handler, so nothing switches the handles on.
    gametest::GameEnv env;
    env.engine->AddModule<PhysicsModule>();
    PassengerAssets assets;
    Passenger p = MakePassenger(assets, {0.f, 0.725f, 0.f});
    // Two frames leave time for registering, so a null result is not merely a lookup made too
    // early.
    env.engine->RunFrames(2);
    EXPECT_EQ(ComponentStorage::GetElement<DragElement>(&p.hand->gameObject()), nullptr);
}

TEST(Drag, AShipmentDestroyedWhileDraggedLeavesNoMoverBehind) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    env.Down(env.ScreenOf(p.hand->transform().position()));
    env.Frames(2);
    ASSERT_EQ(env.CountRootsNamed("Mover"), 1);
    // The mover is a root object and no child of the passenger, so destroying the passenger does
    // not take it along; the drag has to remove it.
    env.handler->Clear();
    env.Frames(2);
    EXPECT_EQ(env.CountRootsNamed("Mover"), 0);
}

// Switched off under the finger (and not destroyed), a shipment's drag ends as a release does:
// the drag stops with the object's routines, so nothing would finish it later.
TEST(Drag, AShipmentSwitchedOffWhileDraggedGetsItsStopperBackAndFreezes) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    env.Down(env.ScreenOf(p.hand->transform().position()));
    env.Frames(2);
    ASSERT_EQ(env.CountRootsNamed("Mover"), 1);
    ASSERT_EQ(p.hand->_joint.Get(), nullptr);  // the stopper makes way for the drag
    // The objects stay in existence, so the stopper and the frozen state can still be checked,
    // unlike after Clear in the test above.
    p.root->SetActive(false);
    env.Frames(2);
    EXPECT_EQ(env.CountRootsNamed("Mover"), 0);
    EXPECT_NE(p.hand->_joint.Get(), nullptr);
    EXPECT_TRUE(p.Body(BoneType::Pelvis).isKinematic());
}

}  // namespace

namespace {

TEST(Drag, AHandleWithoutABoneReportsItselfAndStartsNothing) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    // Taken away only after the start, so the handle is set up and can be touched but has nothing
    // to pull.
    p.head->DragObject = nullptr;
    LogCapture log;
    env.Down(env.ScreenOf(p.head->transform().position()));
    env.engine->Frame();
    EXPECT_EQ(env.CountRootsNamed("Mover"), 0);
    EXPECT_TRUE(p.Body(BoneType::Pelvis).isKinematic());
    // The error has to carry the object's name, so the handle with the missing bone can be found
    // from the log.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "HeadHandle"));
    // Called directly, as no drag ran that would end in making a stopper. The same missing bone
    // must be reported here too.
    p.head->SetUpSpring(TunedDrag().jointStopperParameters);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no stopper"));
}

}  // namespace

namespace {

TEST(Drag, DraggingSwitchedOffUnderTheFingerEndsTheDragWithoutFreezing) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    Rigidbody& forearm = p.Body(BoneType::LeftElbow);
    const float dragBefore = forearm.drag();
    env.Down(env.ScreenOf(p.hand->transform().position()));
    env.Frames(3);
    // The finger is still down. The drag must end here in full, with the mover removed and the
    // drag values restored, but without the freeze a release brings, since the body is to fly on
    // simulated.
    env.handler->DisableDrag();
    env.handler->EnableRagdoll();
    env.engine->Frame();
    EXPECT_EQ(env.CountRootsNamed("Mover"), 0);
    EXPECT_FLOAT_EQ(forearm.drag(), dragBefore);
    // The freeze of an ordinary release would have come by now.
    env.Frames(2);
    EXPECT_TRUE(NoneKinematic(p));
    EXPECT_EQ(p.drag->Dragged(), nullptr);
}

// The scene frames the dragging around the drag's start and end: every drag that takes hold
// raises one start and, however it ends, one end; a touch on nothing raises neither.
TEST(Drag, EveryDragThatTakesHoldRaisesOneStartAndOneEnd) {
    // The number of drags is what both counters must reach. A play function may stop with a
    // release still unsettled, because the loop below runs three more frames before it counts.
    struct Case {
        const char* name;
        int drags;
        std::function<void(CargoEnv&, Passenger&)> play;
    };
    const Case cases[] = {
        {"a release", 1,
         [](CargoEnv& env, Passenger& p) {
             const Vector2 at = env.ScreenOf(p.hand->transform().position());
             env.Down(at);
             env.Frames(3);
             env.Up(at);
         }},
        {"a press before the last drag settled", 2,
         [](CargoEnv& env, Passenger& p) {
             const Vector2 hand = env.ScreenOf(p.hand->transform().position());
             env.Down(hand);
             env.Frames(3);
             env.Up(hand);
             env.engine->Frame();
             const Vector2 head = env.ScreenOf(p.head->transform().position());
             env.Down(head);
             env.Frames(3);
             env.Up(head);
         }},
        {"the shipment gone under the finger", 1,
         [](CargoEnv& env, Passenger& p) {
             env.Down(env.ScreenOf(p.hand->transform().position()));
             env.Frames(2);
             env.handler->Clear();
         }},
        {"a touch on nothing", 0,
         [](CargoEnv& env, Passenger&) {
             // A point near the corner of the screen, away from the handles, so no drag takes hold
             // and neither event is raised.
             env.Down({5.f, 5.f});
             env.Frames(2);
             env.Up({5.f, 5.f});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CargoEnv env;
        Passenger p = env.Add({0.f, 0.725f, 0.f});
        env.Start();
        int started = 0, ended = 0;
        Connection s = DragRigidHandler::DragStarted().Subscribe([&] { ++started; });
        Connection e = DragRigidHandler::DragEnded().Subscribe([&] {
            // Checked before counting. For two drags the pairs (ended, started) seen here are (0,
            // 1) and (1, 2); an end raised first would see (0, 0) and fail.
            EXPECT_LT(ended, started) << "an end before its start";
            ++ended;
        });
        c.play(env, p);
        env.Frames(3);
        EXPECT_EQ(started, c.drags);
        EXPECT_EQ(ended, c.drags);
        // The events belong to the class and not to this env, while the lambdas refer to counters
        // that live for one pass of the loop. They are taken off before those counters go.
        s.Disconnect();
        e.Disconnect();
    }
}

}  // namespace
