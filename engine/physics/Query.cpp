// Queries: ray casts (nearest and all hits) and overlap tests, filtered by layer and trigger-ness
// per shape, children of compounds included.
#include <algorithm>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

bool ObjectPasses(const btBroadphaseProxy* proxy, const QueryFilter& filter) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!(uint32_t(proxy->m_collisionFilterGroup) & filter.layerMask)) return false;
    return filter.includeTriggers || object->hasContactResponse();
}

bool ShapePasses(const ShapeRecord& s, const QueryFilter& filter) {
    if (!s.used || !s.enabled) return false;
    if (!(filter.layerMask & (1u << s.layer))) return false;
    return filter.includeTriggers || !s.trigger;
}

// Whether a reported hit lies on the shape at all: inside the world box around the child that was
// hit (margin included), with a hair to spare. A cast that goes wrong is never trusted with a
// point off its collider.
bool OnShape(const btCollisionObject& object, int child, const btVector3& point) {
    const btCollisionShape* shape = object.getCollisionShape();
    btTransform pose = object.getWorldTransform();
    if (shape->isCompound() && child >= 0) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (child < compound->getNumChildShapes()) {
            pose = pose * compound->getChildTransform(child);
            shape = compound->getChildShape(child);
        }
    }
    btVector3 lo, hi;
    shape->getAabb(pose, lo, hi);
    const btScalar slack = 1e-3f;
    for (int i = 0; i < 3; ++i)
        if (point[i] < lo[i] - slack || point[i] > hi[i] + slack) return false;
    return true;
}

class RayCollector : public btCollisionWorld::RayResultCallback {
public:
    RayCollector(const PhysicsWorldImpl& w, const QueryFilter& filter, const btVector3& from, const btVector3& to,
                 std::vector<RayHit>* all)
        : m_w(w), m_filter(filter), m_from(from), m_to(to), m_length(float((to - from).length())), m_all(all) {
        // Bullet's default ray test against convex shapes (its sub-simplex cast) can report a hit
        // on a turned box or capsule that the ray passes by, anywhere along the ray: a belt point
        // would tie its spring to a spot a metre off the bone. The GJK cast is exact to a hair.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectPasses(proxy, m_filter); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const uint32_t slot = m_w.ShapeOfObject(r.m_collisionObject, child);
        if (slot == kNoSlot || !ShapePasses(m_w.shapes[slot], m_filter)) return m_closestHitFraction;
        if (!m_all && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        const btVector3 point = m_from.lerp(m_to, r.m_hitFraction);
        if (!OnShape(*r.m_collisionObject, child, point)) return m_closestHitFraction;

        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (normal.length2() > 0) normal.normalize();
        const ShapeRecord& s = m_w.shapes[slot];
        RayHit hit;
        hit.shape = m_w.ShapeHandle(slot);
        hit.body = m_w.BodyHandle(s.body);
        hit.shapeUserId = s.userId;
        hit.bodyUserId = s.body == kNoSlot ? 0 : m_w.bodies[s.body].userId;
        hit.point = ToGlm(point);
        hit.normal = ToGlm(normal);
        hit.distance = float(r.m_hitFraction) * m_length;
        m_collisionObject = r.m_collisionObject;
        if (m_all) {
            m_all->push_back(hit);
            return m_closestHitFraction;  // keep looking along the whole ray
        }
        m_closestHitFraction = r.m_hitFraction;
        m_best = hit;
        m_found = true;
        return r.m_hitFraction;
    }

    bool Found() const { return m_found; }
    const RayHit& Best() const { return m_best; }
    btScalar BestFraction() const { return m_closestHitFraction; }

    // Ready for the next object, as if no object had been tested yet.
    void Restart() {
        m_closestHitFraction = btScalar(1);
        m_collisionObject = nullptr;
        m_found = false;
    }

private:
    const PhysicsWorldImpl& m_w;
    QueryFilter m_filter;
    btVector3 m_from, m_to;
    float m_length;
    std::vector<RayHit>* m_all;
    RayHit m_best;
    bool m_found = false;
};

// Clips the ray to the world's bounds, so an unbounded ray keeps full precision in Bullet's
// fraction along it. False when the ray cannot meet anything.
bool PrepareRay(const PhysicsWorldImpl& w, const Vector3& origin, const Vector3& direction, float maxDistance,
                btVector3& from, btVector3& to, const char* operation) {
    if (!Vec::IsFinite(origin) || !Vec::IsFinite(direction) || std::isnan(maxDistance)) {
        Log::Error(std::string("Physics: ") + operation + " was given a ray that is not finite");
        return false;
    }
    const float len = glm::length(direction);
    if (len < 1e-12f || maxDistance <= 0.f) return false;
    const btVector3 dir = ToBt(direction / len);
    from = ToBt(origin);

    btVector3 lo, hi;
    w.broadphase->getBroadphaseAabb(lo, hi);
    lo -= btVector3(1, 1, 1);
    hi += btVector3(1, 1, 1);
    float tEnter = 0.f, tExit = maxDistance;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(dir[i]) < 1e-12f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        float t0 = (lo[i] - from[i]) / dir[i], t1 = (hi[i] - from[i]) / dir[i];
        if (t0 > t1) std::swap(t0, t1);
        tEnter = std::max(tEnter, t0);
        tExit = std::min(tExit, t1);
    }
    if (tEnter > tExit) return false;
    to = from + dir * tExit;
    return true;
}

// Past this many objects behind a mask, Bullet's tree walk is left to find them.
constexpr size_t kMaxRayCandidates = 64;

const std::vector<btCollisionObject*>& RayCandidatesFor(const PhysicsWorldImpl& w, uint32_t layerMask) {
    const uint64_t epoch = w.world->ObjectsEpoch();
    for (const RayCandidates& c : w.rayCandidates)
        if (c.epoch == epoch && c.layerMask == layerMask) return c.objects;
    RayCandidates& c = w.rayCandidates[w.nextRayCandidates++ % w.rayCandidates.size()];
    c.epoch = epoch;
    c.layerMask = layerMask;
    c.objects.clear();
    const btCollisionObjectArray& all = w.world->getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
        const btBroadphaseProxy* proxy = all[i]->getBroadphaseHandle();
        if (proxy && (uint32_t(proxy->m_collisionFilterGroup) & layerMask)) c.objects.push_back(all[i]);
    }
    return c.objects;
}

// Whether a box comes within `spare` of the segment's own box. A leaf farther off than that fails
// Bullet's ray-box test too: along the axis that separates them, the ray would enter the box more
// than `spare` beyond the segment's end, or leave it before the start, and `spare` is far above
// the rounding of that test. The test is only the cheaper to make.
bool NearSegment(const btVector3& lo, const btVector3& hi, const btVector3& segmentLo, const btVector3& segmentHi,
                 btScalar spare) {
    for (int i = 0; i < 3; ++i)
        if (lo[i] > segmentHi[i] + spare || hi[i] < segmentLo[i] - spare) return false;
    return true;
}

// Whether the segment can have a hit that OnShape keeps on this object: any such point lies in
// the box around the object's shape (its children's boxes lie in it) with OnShape's hair to spare,
// and a convex cast reports points on the segment only. The box is widened by more than that hair
// and the rounding of a point along the segment, so a false answer is never wrong.
bool MayKeepHitOn(const btCollisionObject& object, const btVector3& segmentLo, const btVector3& segmentHi,
                  btScalar spare) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape->isConvex() && !shape->isCompound()) return true;
    btVector3 lo, hi;
    shape->getAabb(object.getWorldTransform(), lo, hi);
    return NearSegment(lo, hi, segmentLo, segmentHi, spare);
}

enum class RayOutcome { Hit, Miss, Undecided };

// The nearest hit of a ray when few objects are behind its layer mask (a belt bead looking for
// the cargo's bones among a level's hundred objects), without walking the broadphase trees past
// everything else near the ray.
//
// It gives exactly what rayTest gives. Bullet's walk reaches a leaf exactly when the leaf's own
// box passes its ray-box test: every box above a leaf contains it, and the test is monotone in
// the box, so a leaf that passes has ancestors that pass. Each such object is tested here with
// the same test on the same numbers, and then cast on its own as Bullet casts it; an object's
// own cast does not depend on what was met before it, only whether it is kept does (it must be
// nearer). So the nearest object is the same; only which of two objects at exactly the same
// fraction wins depends on Bullet's order, and that rare case is left undecided, for rayTest.
// Objects that could not pass (NearSegment, MayKeepHitOn) are passed over before any cast.
RayOutcome NearestAmongFew(const PhysicsWorldImpl& w, const QueryFilter& filter, const btVector3& from,
                           const btVector3& to, RayCollector& probe, RayHit& hit) {
    RayHit best;
    const std::vector<btCollisionObject*>& objects = RayCandidatesFor(w, filter.layerMask);
    if (objects.size() > kMaxRayCandidates) return RayOutcome::Undecided;
    // The walk's inputs, computed as Bullet's single-ray callback computes them.
    btVector3 dir = to - from;
    dir.normalize();
    btVector3 inverse;
    for (int i = 0; i < 3; ++i) {
        inverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
        // A tiny component gives an infinite inverse, and the test then no longer orders boxes.
        if (!std::isfinite(inverse[i])) return RayOutcome::Undecided;
    }
    unsigned int signs[3] = {inverse[0] < 0.0, inverse[1] < 0.0, inverse[2] < 0.0};
    const btScalar lambdaMax = dir.dot(to - from);
    btTransform fromPose, toPose;
    fromPose.setIdentity();
    fromPose.setOrigin(from);
    toPose.setIdentity();
    toPose.setOrigin(to);
    const btVector3 noExtent(0, 0, 0);
    btVector3 segmentLo = from, segmentHi = from;
    segmentLo.setMin(to);
    segmentHi.setMax(to);
    btScalar farthest = 0;
    for (int i = 0; i < 3; ++i) farthest = std::max({farthest, std::fabs(segmentLo[i]), std::fabs(segmentHi[i])});
    // OnShape's hair, and again as much for the rounding of coordinates this large.
    const btScalar spare = btScalar(2e-3) + farthest * btScalar(1e-5);

    bool found = false, tie = false;
    btScalar nearest = 0;
    for (btCollisionObject* object : objects) {
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!ObjectPasses(proxy, filter)) continue;
        const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
        if (!NearSegment(leaf->volume.Mins(), leaf->volume.Maxs(), segmentLo, segmentHi, spare)) continue;
        const btVector3 bounds[2] = {leaf->volume.Mins() - noExtent, leaf->volume.Maxs() - noExtent};
        btScalar tmin = 1.f;
        if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0.f, lambdaMax)) continue;
        if (!MayKeepHitOn(*object, segmentLo, segmentHi, spare)) continue;
        probe.Restart();
        btCollisionWorld::rayTestSingle(fromPose, toPose, object, object->getCollisionShape(),
                                        object->getWorldTransform(), probe);
        if (!probe.Found()) continue;
        const btScalar fraction = probe.BestFraction();
        if (!found || fraction < nearest) {
            best = probe.Best();
            nearest = fraction;
            found = true;
            tie = false;
        } else if (fraction == nearest) {
            tie = true;
        }
    }
    if (tie) return RayOutcome::Undecided;
    if (!found) return RayOutcome::Miss;
    hit = best;
    return RayOutcome::Hit;
}

class OverlapCollector : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCollector(const PhysicsWorldImpl& w, const QueryFilter& filter, const btCollisionObject* probe,
                     std::vector<ShapeId>& out)
        : m_w(w), m_filter(filter), m_probe(probe), m_out(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectPasses(proxy, m_filter); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        const bool otherIs1 = wrap0->getCollisionObject() == m_probe;
        const btCollisionObjectWrapper* other = otherIs1 ? wrap1 : wrap0;
        uint32_t slot = kNoSlot;
        const btCollisionShape* shape = other->getCollisionShape();
        if (shape->getUserPointer() == &m_w && shape->getUserIndex() >= 0) slot = uint32_t(shape->getUserIndex());
        else slot = m_w.ShapeOfObject(other->getCollisionObject(), otherIs1 ? index1 : index0);
        if (slot == kNoSlot || !ShapePasses(m_w.shapes[slot], m_filter)) return 0;
        const ShapeId id = m_w.ShapeHandle(slot);
        if (std::find(m_out.begin(), m_out.end(), id) == m_out.end()) m_out.push_back(id);
        return 0;
    }

private:
    const PhysicsWorldImpl& m_w;
    QueryFilter m_filter;
    const btCollisionObject* m_probe;
    std::vector<ShapeId>& m_out;
};

int Overlap(const PhysicsWorldImpl& w, btCollisionShape& shape, const btTransform& pose, std::vector<ShapeId>& out,
            const QueryFilter& filter) {
    out.clear();
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    OverlapCollector collector(w, filter, &probe, out);
    w.world->contactTest(&probe, collector);
    std::sort(out.begin(), out.end(), [&](ShapeId a, ShapeId b) {
        const uint64_t ua = w.shapes[a.index - 1].userId, ub = w.shapes[b.index - 1].userId;
        return ua != ub ? ua < ub : a.index < b.index;
    });
    return int(out.size());
}

}  // namespace

bool PhysicsWorld::RayCast(const Vector3& origin, const Vector3& direction, float maxDistance, RayHit& hit,
                           const QueryFilter& filter) const {
    btVector3 from, to;
    if (!PrepareRay(*_impl, origin, direction, maxDistance, from, to, "RayCast")) return false;
    {
        RayCollector probe(*_impl, filter, from, to, nullptr);
        const RayOutcome outcome = NearestAmongFew(*_impl, filter, from, to, probe, hit);
        if (outcome != RayOutcome::Undecided) return outcome == RayOutcome::Hit;
    }
    RayCollector collector(*_impl, filter, from, to, nullptr);
    _impl->world->rayTest(from, to, collector);
    if (!collector.Found()) return false;
    hit = collector.Best();
    return true;
}

int PhysicsWorld::RayCastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                             std::vector<RayHit>& hits, const QueryFilter& filter) const {
    hits.clear();
    btVector3 from, to;
    if (!PrepareRay(*_impl, origin, direction, maxDistance, from, to, "RayCastAll")) return 0;
    RayCollector collector(*_impl, filter, from, to, &hits);
    _impl->world->rayTest(from, to, collector);
    std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.shape.index < b.shape.index;
    });
    return int(hits.size());
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::vector<ShapeId>& shapes,
                                const QueryFilter& filter) const {
    if (!Vec::IsFinite(center) || !std::isfinite(radius) || radius <= 0.f) {
        shapes.clear();
        Log::Error("Physics: OverlapSphere was given a centre or radius that is not valid");
        return 0;
    }
    btSphereShape sphere(radius);
    return Overlap(*_impl, sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), shapes, filter);
}

int PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                             std::vector<ShapeId>& shapes, const QueryFilter& filter) const {
    if (!Vec::IsFinite(center) || !Vec::IsFinite(halfExtents) || !Vec::IsFinite(rotation) || halfExtents.x <= 0.f ||
        halfExtents.y <= 0.f || halfExtents.z <= 0.f || glm::dot(rotation, rotation) < 1e-12f) {
        shapes.clear();
        Log::Error("Physics: OverlapBox was given a box that is not valid");
        return 0;
    }
    btBoxShape box(ToBt(halfExtents));
    return Overlap(*_impl, box, ToBt(center, glm::normalize(rotation)), shapes, filter);
}

}  // namespace engine
