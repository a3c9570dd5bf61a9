// Contact callbacks: the server's enter and exit events turned into OnTriggerEnter/Exit and
// OnCollisionEnter/Exit on the behaviours of both sides, and the exits of colliders that leave
// the world.
//
// The module keeps its own list of touching pairs. A pair ends either by the server's exit event
// or because one of its colliders left the world (disabled, deactivated, destroyed, re-homed to
// another body); in the second case the exit is delivered at once after the callbacks that
// caused it, or in the frame's late phase, so both sides still answer when they hear of it.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Collision.h"
#include "engine/physics/components/PhysicsModule.h"
#include "engine/physics/components/Rigidbody.h"

namespace engine {

namespace {
bool IsEnter(ContactEventType t) { return t == ContactEventType::TriggerEnter || t == ContactEventType::CollisionEnter; }
bool IsTrigger(ContactEventType t) { return t == ContactEventType::TriggerEnter || t == ContactEventType::TriggerExit; }
// Bounds the rounds of exits causing further exits; each round needs a callback to make another
// collider leave, so a real scene settles in one or two.
constexpr int kMaxSettleRounds = 64;
}  // namespace

size_t PhysicsModule::FindPair(uint64_t a, uint64_t b) const {
    auto it = std::lower_bound(_pairs.begin(), _pairs.end(), std::make_pair(a, b),
                               [](const Pair& p, const std::pair<uint64_t, uint64_t>& k) {
                                   return p.a != k.first ? p.a < k.first : p.b < k.second;
                               });
    return it != _pairs.end() && it->a == a && it->b == b ? size_t(it - _pairs.begin()) : _pairs.size();
}

void PhysicsModule::DispatchContacts() {
    const std::span<const ContactEvent> events = _world.ContactEvents();
    const std::span<const ContactPoint> points = _world.ContactPoints();
    for (const ContactEvent& e : events) {
        Collider* a = ColliderOf(e.shapeUserA);
        Collider* b = ColliderOf(e.shapeUserB);
        // Gone, or an event of a shape the collider has since replaced.
        if (!a || !b || a->_shape != e.shapeA || b->_shape != e.shapeB) continue;
        const size_t at = FindPair(e.shapeUserA, e.shapeUserB);
        if (IsEnter(e.type)) {
            if (at != _pairs.size()) continue;
            // One side left the world during this delivery: its shape is gone, the pair never began.
            if (!InWorld(*a) || !InWorld(*b)) continue;
            Pair pair{e.shapeUserA, e.shapeUserB, a, b, IsTrigger(e.type)};
            auto pos = std::lower_bound(_pairs.begin(), _pairs.end(), pair, [](const Pair& x, const Pair& y) {
                return x.a != y.a ? x.a < y.a : x.b < y.b;
            });
            _pairs.insert(pos, pair);
            const std::span<const ContactPoint> mine = points.subspan(e.firstPoint, e.pointCount);
            _flipped.assign(mine.begin(), mine.end());
            for (ContactPoint& p : _flipped) p.normal = -p.normal;
            // The server's normals point from B towards A: A's view as they are, B's flipped.
            Deliver(e.type, *a, *b, mine, e.relativeVelocity);
            if (Collider* bb = ColliderOf(e.shapeUserB)) Deliver(e.type, *bb, *a, _flipped, -e.relativeVelocity);
        } else {
            if (at == _pairs.size()) continue;
            const ContactEventType type = _pairs[at].trigger ? ContactEventType::TriggerExit : ContactEventType::CollisionExit;
            _pairs.erase(_pairs.begin() + std::ptrdiff_t(at));
            Deliver(type, *a, *b, {}, Vector3(0.f));
            if (Collider* bb = ColliderOf(e.shapeUserB)) Deliver(type, *bb, *a, {}, Vector3(0.f));
        }
    }
}

void PhysicsModule::SettleDepartures() {
    for (int round = 0; round < kMaxSettleRounds; ++round) {
        _leaving.clear();
        auto leaving = [](const Collider& c) {
            return !InWorld(c) || (c._owner && !InWorld(*c._owner));
        };
        for (const Pair& p : _pairs) {
            if (leaving(*p.ca)) _leaving.push_back(p.ca);
            if (leaving(*p.cb)) _leaving.push_back(p.cb);
        }
        for (Collider* c : _leaving) Depart(*c, true);
        _leaving.clear();
        if (_pendingExits.empty()) return;
        DeliverPendingExits();
    }
}

void PhysicsModule::DeliverPendingExits() {
    _delivering.swap(_pendingExits);
    for (const PendingExit& p : _delivering) {
        const ContactEventType type = p.trigger ? ContactEventType::TriggerExit : ContactEventType::CollisionExit;
        if (Collider* a = p.a.Get(); a && p.b) Deliver(type, *a, *p.b, {}, Vector3(0.f));
        if (Collider* b = p.b.Get(); b && p.a) Deliver(type, *b, *p.a, {}, Vector3(0.f));
    }
    _delivering.clear();
}

void PhysicsModule::Deliver(ContactEventType type, Collider& self, Collider& other, std::span<const ContactPoint> points,
                            const Vector3& relativeVelocity) {
    Collision collision;
    const Collision* info = nullptr;
    if (!IsTrigger(type)) {
        collision.collider = &other;
        collision.rigidbody = other._owner;
        collision.gameObject = other._owner ? &other._owner->gameObject() : &other.gameObject();
        collision.transform = &collision.gameObject->transform();
        collision.thisCollider = &self;
        collision.contacts = points;
        collision.relativeVelocity = relativeVelocity;
        info = &collision;
    }
    // The collider's own object, then its body's object when that is another one.
    Ref<Rigidbody> body(self._owner);
    DeliverTo(self.gameObject(), type, other, info);
    if (Rigidbody* rb = body.Get(); rb && &rb->gameObject() != &self.gameObject())
        DeliverTo(rb->gameObject(), type, other, info);
}

void PhysicsModule::DeliverTo(GameObject& go, ContactEventType type, Collider& other, const Collision* collision) {
    // A snapshot of the receivers: callbacks may add components to the object as they run.
    const size_t base = _receivers.size();
    for (const auto& comp : go.components())
        if (auto* b = dynamic_cast<Behaviour*>(comp.get()); b && InWorld(*b)) _receivers.emplace_back(b);
    for (size_t i = base; i < _receivers.size(); ++i) {
        Behaviour* b = _receivers[i].Get();
        if (!b || !InWorld(*b)) continue;
        switch (type) {
            case ContactEventType::TriggerEnter: b->OnTriggerEnter(other); break;
            case ContactEventType::TriggerExit: b->OnTriggerExit(other); break;
            case ContactEventType::CollisionEnter: b->OnCollisionEnter(*collision); break;
            case ContactEventType::CollisionExit: b->OnCollisionExit(*collision); break;
        }
    }
    _receivers.resize(base);
}

}  // namespace engine
