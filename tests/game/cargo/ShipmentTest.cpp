// The shipment handler: shipments falling off, the verdicts, and lists holding destroyed ones.
#include "tests/game/cargo/CargoTestSupport.h"

using namespace cargotest;

namespace {

// Asks each bone's rigidbody, so one kinematic limb is enough to make this false. A ragdoll with
// no bones gives true.
bool Simulated(const Passenger& p) {
    for (const Ref<Bone>& b : p.ragdoll->Bones())
        if (b->Physics()->rigidbody()->isKinematic()) return false;
    return true;
}
// Not the negation of Simulated: a ragdoll with some kinematic and some simulated bones gives
// false from both, so a test has to ask for the state it means.
bool Frozen(const Passenger& p) {
    for (const Ref<Bone>& b : p.ragdoll->Bones())
        if (!b->Physics()->rigidbody()->isKinematic()) return false;
    return true;
}

// Counts the verdicts raised after Watch is called. The subscribed lambdas hold this, so a Counter
// must stay where it is once it watches and must not be copied in its place.
struct Counter {
    int defeats = 0, victories = 0;
    void Watch(GameEventsHolder& e) {
        e.Defeat.Subscribe([this] { ++defeats; });
        e.Victory.Subscribe([this] { ++victories; });
    }
};

TEST(ShipmentHandler, TheOnlyShipmentFallingLosesTheLevelAndIsLeftWithTheGround) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    Counter c;
    c.Watch(*env.events);
    // Copied before the fall, because OnFell changes the parent. Comparing the world position
    // afterwards shows that the local position was adjusted to the new parent.
    const Vector3 where = p.root->transform().position();
    env.handler->OnFell(p.shipment);
    EXPECT_EQ(c.defeats, 1);
    EXPECT_FALSE(env.events->IsStarted);
    EXPECT_EQ(env.logic->LastFailCause(), FailCause::Fell);
    EXPECT_TRUE(env.handler->Shipments.empty());
    EXPECT_EQ(p.root->transform().parent(), env.ground);
    EXPECT_EQ(p.root->transform().position(), where) << "re-parented keeping its place";
    EXPECT_TRUE(Simulated(p));
}

TEST(ShipmentHandler, WithTwoShipmentsOnlyTheSecondFallLosesTheLevel) {
    CargoEnv env;
    Passenger a = env.Add({-0.6f, 0.725f, 0.f}, "A");
    Passenger b = env.Add({0.6f, 0.725f, 0.f}, "B");
    env.Start();
    Counter c;
    c.Watch(*env.events);
    env.handler->OnFell(a.shipment);
    EXPECT_EQ(c.defeats, 0);
    EXPECT_TRUE(env.events->IsStarted);
    // An ASSERT, since the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(env.handler->Shipments.size(), 1u);
    EXPECT_EQ(env.handler->Shipments[0].Get(), b.shipment);
    EXPECT_EQ(a.root->transform().parent(), env.ground);
    EXPECT_TRUE(Simulated(a));
    EXPECT_TRUE(Frozen(b)) << "the cargo on board is untouched";

    // The list goes from one entry to none here, and that is what turns this fall into a defeat.
    // The first fall left B on board and raised nothing.
    env.handler->OnFell(b.shipment);
    EXPECT_EQ(c.defeats, 1);
    EXPECT_TRUE(env.handler->Shipments.empty()) << "the defeat found nothing more on board";
    // A shipment falling again once the level is over is ignored by the controller.
    env.handler->OnFell(a.shipment);
    EXPECT_EQ(c.defeats, 1);
}

TEST(ShipmentHandler, VictoryFreezesTheCargoAndDefeatLeavesItWithTheGround) {
    {
        CargoEnv env;
        Passenger a = env.Add({-0.6f, 0.725f, 0.f}, "A");
        Passenger b = env.Add({0.6f, 0.725f, 0.f}, "B");
        env.Start();
        // Sets the bodies free first. After Start the cargo is still kinematic, so without this
        // call the Frozen checks below would hold even if the victory did nothing.
        env.handler->EnableRagdoll();
        env.logic->LevelWin();
        EXPECT_TRUE(Frozen(a));
        EXPECT_TRUE(Frozen(b));
        EXPECT_EQ(a.root->transform().parent(), nullptr) << "carried away with the rocket, not left behind";
    }
    {
        CargoEnv env;
        Passenger a = env.Add({-0.6f, 0.725f, 0.f}, "A");
        Passenger b = env.Add({0.6f, 0.725f, 0.f}, "B");
        env.Start();
        env.logic->LevelFail();  // the fuel ran out, say
        // Here nobody called EnableRagdoll or OnFell, so both the simulated bodies and the new
        // parent come from the defeat itself.
        for (Passenger* p : {&a, &b}) {
            EXPECT_TRUE(Simulated(*p));
            EXPECT_EQ(p->root->transform().parent(), env.ground);
        }
        EXPECT_EQ(env.handler->Shipments.size(), 2u) << "a defeat leaves the list to the next level's construction";
    }
}

TEST(ShipmentHandler, DestroyedShipmentsInTheListAreSkipped) {
    CargoEnv env;
    Passenger a = env.Add({-0.6f, 0.725f, 0.f}, "A");
    Passenger b = env.Add({0.6f, 0.725f, 0.f}, "B");
    env.Start();
    // The object is gone after the next frame, but its entry stays: Shipments[0] is then an empty
    // reference in front of the living B. Each handler call below has to step over it and still
    // reach B.
    Destroy(a.root);
    env.engine->Frame();
    ASSERT_FALSE(env.handler->Shipments[0]);
    env.handler->EnableDrag();
    env.handler->SetDragParameters();
    env.handler->SetFlyParameters();
    // Two edge cases in one call: no parameter set at all, and a destroyed entry in the list. It
    // only has to return.
    env.handler->SetParameters(nullptr);
    env.handler->EnableRagdoll();
    EXPECT_TRUE(Simulated(b));
    // One transform for a list of two entries: the result leaves the destroyed shipment out and
    // puts no null in its place.
    EXPECT_EQ(env.handler->ShipmentTransforms(), std::vector<Transform*>{&b.root->transform()});
    Counter c;
    c.Watch(*env.events);
    // The list still holds A's empty entry beside B. Were the entries merely counted, one would
    // seem to remain after this fall and no defeat would come.
    env.handler->OnFell(b.shipment);
    EXPECT_EQ(c.defeats, 1) << "a destroyed entry is no cargo on board";
}

TEST(ShipmentHandler, ADestroyedShipmentIsTakenOutWithoutFailingTwice) {
    CargoEnv env;
    Passenger a = env.Add({-0.6f, 0.725f, 0.f}, "A");
    Passenger b = env.Add({0.6f, 0.725f, 0.f}, "B");
    env.Start();
    Counter c;
    c.Watch(*env.events);
    // Unlike OnFell, OnLost only takes the shipment off the list and leaves its parent alone. B is
    // still on board, so the level goes on.
    env.handler->OnLost(a.shipment);
    EXPECT_EQ(c.defeats, 0);
    EXPECT_EQ(env.handler->Shipments.size(), 1u);
    EXPECT_EQ(a.root->transform().parent(), nullptr) << "lost, not left with the ground";
    env.handler->OnFell(b.shipment);
    EXPECT_EQ(c.defeats, 1);
    // B left the list in OnFell, so this second report about the same shipment finds nothing to
    // take out and the count stays at 1.
    env.handler->OnLost(b.shipment);  // fell first, destroyed afterwards
    EXPECT_EQ(c.defeats, 1);
}

TEST(ShipmentHandler, DragIsOffBeforeTheFirstFrameAndFollowsTheHandlerAfter) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.handler->EnableDrag();  // whatever the template did, the handler's first frame switches it off
    env.engine->Frame();
    // The preparation state (entered in the controller's first frame, after the handler's) has
    // switched dragging on again.
    EXPECT_TRUE(p.hand->gameObject().activeSelf());
    // The switch has to reach both places that hold the state: the game object of each drag
    // element and the ragdoll's own flag.
    env.handler->DisableDrag();
    for (DragElement* e : {p.hand, p.spine, p.head}) EXPECT_FALSE(e->gameObject().activeSelf());
    EXPECT_FALSE(p.ragdoll->DragEnabled());
    env.handler->EnableDrag();
    for (DragElement* e : {p.hand, p.spine, p.head}) EXPECT_TRUE(e->gameObject().activeSelf());
}

TEST(ShipmentHandler, ClearDestroysEveryListedShipment) {
    CargoEnv env;
    Passenger a = env.Add({-0.6f, 0.725f, 0.f}, "A");
    Passenger b = env.Add({0.6f, 0.725f, 0.f}, "B");
    env.Start();
    // Taken before Clear, because the raw pointers in a and b say nothing about destruction, while
    // a Ref reads as false once its object is gone.
    Ref<GameObject> ra(a.root), rb(b.root);
    env.handler->Clear();
    EXPECT_TRUE(env.handler->Shipments.empty());
    // The list is empty as soon as Clear returns, but the objects are checked only after a frame
    // has carried out the destruction.
    env.engine->Frame();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    // A second Clear on the empty list must do nothing.
    env.handler->Clear();
    EXPECT_TRUE(env.handler->Shipments.empty());
}

// Notes the order in which logic pieces are initialised.
class NotingLogic : public ShipmentLogic {
public:
    // Points at the test's own vector. It has to be set before Init runs, since Init writes
    // through it unchecked.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void Init() override { log->push_back(name); }
};

TEST(Shipment, InitializeRunsEveryLogicPieceInOrderThroughGroups) {
    gametest::GameEnv env;
    GameObject& root = env.engine->CreateObject("Crate");
    std::vector<std::string> log;
    // Adds one more logic component to the same object and returns its address, so that the lists
    // below can arrange the pieces freely.
    auto piece = [&](const char* name) {
        auto& l = root.Add<NotingLogic>();
        l.log = &log;
        l.name = name;
        return &l;
    };
    auto& shipment = root.Add<Shipment>();
    auto& group = root.Add<ShipmentLogicHandler>();
    NotingLogic* first = piece("first");
    NotingLogic* inner1 = piece("inner1");
    NotingLogic* inner2 = piece("inner2");
    NotingLogic* last = piece("last");
    group.logicElement = {inner1, inner2};
    // The group stands between first and last, so its two inner pieces must run at that place and
    // not after the outer list. The null entry must be skipped without ending the run, or last
    // would be missing from the log.
    shipment.logicElements = {first, &group, nullptr, last};
    shipment.Initialize();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "inner1", "inner2", "last"}));
}

TEST(Shipment, ActivateRigidPicksTheRagdollOperationByMode) {
    CargoEnv env;
    Passenger p = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    // Only the named bone is set free in this mode; the pelvis stays kinematic and holds the body
    // in place.
    p.shipment->ActivateRigid({BoneType::Head}, MoveTypePelv::Kinematic);
    EXPECT_FALSE(p.Body(BoneType::Head).isKinematic());
    EXPECT_TRUE(p.Body(BoneType::Pelvis).isKinematic());
    // With Rotate the pelvis is simulated as well, but its rotation is locked by a constraint.
    p.shipment->ActivateRigid({BoneType::Head}, MoveTypePelv::Rotate);
    EXPECT_FALSE(p.Body(BoneType::Pelvis).isKinematic());
    EXPECT_EQ(p.Body(BoneType::Pelvis).constraints(), Freeze::Rotation);
}

}  // namespace

namespace {

// Built on the bare GameEnv, without a game controller. In the test with CargoEnv the preparation
// state switches dragging on again within the same frame; here nothing does, so the handler's own
// switching off stays visible.
TEST(ShipmentHandler, ItsFirstFrameSwitchesTheListedShipmentsDragOff) {
    gametest::GameEnv env;
    env.engine->AddModule<PhysicsModule>();
    PassengerAssets assets;
    Passenger p = MakePassenger(assets, {0.f, 0.725f, 0.f});
    p.ragdoll->StarDrag();
    auto& handler = env.engine->CreateObject("Shipments").Add<ShipmentHandler>();
    handler.Shipments.emplace_back(p.shipment);
    // Has to exist before the frame, as the warning is logged while the handler's first frame
    // runs.
    LogCapture log;
    env.engine->Frame();
    EXPECT_FALSE(p.hand->gameObject().activeSelf());
    EXPECT_FALSE(p.ragdoll->DragEnabled());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no game controller"));
    EXPECT_EQ(ShipmentHandler::Instance, &handler);
    // Instance must not outlive the handler: it is null again once the frame has destroyed the
    // object.
    Destroy(&handler.gameObject());
    env.engine->Frame();
    EXPECT_EQ(ShipmentHandler::Instance, nullptr);
}

}  // namespace

namespace {

// Two passengers whose providers name different parameter sets: the handler's calls must reach
// each through its own provider, not apply one shipment's set to all.
RagdollSettings Entry(BoneType type, float mass, float drag) {
    // Only three fields are written; the others keep the defaults of RagdollSettings.
    RagdollSettings s;
    s.type = type;
    s.mass = mass;
    s.drag = drag;
    return s;
}

// One row of the parameterised test. The member pointer lets a single test body run either handler
// call.
struct SetCase {
    const char* name;
    void (ShipmentHandler::*call)();
    float headA, armA, headB, armB;  // masses; each drag is a tenth of its mass
};

class ShipmentHandlerSets : public ::testing::TestWithParam<SetCase> {};

TEST_P(ShipmentHandlerSets, EachShipmentGetsItsOwnProvidersSet) {
    CargoEnv env;
    // Builds the callback that fills a passenger's assets. The inner lambda copies the four
    // masses, because it runs after sets has returned and its parameters are gone.
    auto sets = [](float headDefault, float armDefault, float headFly, float armFly) {
        return [=](Passenger&, PassengerAssets& a) {
            a.defaults.ragdollData = {Entry(BoneType::Head, headDefault, headDefault / 10.f),
                                      Entry(BoneType::LeftElbow, armDefault, armDefault / 10.f)};
            a.fly.ragdollData = {Entry(BoneType::Head, headFly, headFly / 10.f),
                                 Entry(BoneType::LeftElbow, armFly, armFly / 10.f)};
        };
    };
    // All eight masses of the two passengers differ, so a value from the wrong passenger, bone or
    // set cannot pass for the right one.
    Passenger a = env.Add({-0.6f, 0.725f, 0.f}, "A", sets(2.f, 1.5f, 4.f, 3.f));
    Passenger b = env.Add({0.6f, 0.725f, 0.f}, "B", sets(6.f, 5.5f, 8.f, 7.f));
    env.Start();
    // Whatever the preparation applied already: the call under test must write every value.
    for (Passenger* p : {&a, &b})
        for (BoneType t : {BoneType::Head, BoneType::LeftElbow}) {
            // 9.5 is none of the expected masses, and the expected drags lie between 0.15 and 0.8,
            // so a value the call fails to write is noticed.
            p->Body(t).SetMass(9.5f);
            p->Body(t).SetDrag(9.5f);
        }

    // Read after Start and before the call, so that a later difference can only come from the call
    // under test.
    const float pelvisA = a.Body(BoneType::Pelvis).mass(), pelvisB = b.Body(BoneType::Pelvis).mass();

    (env.handler->*GetParam().call)();
    // In the Drag case this asks for 2 and 1.5 on A and 6 and 5.5 on B; in the Fly case for 4 and
    // 3, then 8 and 7.
    const struct {
        Passenger* p;
        BoneType bone;
        float mass;
    } expected[] = {{&a, BoneType::Head, GetParam().headA},
                    {&a, BoneType::LeftElbow, GetParam().armA},
                    {&b, BoneType::Head, GetParam().headB},
                    {&b, BoneType::LeftElbow, GetParam().armB}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.p->root->name + " " + content::kRagdollBoneNames[static_cast<int>(e.bone)]);
        EXPECT_FLOAT_EQ(e.p->Body(e.bone).mass(), e.mass);
        // The sets were filled by the same rule: a head mass of 2 goes with a drag of 0.2.
        EXPECT_FLOAT_EQ(e.p->Body(e.bone).drag(), e.mass / 10.f);
    }
    // Bones neither set names keep their values.
    EXPECT_FLOAT_EQ(a.Body(BoneType::Pelvis).mass(), pelvisA);
    EXPECT_FLOAT_EQ(b.Body(BoneType::Pelvis).mass(), pelvisB);
}

// The masses here repeat those given to sets in the test body, so the two places must change
// together. The last argument turns the case name into the test's suffix, and such names must be
// unique within the suite.
INSTANTIATE_TEST_SUITE_P(Calls, ShipmentHandlerSets,
                         ::testing::Values(SetCase{"Drag", &ShipmentHandler::SetDragParameters, 2.f, 1.5f, 6.f, 5.5f},
                                           SetCase{"Fly", &ShipmentHandler::SetFlyParameters, 4.f, 3.f, 8.f, 7.f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
