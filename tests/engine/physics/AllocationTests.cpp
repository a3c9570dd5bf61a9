// The step allocates nothing once a scene is under way: every buffer of the server keeps its
// capacity from step to step. Counted with a replacement operator new (Bullet allocates through
// its own allocator, so this sees our layer only).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/HumanoidRagdoll.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace {
// Relaxed order is enough, as the counter guards no other data.
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
void* Allocate(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for running out of memory, so at least
    // one byte is asked for.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Memory from Allocate comes from malloc, so each replaced delete has to hand it back to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace engine::testing {
namespace {

TEST(Allocation, StepsQueriesAndEventsAllocateNothingOnceRunning) {
    PhysicsWorld w;
    Ground(w, 1000);
    Ragdoll r = BuildRagdoll(w, {0, 1.5f, 0}, 0);
    ShapeDef zone;
    zone.geometry = ShapeGeometry::Box({0.5f, 2.f, 0.5f});
    zone.center = {0.4f, 1.f, 0};
    zone.isTrigger = true;
    w.CreateShape({}, zone);
    // Still a default BodyId when the first spring is made, so that link has no partner body; each
    // later link connects to the one before it.
    BodyId previous;
    std::vector<BodyId> links;
    for (int i = 0; i < 20; ++i) {
        BodyDef def;
        def.position = {-1.f + 0.05f * float(i), 2.5f, 0};
        def.mass = 0.05f;
        links.push_back(w.CreateBody(def));
        ShapeDef shape;
        shape.geometry = ShapeGeometry::Sphere(0.02f);
        w.CreateShape(links.back(), shape);
        SpringJointDef joint;
        joint.body = links.back();
        joint.connectedBody = previous;
        joint.settings = {1000.f, 0.1f, 0.f, 0.05f, 0.025f};
        w.CreateSpringJoint(joint);
        previous = links.back();
    }
    std::vector<RayHit> hits;
    // Reserved up front, so growth of the caller's own result vectors is not counted against the
    // world.
    hits.reserve(64);
    std::vector<ShapeId> overlaps;
    overlaps.reserve(64);
    auto frame = [&](int i) {
        for (const BodyId link : links) {
            RayHit hit;
            w.RayCast(w.GetPosition(link), {0, 0, 1}, 100.f, hit);
        }
        w.RayCastAll({0, 5, 0}, {0, -1, 0}, 10.f, hits, {kAllLayers, true});
        w.OverlapSphere({0, 0.2f, 0}, 0.5f, overlaps);
        // The regular kick keeps the ragdoll moving, so contacts keep changing while allocations
        // are counted.
        if (i % 20 == 0) w.AddForce(r.bones[0], {0, 2, 0}, ForceMode::VelocityChange);
        w.MovePosition(links.front(), w.GetPosition(links.front()));
        w.Step(kDt);
        long events = 0;
        for (const ContactEvent& e : w.ContactEvents()) events += e.pointCount;
        (void)events;
    };
    // The warm-up runs the same frames as the measurement, kicks included, letting buffers reach
    // their working size first.
    for (int i = 0; i < 100; ++i) frame(i);
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 200; ++i) frame(i);
    // Switched off before the check, because the test framework may allocate too.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
}  // namespace engine::testing
