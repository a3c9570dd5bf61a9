// The contact report: after each step, the touching shape pairs are gathered from Bullet's contact
// manifolds, sorted by user id, and compared with the last step's to give enter and exit events.
// A pair enters once its shapes are within kEnterDistance and stays while Bullet keeps a contact
// point within kStayDistance, so a resting contact that breathes by a fraction of a millimetre does
// not flicker. Distances are measured at the poses the step ended with (Bullet's own are from
// before it moved the bodies), so a landing is reported in the step that lands, with its impact
// velocity. Removed or disabled shapes lose their manifolds and so exit on the next report.
#include <algorithm>

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

constexpr float kEnterDistance = 0.001f;
constexpr float kStayDistance = 0.01f;

// A contact point's separation at the objects' current poses, along its normal.
float CurrentDistance(const btManifoldPoint& pt, const btCollisionObject* o0, const btCollisionObject* o1) {
    const btVector3 a = o0->getWorldTransform() * pt.m_localPointA;
    const btVector3 b = o1->getWorldTransform() * pt.m_localPointB;
    return float((a - b).dot(pt.m_normalWorldOnB));
}

bool KeyLess(const ContactCandidate& a, const ContactCandidate& b) {
    if (a.key < b.key) return true;
    if (b.key < a.key) return false;
    return a.manifold < b.manifold;
}

}  // namespace

void PhysicsWorldImpl::ReportContacts() {
    events.clear();
    points.clear();
    candidates.clear();
    std::swap(touching, previousTouching);
    touching.clear();

    // Gather: one candidate per manifold and shape pair (a manifold nearly always holds one pair;
    // several only when a compound's children share Bullet's manifold).
    const int manifoldCount = dispatcher->getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const size_t firstOfManifold = candidates.size();
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            const uint32_t s0 = ShapeOfObject(o0, pt.m_index0);
            const uint32_t s1 = ShapeOfObject(o1, pt.m_index1);
            if (s0 == kNoSlot || s1 == kNoSlot) continue;
            const ShapeRecord& a = shapes[s0];
            const ShapeRecord& b = shapes[s1];
            const bool swapped = b.userId < a.userId || (b.userId == a.userId && s1 < s0);
            PairKey key;
            key.userA = swapped ? b.userId : a.userId;
            key.userB = swapped ? a.userId : b.userId;
            key.slotA = swapped ? s1 : s0;
            key.slotB = swapped ? s0 : s1;
            key.genA = shapes[key.slotA].generation;
            key.genB = shapes[key.slotB].generation;
            const float distance = CurrentDistance(pt, o0, o1);
            ContactCandidate* found = nullptr;
            for (size_t c = firstOfManifold; c < candidates.size(); ++c)
                if (candidates[c].key == key) found = &candidates[c];
            if (found) {
                found->minDistance = std::min(found->minDistance, distance);
                continue;
            }
            ContactCandidate c;
            c.key = key;
            c.manifold = uint32_t(i);
            c.swapped = swapped;
            c.trigger = a.trigger || b.trigger;
            c.minDistance = distance;
            candidates.push_back(c);
        }
    }
    std::sort(candidates.begin(), candidates.end(), KeyLess);

    auto velocityOf = [&](uint32_t bodySlot) {
        if (bodySlot == kNoSlot) return btVector3(0, 0, 0);
        const BodyRecord& b = bodies[bodySlot];
        if (b.type == BodyType::Dynamic) return b.stepStartVelocity;
        if (b.type == BodyType::Kinematic) return b.rb->getLinearVelocity();
        return btVector3(0, 0, 0);
    };

    auto emitEnter = [&](size_t first, size_t last, const TouchingPair& pair) {
        ContactEvent e;
        e.type = pair.trigger ? ContactEventType::TriggerEnter : ContactEventType::CollisionEnter;
        e.shapeA = {pair.key.slotA + 1, pair.key.genA};
        e.shapeB = {pair.key.slotB + 1, pair.key.genB};
        e.bodyA = pair.bodyA;
        e.bodyB = pair.bodyB;
        e.shapeUserA = pair.key.userA;
        e.shapeUserB = pair.key.userB;
        e.bodyUserA = pair.bodyUserA;
        e.bodyUserB = pair.bodyUserB;
        e.relativeVelocity = ToGlm(velocityOf(shapes[pair.key.slotA].body) - velocityOf(shapes[pair.key.slotB].body));
        e.firstPoint = uint32_t(points.size());
        for (size_t c = first; c < last; ++c) {
            const ContactCandidate& cand = candidates[c];
            const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(int(cand.manifold));
            for (int p = 0; p < m->getNumContacts(); ++p) {
                const btManifoldPoint& pt = m->getContactPoint(p);
                const uint32_t s0 = ShapeOfObject(m->getBody0(), pt.m_index0);
                const uint32_t s1 = ShapeOfObject(m->getBody1(), pt.m_index1);
                const uint32_t a = cand.swapped ? s1 : s0, b = cand.swapped ? s0 : s1;
                if (a != pair.key.slotA || b != pair.key.slotB) continue;
                ContactPoint cp;
                const btVector3 onA = m->getBody0()->getWorldTransform() * pt.m_localPointA;
                const btVector3 onB = m->getBody1()->getWorldTransform() * pt.m_localPointB;
                cp.point = ToGlm((onA + onB) * btScalar(0.5));
                // Bullet's normal points from body 1 to body 0; ours from B to A.
                cp.normal = ToGlm(cand.swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
                cp.separation = CurrentDistance(pt, m->getBody0(), m->getBody1());
                points.push_back(cp);
            }
        }
        e.pointCount = uint32_t(points.size()) - e.firstPoint;
        events.push_back(e);
    };

    auto emitExit = [&](const TouchingPair& pair) {
        ContactEvent e;
        e.type = pair.trigger ? ContactEventType::TriggerExit : ContactEventType::CollisionExit;
        e.shapeA = {pair.key.slotA + 1, pair.key.genA};
        e.shapeB = {pair.key.slotB + 1, pair.key.genB};
        e.bodyA = pair.bodyA;
        e.bodyB = pair.bodyB;
        e.shapeUserA = pair.key.userA;
        e.shapeUserB = pair.key.userB;
        e.bodyUserA = pair.bodyUserA;
        e.bodyUserB = pair.bodyUserB;
        events.push_back(e);
    };

    // Merge the sorted candidates with last step's sorted pairs.
    size_t prev = 0;
    size_t c = 0;
    while (c < candidates.size() || prev < previousTouching.size()) {
        size_t end = c;
        float minDistance = 1e30f;
        bool trigger = false;
        if (c < candidates.size()) {
            while (end < candidates.size() && candidates[end].key == candidates[c].key) {
                minDistance = std::min(minDistance, candidates[end].minDistance);
                trigger = trigger || candidates[end].trigger;
                ++end;
            }
        }
        const bool haveCurrent = c < candidates.size();
        const bool havePrevious = prev < previousTouching.size();
        const bool currentFirst = haveCurrent && (!havePrevious || candidates[c].key < previousTouching[prev].key);
        const bool previousFirst = havePrevious && (!haveCurrent || previousTouching[prev].key < candidates[c].key);

        if (previousFirst) {
            emitExit(previousTouching[prev++]);
            continue;
        }

        TouchingPair pair;
        pair.key = candidates[c].key;
        pair.trigger = trigger;
        const uint32_t bodyA = shapes[pair.key.slotA].body, bodyB = shapes[pair.key.slotB].body;
        pair.bodyA = BodyHandle(bodyA);
        pair.bodyB = BodyHandle(bodyB);
        pair.bodyUserA = bodyA == kNoSlot ? 0 : bodies[bodyA].userId;
        pair.bodyUserB = bodyB == kNoSlot ? 0 : bodies[bodyB].userId;

        if (currentFirst) {
            if (minDistance <= kEnterDistance) {
                touching.push_back(pair);
                emitEnter(c, end, pair);
            }
        } else {
            // Touching last step too.
            const TouchingPair& before = previousTouching[prev++];
            if (before.trigger != pair.trigger) {
                emitExit(before);
                if (minDistance <= kEnterDistance) {
                    touching.push_back(pair);
                    emitEnter(c, end, pair);
                }
            } else if (minDistance <= kStayDistance) {
                touching.push_back(pair);
            } else {
                emitExit(before);
            }
        }
        c = end;
    }
}

}  // namespace engine
