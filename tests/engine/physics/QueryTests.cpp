// Layers and queries: the layer matrix, ray casts with masks and triggers, overlaps, compounds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace engine::testing {
namespace {

// Puts a box straight into the world with no body, so it stays where it is placed and hits on it
// report an empty body id. Layer and user id are required because the tests filter by one and
// recognise shapes by the other.
ShapeId StaticBox(PhysicsWorld& w, const Vector3& at, const Vector3& half, int layer, uint64_t user,
                  bool trigger = false) {
    ShapeDef def;
    def.geometry = ShapeGeometry::Box(half);
    def.center = at;
    def.layer = layer;
    def.userId = user;
    def.isTrigger = trigger;
    return w.CreateShape({}, def);
}

// ---------------------------------------------------------------------------------------------
// Layer matrix

struct LayerCase {
    int bodyLayer;
    int groundLayer;
    bool disable;  // switch the pair off in the matrix
    bool lands;
};

class LayerMatrix : public ::testing::TestWithParam<LayerCase> {};

// Drops a ball of radius 0.25 from y = 1 onto ground whose top is at y = 0. The matrix is set
// before any shape exists; the next test covers a change made during contact.
TEST_P(LayerMatrix, DecidesWhetherABodyLands) {
    const LayerCase c = GetParam();
    PhysicsWorld w;
    if (c.disable) w.SetLayerCollision(c.bodyLayer, c.groundLayer, false);
    StaticBox(w, {0, -0.5f, 0}, {5, 0.5f, 5}, c.groundLayer, 1);
    BodyDef def;
    def.position = {0, 1, 0};
    const BodyId body = w.CreateBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::Sphere(0.25f);
    shape.layer = c.bodyLayer;
    w.CreateShape(body, shape);
    // 60 steps of 0.02 s are 1.2 s, time enough both to land and settle and, with the pair off, to
    // fall well past the ground.
    StepN(w, 60);
    // A landed ball has its centre one radius above the ground, at 0.25. The other branch asks for
    // less than -1, the underside of the ground box, so a ball merely sunk into it does not pass.
    if (c.lands) { EXPECT_NEAR(w.GetPosition(body).y, 0.25f, 0.01f); }
    else { EXPECT_LT(w.GetPosition(body).y, -1.f); }
}

// 3/7 and 7/3 switch the same pair off from either side, 31 is the highest valid layer, and 0/0,
// 5/5 and 31/31 test a layer against itself.
INSTANTIATE_TEST_SUITE_P(Table, LayerMatrix,
                         ::testing::Values(LayerCase{0, 0, false, true}, LayerCase{3, 7, false, true},
                                           LayerCase{3, 7, true, false}, LayerCase{7, 3, true, false},
                                           LayerCase{31, 31, true, false}, LayerCase{31, 0, true, false},
                                           LayerCase{5, 5, true, false}));

// Parameterized cases run under the suite name Table/LayerMatrix, so this plain test can share the
// name LayerMatrix.
TEST(LayerMatrix, IsSymmetricAndAppliesToBodiesAlreadyTouching) {
    PhysicsWorld w;
    w.SetLayerCollision(2, 9, false);
    EXPECT_FALSE(w.LayersCollide(9, 2));
    // Row 2 loses bit 9 and nothing else.
    EXPECT_EQ(w.LayerCollisionMask(2), kAllLayers & ~(1u << 9));
    w.SetLayerCollision(2, 9, true);
    StaticBox(w, {0, -0.5f, 0}, {5, 0.5f, 5}, 9, 1);
    BodyDef def;
    // The centre starts one radius above the ground, so the ball touches it from the first step.
    def.position = {0, 0.25f, 0};
    const BodyId body = w.CreateBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::Sphere(0.25f);
    shape.layer = 2;
    w.CreateShape(body, shape);
    StepN(w, 20);
    // An ASSERT, because the fall checked below means nothing unless the ball was resting first.
    ASSERT_NEAR(w.GetPosition(body).y, 0.25f, 0.01f);
    // The layers are given in the opposite order to the calls above, so symmetry is tested on the
    // live contact too.
    w.SetLayerCollision(9, 2, false);  // changed while resting on it
    StepN(w, 30);
    // If the existing contact outlived the change, the ball would still be at 0.25.
    EXPECT_LT(w.GetPosition(body).y, 0.f);
}

TEST(LayerMatrix, SetWholeIsKeptSymmetric) {
    PhysicsWorld w;
    // One row per layer: bit j of rows[i] says whether layers i and j collide.
    uint32_t rows[kPhysicsLayerCount];
    for (uint32_t& r : rows) r = kAllLayers;
    rows[3] &= ~(1u << 4);  // only one side says no: the pair is off
    // A bit on the diagonal: layer 6 stops colliding with itself.
    rows[6] &= ~(1u << 6);
    w.SetLayerCollisionMatrix(rows);
    EXPECT_FALSE(w.LayersCollide(3, 4));
    EXPECT_FALSE(w.LayersCollide(4, 3));
    EXPECT_FALSE(w.LayersCollide(6, 6));
    // Clearing bit 4 of row 3 must leave the row's other pairs on.
    EXPECT_TRUE(w.LayersCollide(3, 5));
}

TEST(LayerMatrix, LayerOutOfRangeIsRejected) {
    PhysicsWorld w;
    // Must exist before the calls whose errors it is to count.
    LogCapture log;
    w.SetLayerCollision(-1, 3, false);
    // Layers run from 0 to 31, so 32 is the first invalid one. Layer 0 is valid here, which makes
    // the mask check below meaningful: a refused call must not change the row of its valid half.
    w.SetLayerCollision(0, 32, false);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(w.LayerCollisionMask(0), kAllLayers);
}

// ---------------------------------------------------------------------------------------------
// Ray casts: three boxes along +z on layers 0, 1, 2, a trigger in front of them all.

class RayScene : public ::testing::Test {
protected:
    // The front faces lie at z = 0.9, 2.5, 5.5 and 8.5. For rays starting at z = -1 that gives the
    // distances 1.9, 3.5, 6.5 and 9.5 used throughout these tests. The trigger shares layer 0 with
    // the nearest box, so only the trigger flag can tell the two apart.
    void SetUp() override {
        trigger = StaticBox(w, {0, 0, 1}, {0.5f, 0.5f, 0.1f}, 0, 10, true);
        near0 = StaticBox(w, {0, 0, 3}, {0.5f, 0.5f, 0.5f}, 0, 20);
        mid1 = StaticBox(w, {0, 0, 6}, {0.5f, 0.5f, 0.5f}, 1, 30);
        far2 = StaticBox(w, {0, 0, 9}, {0.5f, 0.5f, 0.5f}, 2, 40);
    }
    PhysicsWorld w;
    // Set again by SetUp for each test, as every test gets its own fixture object and world.
    ShapeId trigger, near0, mid1, far2;
};

struct RayCase {
    uint32_t mask;
    bool includeTriggers;
    // Also the index into the expected array in the test body, so the two must keep the same
    // order.
    int expected;  // 0 none, 1 trigger, 2 near0, 3 mid1, 4 far2
    // Measured from z = -1. Not read when expected is 0, because the test returns before the
    // distance check.
    float distance;
};

// RayScene is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class RayMasks : public RayScene, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayMasks, FindTheNearestShapeTheFilterAllows) {
    const RayCase c = GetParam();
    RayHit hit;
    const bool found = w.RayCast({0, 0, -1}, {0, 0, 1}, INFINITY, hit, {c.mask, c.includeTriggers});
    // Slot 0 is an empty id that is never compared; it keeps the other indices in line with
    // RayCase::expected.
    const ShapeId expected[] = {{}, trigger, near0, mid1, far2};
    ASSERT_EQ(found, c.expected != 0);
    if (!found) return;
    EXPECT_EQ(hit.shape, expected[c.expected]);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    // The point must agree with the distance: for 3.5 it lies at z = -1 + 3.5 = 2.5, the near
    // box's front face.
    EXPECT_NEAR(hit.point.z, -1.f + c.distance, 1e-4f);
    // The normal points back towards the ray's origin.
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-4f);
    EXPECT_FALSE(hit.body);
}

// The first two rows differ only in the trigger flag. Layer 5 holds no shape, and an empty mask
// lets nothing through even with triggers included.
INSTANTIATE_TEST_SUITE_P(Table, RayMasks,
                         ::testing::Values(RayCase{kAllLayers, false, 2, 3.5f}, RayCase{kAllLayers, true, 1, 1.9f},
                                           RayCase{1u << 1, false, 3, 6.5f}, RayCase{1u << 2, false, 4, 9.5f},
                                           RayCase{(1u << 1) | (1u << 2), false, 3, 6.5f},
                                           RayCase{1u << 0, true, 1, 1.9f}, RayCase{1u << 5, true, 0, 0.f},
                                           RayCase{0u, true, 0, 0.f}));

// The near box begins 3.5 away, so 3.4 falls just short and 3.6 just reaches it. The trigger at
// 1.9 is within both lengths but is left out by the default filter.
TEST_F(RayScene, MaxDistanceStopsTheRay) {
    RayHit hit;
    EXPECT_FALSE(w.RayCast({0, 0, -1}, {0, 0, 1}, 3.4f, hit));
    EXPECT_TRUE(w.RayCast({0, 0, -1}, {0, 0, 1}, 3.6f, hit));
}

TEST_F(RayScene, AllHitsComeSortedByDistance) {
    std::vector<RayHit> hits;
    EXPECT_EQ(w.RayCastAll({0, 0, -1}, {0, 0, 1}, INFINITY, hits), 3);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].shape, near0);
    EXPECT_EQ(hits[1].shape, mid1);
    EXPECT_EQ(hits[2].shape, far2);
    EXPECT_NEAR(hits[1].distance, 6.5f, 1e-4f);
    // The vector still holds three hits. They must be replaced, not added to, or hits[0] would
    // still be near0.
    EXPECT_EQ(w.RayCastAll({0, 0, -1}, {0, 0, 1}, INFINITY, hits, {kAllLayers, true}), 4);
    EXPECT_EQ(hits[0].shape, trigger);
    // The mask allows only the farthest box, whose face at 9.5 is beyond the limit of 7.
    EXPECT_EQ(w.RayCastAll({0, 0, -1}, {0, 0, 1}, 7.f, hits, {1u << 2, false}), 0);
}

TEST_F(RayScene, UnboundedRaysKeepTheirPrecision) {
    RayHit hit;
    ASSERT_TRUE(w.RayCast({0, 0, -5000}, {0, 0, 1}, INFINITY, hit));
    // 5000 + 2.5. Floats near 5000 are about 0.0005 apart, so the tolerance leaves room for
    // roughly two such steps.
    EXPECT_NEAR(hit.distance, 5002.5f, 1e-3f);
    EXPECT_FALSE(w.RayCast({0, 0, -1}, {0, 0, -1}, INFINITY, hit));  // away from everything
}

TEST(RayCast, CloseOnCurvedShapesAndBlindToShapesItStartsIn) {
    PhysicsWorld w(NoGravity());
    StaticBox(w, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, 1);  // the ray starts inside this one
    ShapeDef capsule;
    capsule.geometry = ShapeGeometry::Capsule(0.3f, 1.f);
    capsule.center = {0, 0.1f, 4};
    capsule.userId = 2;
    w.CreateShape({}, capsule);
    ShapeDef ball;
    ball.geometry = ShapeGeometry::Sphere(0.25f);
    ball.center = {0, 0, 8};
    ball.userId = 3;
    w.CreateShape({}, ball);
    std::vector<RayHit> hits;
    // Two hits, not three: the box around the origin is passed over. The capsule's surface is at 4
    // - 0.3 = 3.7 and the ball's at 8 - 0.25 = 7.75.
    ASSERT_EQ(w.RayCastAll({0, 0, 0}, {0, 0, 1}, 100.f, hits), 2);
    // Bullet's convex ray test is iterative: within millimetres, normals within a few degrees.
    EXPECT_EQ(hits[0].shapeUserId, 2u);
    EXPECT_NEAR(hits[0].distance, 3.7f, 5e-3f);
    EXPECT_NEAR(hits[0].normal.z, -1.f, 2e-3f);
    EXPECT_NEAR(hits[1].distance, 7.75f, 5e-3f);
    // Off centre on the sphere: the normal is the sphere's.
    RayHit hit;
    // With x = 0.15 and radius 0.25, the ray meets the ball sqrt(0.0625 - 0.0225) = 0.2 in front
    // of its centre. The normal is (0.15, 0, -0.2) / 0.25 = (0.6, 0, -0.8).
    ASSERT_TRUE(w.RayCast({0.15f, 0, 6}, {0, 0, 1}, 100.f, hit));
    EXPECT_EQ(hit.shapeUserId, 3u);
    EXPECT_NEAR(hit.normal.x, 0.6f, 0.05f);
    EXPECT_NEAR(hit.normal.z, -0.8f, 0.05f);
    EXPECT_NEAR(hit.point.z, 8.f - 0.2f, 5e-3f);
}

// Turned boxes that a ray along +z passes by (each misses by centimetres), as a belt point's ray
// meets a tumbling bone. A cast that reports any of them hit ties a spring to a point off the bone.
struct PassByCase {
    Vector3 position;
    Quaternion rotation;  // w, x, y, z
    Vector3 half;
    // Where the ray starts; its direction is always +z.
    Vector3 origin;
};

class RayPassingBy : public ::testing::TestWithParam<PassByCase> {};

TEST_P(RayPassingBy, HitsNothing) {
    const PassByCase c = GetParam();
    PhysicsWorld w(NoGravity());
    BodyDef def;
    def.position = c.position;
    // The table's digits are rounded, so the length is brought back to one before the rotation is
    // used.
    def.rotation = glm::normalize(c.rotation);
    const BodyId body = w.CreateBody(def);
    ShapeDef box;
    box.geometry = ShapeGeometry::Box(c.half);
    w.CreateShape(body, box);
    // The casts run on a world that has been stepped. With no gravity and no velocity given, the
    // box keeps the pose from the table.
    w.Step(0.02f);
    RayHit hit;
    EXPECT_FALSE(w.RayCast(c.origin, {0, 0, 1}, 100.f, hit)) << "hit at " << hit.distance;
    std::vector<RayHit> hits;
    // The single-hit and all-hits casts are both checked, as either one could report a false hit.
    EXPECT_EQ(w.RayCastAll(c.origin, {0, 0, 1}, 1.f, hits), 0);
}

// The poses in full: the sub-simplex cast's mistakes come and go with the last digits.
INSTANTIATE_TEST_SUITE_P(Table, RayPassingBy, ::testing::Values(
    PassByCase{{0.182704583f, 2.02308774f, -1.12299907f},
               {0.193758294f, 0.342969447f, 0.609673381f, 0.687843084f},
               {0.129109994f, 0.117525809f, 0.0535799004f},
               {0.051508978f, 2.04244208f, -1.17631125f}},
    PassByCase{{0.0323568583f, 2.04718828f, -1.12759709f},
               {0.671914279f, -0.265797585f, 0.33128348f, 0.606740534f},
               {0.14486827f, 0.0486841537f, 0.0967165455f},
               {0.12536253f, 1.97679651f, -1.09095407f}},
    PassByCase{{-0.0109496564f, 2.07030296f, -1.15988576f},
               {-0.0295994673f, 0.0429960489f, 0.713371038f, -0.698839784f},
               {0.097373873f, 0.0514534265f, 0.129821464f},
               {-0.0195540935f, 1.91949499f, -1.13259411f}}));

// The helper gives body and shape the same user id, so both hit fields must read 77.
TEST(RayCast, ReportsBodiesAndUserIds) {
    PhysicsWorld w(NoGravity());
    const BodyId body = Sphere(w, {0, 0, 5}, 1.f, 1.f, 77);
    RayHit hit;
    ASSERT_TRUE(w.RayCast({0, 0, 0}, {0, 0, 2}, 100.f, hit));  // direction need not be unit
    EXPECT_EQ(hit.body, body);
    EXPECT_EQ(hit.bodyUserId, 77u);
    EXPECT_EQ(hit.shapeUserId, 77u);
    // 5 - 1 = 4 in world units. Counted in lengths of the given direction, which is 2 long, it
    // would be 2.
    EXPECT_NEAR(hit.distance, 4.f, 1e-4f);
}

TEST(RayCast, BadRaysAreRejected) {
    PhysicsWorld w;
    Ground(w);
    RayHit hit;
    LogCapture log;
    EXPECT_FALSE(w.RayCast({std::nanf(""), 0, 0}, {0, -1, 0}, 10.f, hit));
    EXPECT_FALSE(w.RayCast({0, 1, 0}, {0, INFINITY, 0}, 10.f, hit));
    // Counted before the last cast, so the test leaves open whether a zero direction logs
    // anything.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_FALSE(w.RayCast({0, 1, 0}, {0, 0, 0}, 10.f, hit));  // no direction: nothing to hit
}

// A ray cast again with the same mask after the world changed answers from the changed world:
// the world keeps the objects a mask lets through between casts, and every change must reach it.
// The near box (user 2) and the far box (user 3) are on layer 4, a decoy on layer 0 sits in front.
struct WorldChangeCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and get all they need
    // as arguments.
    void (*change)(PhysicsWorld& w, ShapeId nearBox, BodyId& mover);
    uint64_t expected;  // the shape user id hit afterwards, 0 for none
};

class RayAfterChange : public ::testing::TestWithParam<WorldChangeCase> {};

// Casts, changes the world, then repeats the identical cast. The filter must be the same both
// times, or the second cast would not test what the world kept from the first.
TEST_P(RayAfterChange, SeesTheChangedWorld) {
    const WorldChangeCase c = GetParam();
    PhysicsWorld w(NoGravity());
    constexpr int kLayer = 4;
    const QueryFilter filter{1u << kLayer, false};
    StaticBox(w, {0, 0, 1}, {0.5f, 0.5f, 0.1f}, 0, 1);
    const ShapeId nearBox = StaticBox(w, {0, 0, 3}, {0.5f, 0.5f, 0.5f}, kLayer, 2);
    StaticBox(w, {0, 0, 6}, {0.5f, 0.5f, 0.5f}, kLayer, 3);
    BodyDef moverDef;
    // The ball waits at x = 5, clear of the ray but already on the layer the mask allows.
    moverDef.position = {5, 0, 2};
    BodyId mover = w.CreateBody(moverDef);
    ShapeDef ball;
    ball.geometry = ShapeGeometry::Sphere(0.25f);
    ball.layer = kLayer;
    ball.userId = 4;
    w.CreateShape(mover, ball);
    RayHit hit;
    // This cast matters beyond its result: it makes the world gather the objects for this mask
    // before the change.
    ASSERT_TRUE(w.RayCast({0, 0, -1}, {0, 0, 1}, 20.f, hit, filter));
    ASSERT_EQ(hit.shapeUserId, 2u);

    c.change(w, nearBox, mover);
    const bool found = w.RayCast({0, 0, -1}, {0, 0, 1}, 20.f, hit, filter);
    ASSERT_EQ(found, c.expected != 0) << c.name;
    if (found) { EXPECT_EQ(hit.shapeUserId, c.expected) << c.name; }
}

// Taking the near box out of the filter's reach by any route uncovers the far box, user 3. Added
// or moved objects must come in front of the near box's face at z = 2.5: the new box begins at
// 1.8.
INSTANTIATE_TEST_SUITE_P(
    Table, RayAfterChange,
    ::testing::Values(
        WorldChangeCase{"nearer box added",
                        [](PhysicsWorld& w, ShapeId, BodyId&) { StaticBox(w, {0, 0, 2}, {0.2f, 0.2f, 0.2f}, 4, 5); }, 5},
        WorldChangeCase{"near box destroyed", [](PhysicsWorld& w, ShapeId s, BodyId&) { w.DestroyShape(s); }, 3},
        WorldChangeCase{"near box to another layer", [](PhysicsWorld& w, ShapeId s, BodyId&) { w.SetShapeLayer(s, 0); }, 3},
        WorldChangeCase{"near box made a trigger", [](PhysicsWorld& w, ShapeId s, BodyId&) { w.SetTrigger(s, true); }, 3},
        WorldChangeCase{"near box disabled", [](PhysicsWorld& w, ShapeId s, BodyId&) { w.SetEnabled(s, false); }, 3},
        WorldChangeCase{"ball moved into the ray",
                        [](PhysicsWorld& w, ShapeId, BodyId& b) { w.SetPose(b, {0, 0, 1.5f}, Quaternion(1, 0, 0, 0)); }, 4},
        WorldChangeCase{"ball moved in by a step",
                        [](PhysicsWorld& w, ShapeId, BodyId& b) {
                            // -250 * 0.02 = -5, so a single step carries the ball from x = 5 to x
                            // = 0, onto the ray. At z = 2 with radius 0.25 it passes in front of
                            // the near box without touching it.
                            w.SetLinearVelocity(b, {-250.f, 0, 0});
                            w.Step(kDt);
                        },
                        4},
        WorldChangeCase{"world reset", [](PhysicsWorld& w, ShapeId, BodyId&) { w.Reset(); }, 0}));

// Many objects behind one mask, and two at exactly the same distance: still the nearest.
TEST(RayCast, FindsTheNearestAmongManyAndAmongEqualOnes) {
    PhysicsWorld w;
    // Boxes 0.8 deep at a spacing of 1 stand in a row without touching. The first has its face at
    // 3 - 0.4 = 2.6 and user id 100.
    for (int i = 0; i < 100; ++i) StaticBox(w, {0, 0, 3.f + float(i)}, {0.4f, 0.4f, 0.4f}, 2, 100 + uint64_t(i));
    RayHit hit;
    ASSERT_TRUE(w.RayCast({0, 0, 0}, {0, 0, 1}, 200.f, hit, {1u << 2, false}));
    EXPECT_EQ(hit.shapeUserId, 100u);
    EXPECT_NEAR(hit.distance, 2.6f, 1e-4f);

    PhysicsWorld twins;
    const ShapeId a = StaticBox(twins, {0, 0, 3}, {0.5f, 0.5f, 0.5f}, 2, 1);
    const ShapeId b = StaticBox(twins, {0, 0, 3}, {0.5f, 0.5f, 0.5f}, 2, 2);
    ASSERT_TRUE(twins.RayCast({0, 0, 0}, {0, 0, 1}, 10.f, hit, {1u << 2, false}));
    // Either twin is a right answer, so the order of a tie is left open; only the distance is
    // fixed.
    EXPECT_TRUE(hit.shape == a || hit.shape == b);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// Compounds: children keep their own layer, trigger flag and identity.

TEST(Compound, ChildrenAnswerRaysByTheirOwnLayer) {
    // The body stays at the origin, so the children's centres are also their world positions: x
    // from -2.5 to -1.5 and from 1.5 to 2.5.
    PhysicsWorld w(NoGravity());
    BodyDef def;
    const BodyId body = w.CreateBody(def);
    ShapeDef a;
    a.geometry = ShapeGeometry::Box({0.5f, 0.5f, 0.5f});
    a.center = {-2, 0, 0};
    a.layer = 4;
    a.userId = 1;
    // Copied so that the children differ only in centre, layer and user id.
    ShapeDef b = a;
    b.center = {2, 0, 0};
    b.layer = 6;
    b.userId = 2;
    const ShapeId left = w.CreateShape(body, a);
    const ShapeId right = w.CreateShape(body, b);
    std::vector<RayHit> hits;
    // One body gives two hits, because each child is reported as its own shape.
    ASSERT_EQ(w.RayCastAll({-10, 0, 0}, {1, 0, 0}, 100.f, hits), 2);
    EXPECT_EQ(hits[0].shape, left);
    EXPECT_EQ(hits[1].shape, right);
    EXPECT_EQ(hits[0].body, body);
    RayHit hit;
    ASSERT_TRUE(w.RayCast({-10, 0, 0}, {1, 0, 0}, 100.f, hit, {1u << 6, false}));
    EXPECT_EQ(hit.shape, right);
    // From x = -10 to the right child's face at 1.5 is 11.5. The left child stands in the way but
    // is filtered out by its layer.
    EXPECT_NEAR(hit.distance, 11.5f, 1e-4f);
}

TEST(Compound, ChildrenCollideByTheirOwnLayer) {
    PhysicsWorld w;
    // Only the lower child's layer is cut off from the ground; layer 4 still collides with 9.
    w.SetLayerCollision(6, 9, false);
    StaticBox(w, {0, -0.5f, 0}, {10, 0.5f, 10}, 9, 100);
    BodyDef def;
    def.position = {0, 2, 0};
    const BodyId body = w.CreateBody(def);
    ShapeDef high;
    high.geometry = ShapeGeometry::Box({0.5f, 0.5f, 0.5f});
    high.center = {0, 1, 0};
    high.layer = 4;
    ShapeDef low = high;
    low.center = {0, -1, 0};  // the lower child would land first, but its layer ignores the ground
    low.layer = 6;
    w.CreateShape(body, high);
    w.CreateShape(body, low);
    StepN(w, 150);
    // The upper child's underside is at body y + 1 - 0.5, which meets the ground's top at 0 when
    // the body is at -0.5. Resting on the lower child would leave the body at 1.5.
    EXPECT_NEAR(w.GetPosition(body).y, -0.5f, 0.02f);  // resting on the upper child
}

// Nothing lies below the body, so it falls freely for 25 steps, or 0.5 s, and the sensor has to
// come along.
TEST(Compound, TriggerChildFollowsItsBody) {
    PhysicsWorld w;
    const BodyId body = Sphere(w, {0, 5, 0}, 0.2f, 1.f, 1);
    ShapeDef sensor;
    sensor.geometry = ShapeGeometry::Sphere(0.5f);
    sensor.center = {0, 1, 0};
    sensor.isTrigger = true;
    sensor.userId = 2;
    const ShapeId trigger = w.CreateShape(body, sensor);
    StepN(w, 25);
    const Vector3 p = w.GetPosition(body);
    RayHit hit;
    // Aimed at the sensor's height above the fallen body, so a sensor left at its starting height
    // would not be met at its middle. The ray passes 1 above the body's own ball of radius 0.2,
    // and triggers must be asked for.
    ASSERT_TRUE(w.RayCast({3, p.y + 1, 0}, {-1, 0, 0}, 10.f, hit, {kAllLayers, true}));
    EXPECT_EQ(hit.shape, trigger);
    EXPECT_EQ(hit.body, body);
    // The ray comes from +x and meets the sensor one radius, 0.5, from its centre.
    EXPECT_NEAR(hit.point.x, 0.5f, 0.05f);
}

// ---------------------------------------------------------------------------------------------
// Overlaps

TEST(Overlap, SphereAndBoxFindShapesOnceInAStableOrder) {
    // The first two boxes leave a gap from x = 0.5 to 0.7, and the trigger begins at y = 0.7 above
    // it. A sphere at x = 0.6 therefore reaches both boxes with radius 0.3, and the trigger as
    // well with 0.9.
    PhysicsWorld w(NoGravity());
    const ShapeId a = StaticBox(w, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, 30);
    const ShapeId b = StaticBox(w, {1.2f, 0, 0}, {0.5f, 0.5f, 0.5f}, 1, 10);
    const ShapeId trigger = StaticBox(w, {0.6f, 1.2f, 0}, {0.5f, 0.5f, 0.5f}, 0, 20, true);
    StaticBox(w, {5, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, 40);
    std::vector<ShapeId> found;
    EXPECT_EQ(w.OverlapSphere({0.6f, 0, 0}, 0.3f, found), 2);
    // The user ids run against the order of creation, 10 for b and 30 for a, so a result in
    // creation order would fail.
    EXPECT_EQ(found, (std::vector<ShapeId>{b, a}));  // by user id
    EXPECT_EQ(w.OverlapSphere({0.6f, 0, 0}, 0.9f, found, {kAllLayers, true}), 3);
    EXPECT_EQ(found, (std::vector<ShapeId>{b, trigger, a}));
    // The same sphere touches both boxes, but only b is on layer 1. The vector must again be
    // replaced, not extended.
    EXPECT_EQ(w.OverlapSphere({0.6f, 0, 0}, 0.3f, found, {1u << 1, false}), 1);
    EXPECT_EQ(found, (std::vector<ShapeId>{b}));
    // The query box covers x from 2.6 to 3.4, between b, which ends at 1.7, and the last cube,
    // which begins at 4.5.
    EXPECT_EQ(w.OverlapBox({3, 0, 0}, {0.4f, 0.4f, 0.4f}, Quat::Identity(), found), 0);
    // Turned 45 degrees, the box's corner reaches the cube at x = 5.
    EXPECT_EQ(w.OverlapBox({4.f, 0, 0}, {0.4f, 0.4f, 0.4f}, Quat::Euler(0, 0, 0), found), 0);
    // Unturned, the box ends at x = 4.4, short of 4.5. Turned, its corner is at 4 + 0.4 * sqrt(2),
    // about 4.57.
    EXPECT_EQ(w.OverlapBox({4.f, 0, 0}, {0.4f, 0.4f, 0.4f}, Quat::Euler(0, 45, 0), found), 1);
}

TEST(Overlap, FindsCompoundChildrenAndBodies) {
    PhysicsWorld w(NoGravity());
    BodyDef def;
    const BodyId body = w.CreateBody(def);
    ShapeDef a;
    a.geometry = ShapeGeometry::Box({0.5f, 0.5f, 0.5f});
    a.center = {-2, 0, 0};
    a.userId = 1;
    ShapeDef b = a;
    b.center = {2, 0, 0};
    b.userId = 2;
    w.CreateShape(body, a);
    const ShapeId right = w.CreateShape(body, b);
    std::vector<ShapeId> found;
    // The sphere reaches down to y = 0.3, below the right child's top at 0.5, and is far from the
    // left child. The result must name the child, not just the body.
    EXPECT_EQ(w.OverlapSphere({2, 0.8f, 0}, 0.5f, found), 1);
    EXPECT_EQ(found[0], right);
    EXPECT_EQ(w.GetShapeBody(found[0]), body);
}

// ---------------------------------------------------------------------------------------------
// Meshes

TEST(Mesh, TriangleMeshCollidesAndCanBeReplaced) {
    PhysicsWorld w;
    const Vector3 floor[] = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Two triangles share the diagonal from corner 0 to corner 2, both wound so that the cross
    // product of their edges points up.
    const uint32_t quad[] = {0, 2, 1, 0, 3, 2};
    ShapeDef def;
    def.geometry = ShapeGeometry::TriangleMesh(floor, quad);
    const ShapeId mesh = w.CreateShape({}, def);
    const BodyId ball = Sphere(w, {0, 1, 0}, 0.25f);
    StepN(w, 60);
    EXPECT_NEAR(w.GetPosition(ball).y, 0.25f, 0.02f);

    const Vector3 raised[] = {{-5, 1, -5}, {5, 1, -5}, {5, 1, 5}, {-5, 1, 5}};
    // The shape keeps its id while its vertices move up by 1; the indices still fit, as the
    // corners keep their order.
    w.SetShapeGeometry(mesh, ShapeGeometry::TriangleMesh(raised, quad));
    // The ball rests at 0.25, below the new floor, so it is lifted above it before falling again.
    w.SetPose(ball, {0, 2, 0}, Quat::Identity());
    StepN(w, 60);
    EXPECT_NEAR(w.GetPosition(ball).y, 1.25f, 0.02f);
    RayHit hit;
    // x = z = 1 lies on the diagonal shared by the two triangles, so the ray must not slip through
    // the seam. It is also clear of the ball.
    ASSERT_TRUE(w.RayCast({1, 5, 1}, {0, -1, 0}, 10.f, hit));
    EXPECT_EQ(hit.shape, mesh);
    EXPECT_NEAR(hit.distance, 4.f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);
}

TEST(Mesh, ConvexHullRests) {
    PhysicsWorld w;
    Ground(w);
    const Vector3 tetra[] = {{0, 0.5f, 0}, {-0.5f, -0.25f, -0.4f}, {0.5f, -0.25f, -0.4f}, {0, -0.25f, 0.5f}};
    BodyDef def;
    def.position = {0, 1, 0};
    const BodyId body = w.CreateBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::ConvexHull(tetra);
    w.CreateShape(body, shape);
    StepN(w, 150);
    // The hull's base is 0.25 below the body's origin, so standing on its base puts the body at
    // 0.25.
    EXPECT_NEAR(w.GetPosition(body).y, 0.25f, 0.03f);
}

TEST(Mesh, TriangleMeshOnADynamicBodyIsRefused) {
    PhysicsWorld w;
    const Vector3 tri[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const uint32_t idx[] = {0, 1, 2};
    BodyDef def;
    // The name is what the log check looks for: the error must tell which body was refused the
    // mesh.
    def.name = "Wobbly";
    const BodyId body = w.CreateBody(def);
    LogCapture log;
    ShapeDef shape;
    shape.geometry = ShapeGeometry::TriangleMesh(tri, idx);
    w.CreateShape(body, shape);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Wobbly"));
    RayHit hit;
    // At x = z = 0.2 the ray would cross the inside of the triangle, so a miss shows that no mesh
    // was attached.
    EXPECT_FALSE(w.RayCast({0.2f, 1, 0.2f}, {0, -1, 0}, 10.f, hit));
}

TEST(Mesh, BadGeometryIsRefused) {
    PhysicsWorld w;
    LogCapture log;
    const Vector3 tri[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Index 7 points past the three vertices.
    const uint32_t bad[] = {0, 1, 7};
    ShapeDef def;
    def.geometry = ShapeGeometry::TriangleMesh(tri, bad);
    const ShapeId shape = w.CreateShape({}, def);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "out of range"));
    EXPECT_EQ(w.GetShapeType(shape), ShapeType::Box);  // a small stand-in, not a crash
    // Cleared so the next check can only match a message from the second refusal.
    log.Clear();
    // Unlike creation, a refused replacement leaves the shape as it was, so the type must still be
    // Box and not Sphere.
    w.SetShapeGeometry(shape, ShapeGeometry::Sphere(-1.f));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "kept its geometry"));
    EXPECT_EQ(w.GetShapeType(shape), ShapeType::Box);
}

}  // namespace
}  // namespace engine::testing
