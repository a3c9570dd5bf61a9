// The layer matrix and the queries of the Physics API: masks, triggers, nearest and all hits,
// overlaps, and mesh colliders replaced at run time.
#include "tests/engine/physicscomponents/PhysicsKit.h"

namespace physicstest {
namespace {

using Queries = PhysicsFixture;

// One row of the raycast table: how the target is set up, what the ray asks for, and in `hits`
// whether it should be found.
struct RayCase {
    const char* name;
    int targetLayer;
    uint32_t mask;
    bool targetIsTrigger;
    bool queryTriggers;
    bool hits;
};

class RayMasks : public PhysicsFixture, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayMasks, RaycastSeesOnlyTheLayersAndKindsAskedFor) {
    const RayCase& c = GetParam();
    GameObject& target = Make("Target", {0, 0, 5});
    target.SetLayer(c.targetLayer);
    target.Add<BoxCollider>().SetIsTrigger(c.targetIsTrigger);
    // No frame runs between building the target and casting, so the ray has to find a collider
    // that has not yet been through a step.
    auto hit = Physics::Raycast({0, 0, 0}, Vec::Forward(), 100.f, c.mask, c.queryTriggers);
    // Stops on a mismatch, so the checks below run only in rows that expect a hit.
    ASSERT_EQ(hit.has_value(), c.hits);
    if (hit) {
        EXPECT_EQ(hit->collider, target.Get<Collider>());
        // The box is left at its default size, 1 on a side, so its near face is at 5 - 0.5 = 4.5
        // and its normal points back at the ray's origin.
        EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
        EXPECT_TRUE(Near(hit->point, {0, 0, 4.5f}, 1e-4f));
        EXPECT_TRUE(Near(hit->normal, {0, 0, -1}, 1e-4f));
        EXPECT_EQ(hit->transform(), &target.transform());
    }
}

// A layer is one bit of the mask, so layer 8 answers to 1u << 8. The literals are unsigned so that
// layer 31 can use the top bit. The last row shows that asking for triggers does not override the
// mask. Row names become test names and must be unique, with letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayMasks,
    ::testing::Values(RayCase{"AllLayers", 8, kAllLayers, false, false, true},
                      RayCase{"ItsLayer", 8, 1u << 8, false, false, true},
                      RayCase{"OtherLayer", 8, 1u << 9, false, false, false},
                      RayCase{"Layer31", 31, 1u << 31, false, false, true},
                      RayCase{"NoLayers", 0, 0u, false, false, false},
                      RayCase{"TriggerIgnored", 0, kAllLayers, true, false, false},
                      RayCase{"TriggerAskedFor", 0, kAllLayers, true, true, true},
                      RayCase{"TriggerAskedForOtherLayer", 3, 1u << 4, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Queries, RaycastRespectsItsLengthAndListsAllHitsNearestFirst) {
    std::vector<Collider*> walls;
    for (int i = 0; i < 3; ++i) {
        // Built farthest first, at z = 6, 4 and 2, so the order of creation is the reverse of the
        // order by distance and cannot pass for it.
        GameObject& w = Make("Wall" + std::to_string(i), {0, 0, 2.f + 2.f * float(2 - i)});
        walls.push_back(&w.Add<BoxCollider>());
    }
    // The closest wall's near face is at 2 - 0.5 = 1.5: a ray of length 1 stops short of it and
    // one of length 2 reaches it.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec::Forward(), 1.f));
    auto nearest = Physics::Raycast({0, 0, 0}, Vec::Forward(), 2.f);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->collider, walls[2]);
    const std::vector<RaycastHit> all = Physics::RaycastAll({0, 0, 0}, Vec::Forward());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, walls[2]);
    EXPECT_EQ(all[1].collider, walls[1]);
    EXPECT_EQ(all[2].collider, walls[0]);
    EXPECT_LT(all[0].distance, all[1].distance);
}

TEST_F(Queries, OverlapsFindCollidersInsideInInstanceIdOrder) {
    // B is made before A although A comes first by name and by x, so only ordering by creation
    // gives the result expected below.
    GameObject& b = Make("B", {1, 0, 0});
    b.Add<SphereCollider>().SetRadius(0.5f);
    GameObject& a = Make("A", {-1, 0, 0});
    a.Add<SphereCollider>().SetRadius(0.5f);
    GameObject& far = Make("Far", {10, 0, 0});
    far.Add<SphereCollider>();
    GameObject& trigger = Make("Trigger", {0, 1, 0});
    trigger.Add<SphereCollider>().SetIsTrigger(true);

    // Both spheres have their centres 1 away and a radius of 0.5, so they reach well into the
    // query sphere. The trigger does too, but counts only in the later call that asks for
    // triggers.
    const auto inside = Physics::OverlapSphere({0, 0, 0}, 1.f);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0], b.Get<Collider>());  // made first
    EXPECT_EQ(inside[1], a.Get<Collider>());
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.f, kAllLayers, true).size(), 3u);
    // This box lies wholly within B and touches no surface, so a collider that encloses the query
    // volume must count as overlapping.
    const auto boxed = Physics::OverlapBox({1, 0, 0}, {0.2f, 0.2f, 0.2f});
    ASSERT_EQ(boxed.size(), 1u);
    EXPECT_EQ(boxed[0], b.Get<Collider>());
}

TEST_F(Queries, IgnoredLayerPairsPassThroughEachOther) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignored" : "colliding");
        // Set in both passes rather than left to the default, so each pass states the rule it
        // tests.
        Physics::IgnoreLayerCollision(8, 9, ignore);
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(9, 8), ignore);  // symmetric
        BoxCollider& ground = Ground();
        ground.gameObject().SetLayer(9);
        Rigidbody& ball = Ball("Ball", {0, 1, 0});
        ball.gameObject().SetLayer(8);
        // 60 frames are 1.2 s. Unhindered, the ball would fall about 7 units, far below -1;
        // stopped by the ground, it rests at its radius, 0.25.
        Frames(60);
        if (ignore) EXPECT_LT(ball.position().y, -1.f);
        else EXPECT_NEAR(ball.position().y, 0.25f, 0.01f);
        Destroy(ground.gameObject());
        Destroy(ball.gameObject());
        // Lets a frame pass after the old pair is destroyed, before another ground and ball are
        // made in the same place.
        Frames(1);
    }
    // A layer changed on a live object is taken over at the next step.
    Physics::IgnoreLayerCollision(8, 9, true);
    BoxCollider& ground = Ground();
    Rigidbody& ball = Ball("Ball", {0, 1, 0});
    ball.gameObject().SetLayer(8);
    // After five steps the ball has dropped only about 0.06 and is still clear of the ground, so
    // the layer changes before they first touch.
    Frames(5);
    ground.gameObject().SetLayer(9);
    Frames(60);
    EXPECT_LT(ball.position().y, -1.f);
    // Ignoring the pair 8 and 9 leaves layer 8 colliding with itself.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
}

TEST_F(Queries, MeshColliderIsReplacedAtRunTime) {
    GameObject& go = Make("Terrain", {0, 0, 0});
    MeshCollider& mesh = go.Add<MeshCollider>();
    Frames(1);
    EXPECT_FALSE(mesh.isInWorld());  // nothing to collide with yet
    // One triangle at y = 0 under x in [0, 2], z in [0, 2]...
    const std::vector<Vector3> flat = {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}};
    // In this order the triangle's normal points up, towards the rays cast from above.
    const std::vector<uint32_t> tri = {0, 1, 2};
    mesh.SetMesh(flat, tri);
    // x + z = 1 here, inside the slanted edge at x + z = 2.
    auto hit = Physics::Raycast({0.5f, 5, 0.5f}, Vec::Down());
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.f, 1e-4f);
    // ...then raised to y = 1.
    const std::vector<Vector3> raised = {{0, 1, 0}, {0, 1, 2}, {2, 1, 0}};
    // Again no frame runs before the ray, so the replacement must already be in effect: the old
    // triangle would still answer y = 0.
    mesh.SetMesh(raised, tri);
    hit = Physics::Raycast({0.5f, 5, 0.5f}, Vec::Down());
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1.f, 1e-4f);

    // Convex: a tetrahedron a simulated body can carry, landing on the flat ground.
    const std::vector<Vector3> tetra = {{0, 0, 0}, {0.4f, 0, 0}, {0, 0, 0.4f}, {0, 0.4f, 0}};
    Ground("Floor", -2.f);
    // At x = 5 the rock is past the terrain, which ends at x = 2, but over the floor, which
    // reaches x = 10.
    GameObject& rock = Make("Rock", {5, 0, 0});
    MeshCollider& rockMesh = rock.Add<MeshCollider>();
    rockMesh.SetConvex(true);
    // The index list is empty: the convex shape is built from the points alone.
    rockMesh.SetMesh(tetra, {});
    rock.Add<Rigidbody>();
    Frames(100);
    // The rock's origin is a corner of its flat base, so once it lies on that base its y equals
    // the floor's top.
    EXPECT_NEAR(rock.transform().position().y, -2.f, 0.02f);
}

}  // namespace
}  // namespace physicstest
