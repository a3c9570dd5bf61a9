/*
 * Answers ray and overlap queries in terms of components and passes world-wide settings to the
 * module's physics world. A query first lets the module sync pending component changes, then asks
 * the world, which replies with shape ids or user ids, and finally maps those back to colliders.
 * Nothing syncs between the last two steps, so the ids still match the shapes just found. Gravity
 * and layer calls go straight to the world without a sync.
 */
#include "engine/physics/components/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/PhysicsModule.h"
#include "engine/physics/components/Rigidbody.h"

namespace engine {

namespace {

// SyncIfChanged also runs when a reset is pending, so a query made before the next step can
// already rebuild the world.
PhysicsModule& Ready() {
    PhysicsModule& m = PhysicsModule::Get();
    m.SyncIfChanged();
    return m;
}

// ColliderOf compares the whole id, not just the slot in its low 32 bits. An id made from instance
// 7 in slot 3 yields null once instance 9 holds that slot. On false, `out` is left untouched.
bool ToHit(const PhysicsModule& m, const RayHit& in, RaycastHit& out) {
    Collider* c = m.ColliderOf(in.shapeUserId);
    if (!c) return false;
    out.collider = c;
    out.rigidbody = c->attachedRigidbody();
    out.point = in.point;
    out.normal = in.normal;
    out.distance = in.distance;
    return true;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < kPhysicsLayerCount; }

std::vector<Collider*> Colliders(const PhysicsModule& m, const std::vector<ShapeId>& shapes, const PhysicsWorld& w) {
    std::vector<Collider*> out;
    out.reserve(shapes.size());
    for (ShapeId s : shapes)
        if (Collider* c = m.ColliderOf(w.GetShapeUserId(s))) out.push_back(c);
    // Sorting by instance id makes the result independent of the order in which the world reports
    // shapes.
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return out;
}

}  // namespace

Transform* RaycastHit::transform() const {
    if (rigidbody) return &rigidbody->transform();
    return collider ? &collider->transform() : nullptr;
}

Vector3 Physics::gravity() { return PhysicsModule::Get().world().Gravity(); }

void Physics::SetGravity(const Vector3& g) { PhysicsModule::Get().world().SetGravity(g); }

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // Both layers are checked before the world is touched, so one bad index leaves the matrix
    // unchanged.
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        Log::Error("Physics: IgnoreLayerCollision was given layers " + std::to_string(layerA) + " and " +
                   std::to_string(layerB) + "; layers are 0 to 31");
        return;
    }
    // The world stores whether layers collide, hence the negation here and in the getter.
    PhysicsModule::Get().world().SetLayerCollision(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    // Unlike the setter, a bad layer is answered with false and not logged.
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
    return !PhysicsModule::Get().world().LayersCollide(layerA, layerB);
}

std::optional<RaycastHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           uint32_t layerMask, bool queryTriggers) {
    PhysicsModule& m = Ready();
    RayHit hit;
    if (!m.world().RayCast(origin, direction, maxDistance, hit, {layerMask, queryTriggers})) return std::nullopt;
    RaycastHit out;
    if (!ToHit(m, hit, out)) return std::nullopt;
    return out;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            uint32_t layerMask, bool queryTriggers) {
    PhysicsModule& m = Ready();
    std::vector<RayHit> hits;
    m.world().RayCastAll(origin, direction, maxDistance, hits, {layerMask, queryTriggers});
    std::vector<RaycastHit> out;
    out.reserve(hits.size());
    for (const RayHit& h : hits) {
        RaycastHit r;
        // Skipping unresolved hits keeps the world's order for the rest.
        if (ToHit(m, h, r)) out.push_back(r);
    }
    return out;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                              bool queryTriggers) {
    PhysicsModule& m = Ready();
    std::vector<ShapeId> shapes;
    m.world().OverlapSphere(center, radius, shapes, {layerMask, queryTriggers});
    return Colliders(m, shapes, m.world());
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& rotation, uint32_t layerMask, bool queryTriggers) {
    PhysicsModule& m = Ready();
    std::vector<ShapeId> shapes;
    m.world().OverlapBox(center, halfExtents, rotation, shapes, {layerMask, queryTriggers});
    return Colliders(m, shapes, m.world());
}

// Sync runs here even when no component change is flagged, because a written transform is noticed
// only by comparing change stamps during a sync.
void Physics::SyncTransforms() { PhysicsModule::Get().Sync(); }

void Physics::ResetWorld() { PhysicsModule::Get().RequestReset(); }

// No sync happens here, so component changes still waiting for one are not yet in the returned
// world.
PhysicsWorld& Physics::world() { return PhysicsModule::Get().world(); }

}  // namespace engine
