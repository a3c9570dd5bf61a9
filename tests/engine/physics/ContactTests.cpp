// Contact events: trigger and collision enter/exit, exits after removal, stable order, materials.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace engine::testing {
namespace {

// Runs small scenes in a PhysicsWorld and checks which contact events each step reports, then how
// the bounciness and friction of two touching shapes combine. Events boils the world's current
// report down to Seen values, and StepUntilEvent steps until such a report is not empty. A report
// covers only the latest step, so tests that need the whole history gather it after every Step.
// Expected lists are compared whole, which checks the order and the absence of extra events as
// well as the events themselves.
struct Seen {
    ContactEventType type;
    // User ids of the two shapes, not of their bodies. The expected lists put the lower id first,
    // whichever shape was created first or moves.
    uint64_t a, b;
    friend bool operator==(const Seen&, const Seen&) = default;
};

std::vector<Seen> Events(const PhysicsWorld& w) {
    std::vector<Seen> out;
    for (const ContactEvent& e : w.ContactEvents()) out.push_back({e.type, e.shapeUserA, e.shapeUserB});
    return out;
}

// Steps until an event shows up (or the limit), returning the step's events.
std::vector<Seen> StepUntilEvent(PhysicsWorld& w, int limit) {
    for (int i = 0; i < limit; ++i) {
        w.Step(kDt);
        // Returns without stepping again, so the caller can still read the full event and its
        // points from the world.
        if (!w.ContactEvents().empty()) return Events(w);
    }
    // An empty list means the limit ran out, which fails a caller's comparison with the events it
    // expects.
    return {};
}

const ContactEventType kEnter = ContactEventType::CollisionEnter;
const ContactEventType kExit = ContactEventType::CollisionExit;
const ContactEventType kTEnter = ContactEventType::TriggerEnter;
const ContactEventType kTExit = ContactEventType::TriggerExit;

TEST(Collision, EnterOnceWithPointsAndImpactVelocityThenExitWhenLifted) {
    PhysicsWorld w;
    Ground(w, 1);
    // Radius 0.25 at height 1.25 puts the underside at y = 1, one unit above the ground's top
    // face.
    const BodyId ball = Sphere(w, {0, 1.25f, 0}, 0.25f, 1.f, 2);
    const std::vector<Seen> first = StepUntilEvent(w, 100);
    ASSERT_EQ(first, (std::vector<Seen>{{kEnter, 1, 2}}));
    const ContactEvent& e = w.ContactEvents()[0];
    EXPECT_FALSE(e.bodyA);  // the ground has no body
    EXPECT_EQ(e.bodyB, ball);
    EXPECT_EQ(e.bodyUserB, 2u);
    // Fell 1 unit: about sqrt(2 g h) = 4.4, A (ground) minus B (ball) points up.
    EXPECT_NEAR(e.relativeVelocity.y, 4.4f, 0.3f);
    // An event's points are a run in the world's shared point list, starting at firstPoint. The
    // assertion ends the test before an event without points is used as an index.
    ASSERT_GE(e.pointCount, 1u);
    const ContactPoint& p = w.ContactPoints()[e.firstPoint];
    EXPECT_NEAR(p.point.y, 0.f, 0.05f);
    EXPECT_NEAR(p.normal.y, -1.f, 1e-3f);  // from B (ball) towards A (ground)

    StepN(w, 100);  // resting: no more events
    // Looks after every step, because an event from an earlier step would no longer be in the
    // report at the end.
    for (int i = 0; i < 100; ++i) {
        w.Step(kDt);
        ASSERT_TRUE(w.ContactEvents().empty());
    }
    w.SetPose(ball, {0, 3, 0}, Quat::Identity());
    w.Step(kDt);
    EXPECT_EQ(Events(w), (std::vector<Seen>{{kExit, 1, 2}}));
}

TEST(Trigger, EnterAndExitWithoutSlowingTheBody) {
    PhysicsWorld w;
    ShapeDef zone;
    // Box takes half extents, so with its centre at y = 2 the zone spans y = 1.5 to 2.5.
    zone.geometry = ShapeGeometry::Box({1, 0.5f, 1});
    zone.center = {0, 2, 0};
    zone.isTrigger = true;
    zone.userId = 5;
    // The null body id makes this a static shape that belongs to no body.
    w.CreateShape({}, zone);
    const BodyId ball = Sphere(w, {0, 4, 0}, 0.25f, 1.f, 9);
    std::vector<Seen> all;
    // 80 steps of 0.02 s are 1.6 s, a fall of about 12.5 units. The ball touches the zone after
    // 1.25 units and has left it after 2.75, so both events fall inside the loop.
    for (int i = 0; i < 80; ++i) {
        w.Step(kDt);
        const std::vector<Seen> e = Events(w);
        all.insert(all.end(), e.begin(), e.end());
    }
    EXPECT_EQ(all, (std::vector<Seen>{{kTEnter, 5, 9}, {kTExit, 5, 9}}));
    // 9.81 * 1.6 is about 15.7 units per second. Any push from the zone would leave the ball
    // slower than that.
    EXPECT_NEAR(w.GetLinearVelocity(ball).y, -9.81f * 80 * kDt, 1e-3f);  // free fall throughout
}

TEST(Trigger, KinematicTriggerOnABodyMeetsStaticShapes) {
    PhysicsWorld w;
    Ground(w, 1);
    const BodyId probe = Sphere(w, {0, 3, 0}, 0.1f, 1.f, 2, BodyType::Kinematic);
    ShapeDef sensor;
    sensor.geometry = ShapeGeometry::Sphere(0.3f);
    sensor.isTrigger = true;
    sensor.userId = 3;
    w.CreateShape(probe, sensor);
    w.Step(kDt);
    // The sensor surrounds the probe's own solid sphere, so the empty report also shows that
    // shapes of one body do not report each other.
    EXPECT_TRUE(w.ContactEvents().empty());
    // At height 0.2 the solid sphere (radius 0.1) still clears the ground by 0.1, while the sensor
    // (radius 0.3) reaches 0.1 below its top face. Only the sensor can account for the event.
    w.MovePosition(probe, {0, 0.2f, 0});
    w.Step(kDt);
    EXPECT_EQ(Events(w), (std::vector<Seen>{{kTEnter, 1, 3}}));
}

TEST(Trigger, SleepingBodyInsideStaysInside) {
    PhysicsWorld w;
    Ground(w, 1);
    ShapeDef zone;
    zone.geometry = ShapeGeometry::Box({2, 2, 2});
    zone.isTrigger = true;
    zone.userId = 5;
    w.CreateShape({}, zone);
    const BodyId crate = Box(w, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 1.f, 9);
    std::vector<Seen> all;
    for (int i = 0; i < 300; ++i) {
        w.Step(kDt);
        const std::vector<Seen> e = Events(w);
        all.insert(all.end(), e.begin(), e.end());
    }
    EXPECT_TRUE(w.IsSleeping(crate));
    // The crate starts inside the zone and falls asleep there. If sleeping ended the overlap, a
    // TriggerExit would show up in this list. The zone also overlaps the ground, but two static
    // shapes give no event.
    EXPECT_EQ(all, (std::vector<Seen>{{kEnter, 1, 9}, {kTEnter, 5, 9}}));
}

// Removing or disabling either side of a touching pair gives its exit at the next report.
struct RemovalCase {
    const char* name;
    // A plain function pointer, which the table's lambdas convert to because they capture nothing.
    // Each row gets all the handles and uses the one it needs.
    void (*remove)(PhysicsWorld&, BodyId ball, ShapeId ballShape, ShapeId ground);
    // Also picks the scene: TriggerEnter turns the ground into a trigger, CollisionEnter keeps it
    // solid.
    ContactEventType enterType;
};

class Removal : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(Removal, GivesTheExit) {
    const RemovalCase c = GetParam();
    PhysicsWorld w;
    const bool trigger = c.enterType == kTEnter;
    ShapeDef groundDef;
    groundDef.geometry = ShapeGeometry::Box({5, 0.5f, 5});
    groundDef.center = {0, -0.5f, 0};
    groundDef.userId = 1;
    groundDef.isTrigger = trigger;
    const ShapeId ground = w.CreateShape({}, groundDef);
    BodyDef def;
    // On solid ground the ball starts just touching, at its radius of 0.25. In the trigger case it
    // starts 0.05 deep and without gravity, since nothing would hold it up and falling through
    // would cause an exit of its own.
    def.position = {0, trigger ? 0.2f : 0.25f, 0};
    def.useGravity = !trigger;
    def.userId = 2;
    const BodyId ball = w.CreateBody(def);
    ShapeDef ballDef;
    ballDef.geometry = ShapeGeometry::Sphere(0.25f);
    ballDef.userId = 2;
    const ShapeId ballShape = w.CreateShape(ball, ballDef);
    ASSERT_EQ(StepUntilEvent(w, 50), (std::vector<Seen>{{c.enterType, 1, 2}}));
    // The pair has to be silent while it lasts, so that the exit below can only come from the
    // removal.
    StepN(w, 5);
    ASSERT_TRUE(w.ContactEvents().empty());

    c.remove(w, ball, ballShape, ground);
    w.Step(kDt);
    const ContactEventType exitType = trigger ? kTExit : kExit;
    ASSERT_EQ(Events(w), (std::vector<Seen>{{exitType, 1, 2}})) << c.name;
    const ContactEvent& e = w.ContactEvents()[0];
    // The exit still carries the ids of both shapes, even when one of them has been destroyed by
    // now.
    EXPECT_EQ(e.shapeA, ground);
    EXPECT_EQ(e.shapeB, ballShape);
    w.Step(kDt);
    EXPECT_TRUE(w.ContactEvents().empty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Removal,
    ::testing::Values(
        RemovalCase{"destroy shape", [](PhysicsWorld& w, BodyId, ShapeId s, ShapeId) { w.DestroyShape(s); }, kEnter},
        RemovalCase{"destroy body", [](PhysicsWorld& w, BodyId b, ShapeId, ShapeId) { w.DestroyBody(b); }, kEnter},
        RemovalCase{"disable shape", [](PhysicsWorld& w, BodyId, ShapeId s, ShapeId) { w.SetEnabled(s, false); }, kEnter},
        RemovalCase{"destroy ground", [](PhysicsWorld& w, BodyId, ShapeId, ShapeId g) { w.DestroyShape(g); }, kEnter},
        RemovalCase{"disable ground", [](PhysicsWorld& w, BodyId, ShapeId, ShapeId g) { w.SetEnabled(g, false); }, kEnter},
        RemovalCase{"destroy in trigger", [](PhysicsWorld& w, BodyId b, ShapeId, ShapeId) { w.DestroyBody(b); }, kTEnter},
        RemovalCase{"disable trigger", [](PhysicsWorld& w, BodyId, ShapeId, ShapeId g) { w.SetEnabled(g, false); }, kTEnter}));

TEST(Collision, ReenablingGivesANewEnter) {
    PhysicsWorld w;
    const ShapeId ground = Ground(w, 1);
    Sphere(w, {0, 0.25f, 0}, 0.25f, 1.f, 2);
    ASSERT_EQ(StepUntilEvent(w, 10), (std::vector<Seen>{{kEnter, 1, 2}}));
    w.SetEnabled(ground, false);
    w.Step(kDt);
    ASSERT_EQ(Events(w), (std::vector<Seen>{{kExit, 1, 2}}));
    // In the one step without ground the ball drops only about 9.81 * 0.02 * 0.02 = 0.004 units,
    // so it is still in touch when the ground returns.
    w.SetEnabled(ground, true);
    w.Step(kDt);
    EXPECT_EQ(Events(w), (std::vector<Seen>{{kEnter, 1, 2}}));
}

TEST(Collision, SwitchingToTriggerTradesCollisionForTrigger) {
    PhysicsWorld w;
    const ShapeId ground = Ground(w, 1);
    BodyDef def;
    def.position = {0, 0.25f, 0};
    // Without gravity the ball stays in place once the ground no longer holds it, so the overlap
    // lasts and becomes a trigger pair.
    def.useGravity = false;
    const BodyId ball = w.CreateBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::Sphere(0.25f);
    shape.userId = 2;
    w.CreateShape(ball, shape);
    ASSERT_EQ(StepUntilEvent(w, 10), (std::vector<Seen>{{kEnter, 1, 2}}));
    w.SetTrigger(ground, true);
    w.Step(kDt);
    // Both events belong to the same step, with the exit of the old kind ahead of the enter of the
    // new one.
    EXPECT_EQ(Events(w), (std::vector<Seen>{{kExit, 1, 2}, {kTEnter, 1, 2}}));
}

TEST(Collision, EventsComeSortedByUserIdWhateverTheCreationOrder) {
    PhysicsWorld w;
    Ground(w, 50);
    // Created in a shuffled order, all landing in the same step.
    const uint64_t users[] = {70, 20, 90, 10, 60};
    // Equal heights make the five land together, and a spacing of 2 keeps them from touching each
    // other. StepUntilEvent returns one step's events, so a ball landing later would be missing
    // from the list.
    for (int i = 0; i < 5; ++i) Sphere(w, {float(i) * 2.f, 0.5f, 0}, 0.25f, 1.f, users[i]);
    const std::vector<Seen> e = StepUntilEvent(w, 30);
    // Ids are ordered within a pair first, so the ground (50) comes second against 10 and 20 but
    // first against 60, 70 and 90. The pairs are then sorted by first id and by second.
    EXPECT_EQ(e, (std::vector<Seen>{{kEnter, 10, 50}, {kEnter, 20, 50}, {kEnter, 50, 60}, {kEnter, 50, 70},
                                    {kEnter, 50, 90}}));
}

TEST(Collision, CompoundChildrenReportSeparately) {
    PhysicsWorld w;
    Ground(w, 1);
    BodyDef def;
    // The lower boxes start 0.1 above the ground and soon land. The top box stays a full unit
    // higher than they do, so it must give no event.
    def.position = {0, 0.6f, 0};
    const BodyId body = w.CreateBody(def);
    ShapeDef left;
    left.geometry = ShapeGeometry::Box({0.5f, 0.5f, 0.5f});
    left.center = {-1, 0, 0};
    left.userId = 10;
    ShapeDef right = left;
    right.center = {1, 0, 0};
    right.userId = 11;
    ShapeDef top = left;
    top.center = {0, 1, 0};
    top.userId = 12;
    w.CreateShape(body, left);
    w.CreateShape(body, right);
    w.CreateShape(body, top);
    std::vector<Seen> all;
    for (int i = 0; i < 30; ++i) {
        w.Step(kDt);
        const std::vector<Seen> e = Events(w);
        all.insert(all.end(), e.begin(), e.end());
    }
    EXPECT_EQ(all, (std::vector<Seen>{{kEnter, 1, 10}, {kEnter, 1, 11}}));
}

TEST(Collision, KinematicAndStaticNeverReportEachOther) {
    PhysicsWorld w;
    Ground(w, 1);
    const BodyId k = Box(w, {0, 2, 0}, {0.5f, 0.5f, 0.5f}, 1.f, 2, BodyType::Kinematic);
    // Puts the box's underside at y = -0.1, a real overlap with the ground that would be reported
    // if either side were dynamic.
    w.MovePosition(k, {0, 0.4f, 0});
    StepN(w, 5);
    EXPECT_TRUE(w.ContactEvents().empty());
}

// ---------------------------------------------------------------------------------------------
// Materials

struct BounceCase {
    float a, b;
    CombineMode modeA, modeB;
    float expected;  // combined bounciness
};

class Bounce : public ::testing::TestWithParam<BounceCase> {};

TEST_P(Bounce, CombinesByTheStrongerRule) {
    const BounceCase c = GetParam();
    PhysicsWorld w;
    ShapeDef ground;
    ground.geometry = ShapeGeometry::Box({5, 0.5f, 5});
    ground.center = {0, -0.5f, 0};
    ground.material.bounciness = c.a;
    ground.material.bounceCombine = c.modeA;
    w.CreateShape({}, ground);
    BodyDef def;
    def.position = {0, 0.3f, 0};
    def.linearVelocity = {0, -5, 0};
    def.useGravity = false;
    const BodyId ball = w.CreateBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::Sphere(0.25f);
    shape.material.bounciness = c.b;
    shape.material.bounceCombine = c.modeB;
    w.CreateShape(ball, shape);
    StepN(w, 10);
    // The ball starts 0.05 above the ground at 5 units per second and hits within the first step.
    // With no gravity it keeps its rebound speed: a combined 0.6 gives 5 * 0.6 = 3.
    EXPECT_NEAR(w.GetLinearVelocity(ball).y, 5.f * c.expected, 0.05f);
}

// For 0.8 and 0.4 the average is 0.6, the minimum 0.4, the product 0.32 and the maximum 0.8, so
// the result tells which mode was used. Where the modes differ, Minimum and Multiply each win over
// Average, and Maximum wins over Multiply.
INSTANTIATE_TEST_SUITE_P(Table, Bounce,
                         ::testing::Values(BounceCase{0.8f, 0.4f, CombineMode::Average, CombineMode::Average, 0.6f},
                                           BounceCase{0.8f, 0.4f, CombineMode::Minimum, CombineMode::Average, 0.4f},
                                           BounceCase{0.8f, 0.4f, CombineMode::Average, CombineMode::Multiply, 0.32f},
                                           BounceCase{0.8f, 0.4f, CombineMode::Multiply, CombineMode::Maximum, 0.8f},
                                           BounceCase{0.f, 0.f, CombineMode::Average, CombineMode::Average, 0.f}));

TEST(Friction, AverageOfTheDefaultsHoldsACrateOnASlope) {
    // Friction 0.6 each side averages to 0.6: holds on a 25 degree slope (tan = 0.47), slides on
    // 35 (tan = 0.70). Bullet's own product rule would give 0.36 and slide on both.
    for (float degrees : {25.f, 35.f}) {
        PhysicsWorld w;
        ShapeDef slope;
        slope.geometry = ShapeGeometry::Box({5, 0.5f, 5});
        slope.rotation = Quat::Euler(0, 0, degrees);
        slope.center = slope.rotation * Vector3(0, -0.5f, 0);  // top face through the origin
        w.CreateShape({}, slope);
        const Quaternion tilt = Quat::Euler(0, 0, degrees);
        const BodyId crate = Box(w, tilt * Vector3(0, 0.26f, 0), {0.25f, 0.25f, 0.25f});
        // Turns the crate to match the slope and sets it flush on the face, 0.25 being its half
        // height. Movement is measured from this pose, not from where it was created.
        w.SetPose(crate, tilt * Vector3(0, 0.25f, 0), tilt);
        StepN(w, 100);
        const float moved = glm::length(w.GetPosition(crate) - tilt * Vector3(0, 0.25f, 0));
        if (degrees < 30.f) { EXPECT_LT(moved, 0.05f); }
        else { EXPECT_GT(moved, 0.5f); }
    }
}

TEST(Friction, MixedMaterialsInOneCompoundApplyPerChild) {
    // A slab with a slippery half and a grippy half slides down a 35 degree slope that holds it
    // when both halves grip. The slab rests on eight contacts, so how its weight splits between
    // the halves is the solver's rounding (it differs between processors): the grippy half alone
    // holds it only with more than tan 35 = 70 % of the weight, well away from the even split.
    for (bool mixed : {false, true}) {
        PhysicsWorld w;
        ShapeDef slope;
        slope.geometry = ShapeGeometry::Box({10, 0.5f, 10});
        slope.rotation = Quat::Euler(0, 0, 35);
        slope.center = slope.rotation * Vector3(0, -0.5f, 0);
        slope.material.friction = 1.f;
        w.CreateShape({}, slope);
        const Quaternion tilt = Quat::Euler(0, 0, 35);
        BodyDef def;
        def.position = tilt * Vector3(0, 0.25f, 0);
        def.rotation = tilt;
        const BodyId slab = w.CreateBody(def);
        ShapeDef a;
        a.geometry = ShapeGeometry::Box({0.5f, 0.25f, 0.5f});
        a.center = {0, 0, -0.5f};
        a.material.friction = 1.f;
        ShapeDef b = a;
        // The halves lie side by side along z, the axis the slope is tilted about, so both meet
        // the slope at the same height.
        b.center = {0, 0, 0.5f};
        if (mixed) {
            b.material.friction = 0.f;
            // Minimum wins over the slope's Average and brings this half to 0. Under Average it
            // would get 0.5, and an even split with the other half's 1 would give 0.75, enough to
            // hold against tan 35 = 0.70.
            b.material.frictionCombine = CombineMode::Minimum;
        }
        w.CreateShape(slab, a);
        w.CreateShape(slab, b);
        StepN(w, 100);
        const float moved = glm::length(w.GetPosition(slab) - def.position);
        if (mixed) { EXPECT_GT(moved, 0.3f); }
        else { EXPECT_LT(moved, 0.05f); }
    }
}

}  // namespace
}  // namespace engine::testing
