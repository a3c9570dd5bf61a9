// The physics module: registration of the components, the sync that brings the server in step
// with them, the step, the pose write-back, and world resets.
#include "engine/physics/components/PhysicsModule.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/ComponentSupport.h"
#include "engine/physics/components/Joint.h"
#include "engine/physics/components/Rigidbody.h"

namespace engine {

using physics_detail::Depth;
using physics_detail::ScaleChain;

namespace {

// The module of the engine running now, looked up again whenever another engine runs.
struct ModuleCache {
    Engine* engine = nullptr;
    uint64_t generation = 0;
    PhysicsModule* module = nullptr;
};
ModuleCache g_cache;

template <class T>
void EraseValue(std::vector<T*>& v, T* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}

}  // namespace

PhysicsModule::PhysicsModule(const WorldDef& def) : _world(def) {
    // The step reuses these; room up front keeps a busy level from growing them mid-play.
    _pairs.reserve(256);
    _pendingExits.reserve(64);
    _delivering.reserve(64);
    _leaving.reserve(64);
    _written.reserve(256);
    _flipped.reserve(128);
    _receivers.reserve(64);
}

PhysicsModule::~PhysicsModule() {
    // Components outliving the module (never in a running engine) must not call back into it.
    for (Rigidbody* rb : _bodies) {
        rb->_module = nullptr;
        rb->_registered = false;
        rb->_body = {};
    }
    for (Collider* c : _colliders) {
        c->_module = nullptr;
        c->_registered = false;
        c->_shape = {};
        c->_owner = nullptr;
    }
    for (Joint* j : _joints) {
        j->_module = nullptr;
        j->_registered = false;
        j->_joint = {};
    }
    if (g_cache.module == this) g_cache = {};
}

PhysicsModule* PhysicsModule::Find(Engine& engine) { return engine.GetModule<PhysicsModule>(); }

PhysicsModule& PhysicsModule::Get() {
    Engine& e = Engine::Current();
    if (g_cache.module && g_cache.engine == &e && g_cache.generation == Engine::Generation()) return *g_cache.module;
    PhysicsModule* m = Find(e);
    if (!m) m = &e.AddModule<PhysicsModule>();
    g_cache = {&e, Engine::Generation(), m};
    return *m;
}

bool PhysicsModule::InWorld(const Behaviour& b) { return b.isActiveAndEnabled() && !b.isDestroying(); }

uint64_t PhysicsModule::ShapeUser(const Collider& c) {
    // The instance id leads, so the server's contact report comes in instance-id order; the
    // slot finds the component again without a search.
    return (uint64_t(uint32_t(c.GetInstanceID())) << 32) | c._slot;
}

Collider* PhysicsModule::ColliderOf(uint64_t user) const {
    const uint32_t slot = uint32_t(user & 0xffffffffu);
    if (slot >= _colliderSlots.size()) return nullptr;
    Collider* c = _colliderSlots[slot];
    return c && ShapeUser(*c) == user ? c : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Registration

void PhysicsModule::Register(Rigidbody& rb) {
    if (rb._registered) return;
    rb._registered = true;
    rb._module = this;
    _bodies.push_back(&rb);
    _order.push_back(&rb);
    _orderDirty = _changed = true;
}

void PhysicsModule::Unregister(Rigidbody& rb) {
    if (!rb._registered) return;
    RemoveBody(rb, true);
    for (Collider* c : _colliders)
        if (c->_owner == &rb) c->_owner = nullptr;
    EraseValue(_bodies, &rb);
    EraseValue(_order, &rb);
    EraseValue(_written, &rb);
    rb._registered = false;
    rb._module = nullptr;
    _changed = _ownersDirty = true;
}

void PhysicsModule::Register(Collider& c) {
    if (c._registered) return;
    c._registered = true;
    c._module = this;
    if (!_freeColliderSlots.empty()) {
        c._slot = _freeColliderSlots.back();
        _freeColliderSlots.pop_back();
        _colliderSlots[c._slot] = &c;
    } else {
        c._slot = uint32_t(_colliderSlots.size());
        _colliderSlots.push_back(&c);
    }
    _colliders.push_back(&c);
    _changed = true;
}

void PhysicsModule::Unregister(Collider& c) {
    if (!c._registered) return;
    // Its object is being freed: nothing of it may be reached any more, so its pairs end
    // without callbacks (the frame's late phase has already reported those it could).
    Depart(c, false);
    _colliderSlots[c._slot] = nullptr;
    _freeColliderSlots.push_back(c._slot);
    EraseValue(_colliders, &c);
    EraseValue(_leaving, &c);
    c._owner = nullptr;
    c._registered = false;
    c._module = nullptr;
    _changed = true;
}

void PhysicsModule::Register(Joint& j) {
    if (j._registered) return;
    j._registered = true;
    j._module = this;
    _joints.push_back(&j);
    _changed = true;
}

void PhysicsModule::Unregister(Joint& j) {
    if (!j._registered) return;
    RemoveJoint(j);
    EraseValue(_joints, &j);
    j._registered = false;
    j._module = nullptr;
}

bool PhysicsModule::EnsureBuilt(Rigidbody& rb) {
    ApplyPendingReset();
    if (rb._body) return true;
    if (!InWorld(rb)) return false;
    BuildBody(rb);
    return !rb._body.IsNull();
}

// ---------------------------------------------------------------------------------------------
// Resets

void PhysicsModule::ApplyPendingReset() {
    if (!_resetPending) return;
    _resetPending = false;
    ResetAll(true);
}

void PhysicsModule::ResetAll(bool keepVelocities) {
    for (Rigidbody* rb : _bodies) {
        if (keepVelocities && rb->_body && !rb->_kinematic) {
            rb->_velocity = _world.GetLinearVelocity(rb->_body);
            rb->_angularVelocity = _world.GetAngularVelocity(rb->_body);
        } else {
            rb->_velocity = rb->_angularVelocity = Vector3(0.f);
        }
        rb->_body = {};
        rb->_moved = false;
    }
    for (Collider* c : _colliders) {
        c->_shape = {};
        c->_owner = nullptr;
    }
    for (Joint* j : _joints) j->_joint = {};
    _pairs.clear();
    _pendingExits.clear();
    _world.Reset();
    _ownersDirty = _orderDirty = _changed = true;
}

void PhysicsModule::SceneSwitched() {
    // The old scene's components are gone; what remains (the persistent scene's and the new
    // scene's) is rebuilt in a fresh world at the next step.
    _resetPending = false;
    ResetAll(false);
}

// ---------------------------------------------------------------------------------------------
// Sync

void PhysicsModule::Sync() {
    ApplyPendingReset();
    SyncBodies();
    SyncColliders();
    SyncJoints();
    _changed = false;
}

void PhysicsModule::SyncIfChanged() {
    if (_changed || _resetPending) Sync();
}

void PhysicsModule::SyncBodies() {
    for (Rigidbody* rb : _bodies) {
        if (!InWorld(*rb)) {
            if (rb->_body) RemoveBody(*rb, true);
            continue;
        }
        if (!rb->_body) BuildBody(*rb);
        else FollowTransform(*rb);
    }
}

void PhysicsModule::BuildBody(Rigidbody& rb) {
    const Transform& t = rb.transform();
    BodyDef def;
    def.type = rb._kinematic ? BodyType::Kinematic : BodyType::Dynamic;
    def.position = t.position();
    def.rotation = t.rotation();
    def.linearVelocity = rb._velocity;
    def.angularVelocity = rb._angularVelocity;
    def.mass = rb._mass;
    def.drag = rb._drag;
    def.angularDrag = rb._angularDrag;
    def.maxAngularVelocity = rb._maxAngularVelocity;
    def.useGravity = rb._useGravity;
    def.freeze = rb._constraints;
    def.continuous = rb._detection == CollisionDetectionMode::Continuous;
    def.sleepThreshold = rb._sleepThreshold;
    def.userId = uint64_t(uint32_t(rb.GetInstanceID())) << 32;
    def.name = rb.gameObject().name;
    rb._body = _world.CreateBody(def);
    rb._velocity = rb._angularVelocity = Vector3(0.f);
    rb._stamp = t.changeStamp();
    rb._depth = Depth(t);
    rb._moved = false;
    _ownersDirty = _orderDirty = true;
}

void PhysicsModule::RemoveBody(Rigidbody& rb, bool reportExits) {
    if (!rb._body) return;
    if (_world.IsValid(rb._body)) _world.DestroyBody(rb._body);  // with its shapes and joints
    rb._body = {};
    rb._moved = false;
    rb._velocity = rb._angularVelocity = Vector3(0.f);
    for (Collider* c : _colliders)
        if (c->_owner == &rb) {
            Depart(*c, reportExits);
            c->_owner = nullptr;
        }
    for (Joint* j : _joints)
        if (j->_joint && !_world.IsValid(j->_joint)) j->_joint = {};
    _ownersDirty = _orderDirty = _changed = true;
}

void PhysicsModule::FollowTransform(Rigidbody& rb) {
    const Transform& t = rb.transform();
    const uint64_t stamp = t.changeStamp();
    if (stamp == rb._stamp) return;
    rb._stamp = stamp;
    const int depth = Depth(t);
    if (depth != rb._depth) {
        rb._depth = depth;
        _orderDirty = true;
    }
    if (!rb._kinematic) {
        // Rule one: a written transform teleports the simulated body, velocity kept.
        _world.SetPose(rb._body, t.position(), t.rotation());
    } else if (!rb._moved) {
        // Rule two: a kinematic body travels to its transform during the step, so what it pushes
        // is pushed at the speed it moved. Its own MovePosition, when asked for, wins.
        _world.MovePosition(rb._body, t.position());
        _world.MoveRotation(rb._body, t.rotation());
    }
}

Rigidbody* PhysicsModule::ResolveOwner(const Collider& c) const {
    // Rule three: a collider joins the nearest body in the world at or above its object.
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject().components())
            if (auto* rb = detail::ComponentAs<Rigidbody>(comp.get()); rb && rb->_body) return rb;
    return nullptr;
}

void PhysicsModule::LocalPose(const Collider& c, Vector3& center, Quaternion& rotation) const {
    const Transform& t = c.transform();
    if (!c._owner) {
        center = t.TransformPoint(c.Center());
        rotation = t.rotation();
        return;
    }
    // Composed from the local poses below the body's object, so the body's own motion never
    // changes a bit of it.
    const Transform* stop = &c._owner->transform();
    Vector3 p = c.Center();
    Quaternion q(1.f, 0.f, 0.f, 0.f);
    bool below = false;
    for (const Transform* x = &t; x && x != stop; x = x->parent()) {
        p = x->localRotation() * (x->localScale() * p) + x->localPosition();
        q = x->localRotation() * q;
        below = true;
    }
    center = ScaleChain(*stop) * p;
    rotation = below ? glm::normalize(q) : q;
}

void PhysicsModule::SyncColliders() {
    for (Collider* c : _colliders) {
        if (c->_shape && !_world.IsValid(c->_shape)) Depart(*c, true);
        if (!InWorld(*c) || !c->HasGeometry()) {
            if (c->_shape) Depart(*c, true);
            continue;
        }
        const uint64_t stamp = c->transform().changeStamp();
        const bool moved = stamp != c->_stamp;
        c->_stamp = stamp;
        // A body in the world on the collider's own object is always its owner: the common case
        // (every bone) needs no search, though its stamp changes with every step it moves.
        const bool ownBody = c->_owner && c->_owner->_body && &c->_owner->gameObject() == &c->gameObject();
        if (!ownBody && (moved || _ownersDirty || !c->_shape)) {
            Rigidbody* owner = ResolveOwner(*c);
            if (c->_shape && owner != c->_owner) Depart(*c, true);  // re-homed: ends, then enters anew
            c->_owner = owner;
        }
        if (!c->_shape) {
            BuildShape(*c);
            continue;
        }
        if (moved || c->_geometryDirty) UpdateShape(*c);
        const int layer = c->gameObject().layer();
        if (layer != c->_layer) {
            _world.SetShapeLayer(c->_shape, layer);
            c->_layer = layer;
        }
    }
    _ownersDirty = false;
}

void PhysicsModule::BuildShape(Collider& c) {
    const Vector3 scale = glm::abs(ScaleChain(c.transform()));
    ShapeDef def;
    def.geometry = c.Geometry(scale, _meshScratch);
    LocalPose(c, def.center, def.rotation);
    def.material = c._material;
    def.layer = c.gameObject().layer();
    def.isTrigger = c._trigger;
    def.userId = ShapeUser(c);
    c._shape = _world.CreateShape(c._owner ? c._owner->_body : BodyId{}, def);
    c._layer = def.layer;
    c._sentCenter = def.center;
    c._sentRotation = def.rotation;
    c._sentScale = scale;
    c._geometryDirty = false;
}

void PhysicsModule::UpdateShape(Collider& c) {
    const Vector3 scale = glm::abs(ScaleChain(c.transform()));
    if (c._geometryDirty || scale != c._sentScale) {
        _world.SetShapeGeometry(c._shape, c.Geometry(scale, _meshScratch));
        c._sentScale = scale;
        c._geometryDirty = false;
    }
    Vector3 center;
    Quaternion rotation;
    LocalPose(c, center, rotation);
    if (center != c._sentCenter || rotation != c._sentRotation) {
        _world.SetShapeLocalPose(c._shape, center, rotation);
        c._sentCenter = center;
        c._sentRotation = rotation;
    }
}

void PhysicsModule::Depart(Collider& c, bool reportExits) {
    if (c._shape) {
        if (_world.IsValid(c._shape)) _world.DestroyShape(c._shape);
        c._shape = {};
    }
    const uint64_t user = ShapeUser(c);
    size_t keep = 0;
    for (size_t i = 0; i < _pairs.size(); ++i) {
        const Pair& p = _pairs[i];
        if (p.a == user || p.b == user) {
            if (reportExits) _pendingExits.push_back({Ref<Collider>(p.ca), Ref<Collider>(p.cb), p.trigger});
            continue;
        }
        _pairs[keep++] = p;
    }
    _pairs.resize(keep);
}

void PhysicsModule::SyncJoints() {
    for (Joint* j : _joints) {
        if (j->_joint && !_world.IsValid(j->_joint)) j->_joint = {};
        if (!InWorld(*j)) {
            RemoveJoint(*j);
            continue;
        }
        if (j->_joint && !j->_rebuild) continue;
        RemoveJoint(*j);
        Rigidbody* self = j->gameObject().Get<Rigidbody>();
        if (!self) {
            if (!j->_reported)
                Log::Error(std::string(j->Kind()) + " on '" + j->gameObject().name +
                           "' has no Rigidbody on its object; the joint does nothing");
            j->_reported = true;
            continue;
        }
        Rigidbody* other = j->_connected.Get();
        if (other == self) {
            if (!j->_reported)
                Log::Error(std::string(j->Kind()) + " on '" + j->gameObject().name +
                           "' is connected to its own body; the joint is refused");
            j->_reported = true;
            continue;
        }
        if (!self->_body) continue;                  // waits for its body
        if (j->_hasConnected && !other) continue;     // the connected body was destroyed
        if (other && !other->_body) continue;         // waits for the connected body
        BuildJoint(*j, *self, other);
    }
}

void PhysicsModule::BuildJoint(Joint& j, Rigidbody& self, Rigidbody* other) {
    Joint::Placement p;
    p.body = self._body;
    p.connected = other ? other->_body : BodyId{};
    p.anchor = ScaleChain(self.transform()) * j._anchor;
    p.connectedAnchor = other ? ScaleChain(other->transform()) * j._connectedAnchor : j._connectedAnchor;
    p.autoConfigure = j._autoConfigure;
    p.enableCollision = j._enableCollision;
    j._joint = j.Create(_world, p);
    j._rebuild = false;
    if (j._joint && j._autoConfigure) {
        // Read back where it was placed, in the units the component speaks.
        Vector3 anchor = _world.GetJointConnectedAnchor(j._joint);
        if (other) {
            const Vector3 s = ScaleChain(other->transform());
            for (int i = 0; i < 3; ++i) anchor[i] = s[i] != 0.f ? anchor[i] / s[i] : 0.f;
        }
        j._connectedAnchor = anchor;
    }
}

void PhysicsModule::RemoveJoint(Joint& j) {
    if (!j._joint) return;
    if (_world.IsValid(j._joint)) _world.DestroyJoint(j._joint);
    j._joint = {};
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsModule::FixedStep(float dt) {
    Sync();
    _world.Step(dt);
    WriteBack();
    DispatchContacts();
    SettleDepartures();
}

void PhysicsModule::LateFrame(float) {
    // Objects destroyed this frame are freed next; their exits go out while they still answer.
    if (!_pairs.empty() || !_pendingExits.empty()) SettleDepartures();
}

void PhysicsModule::WriteBack() {
    // Whether the nearest body above `t` in the world is simulated.
    auto UnderSimulatedBody = [](const Transform& t) {
        for (const Transform* p = t.parent(); p; p = p->parent())
            for (const auto& comp : p->gameObject().components())
                if (auto* rb = detail::ComponentAs<Rigidbody>(comp.get()); rb && rb->_body) return !rb->_kinematic;
        return false;
    };
    if (_orderDirty) {
        std::sort(_order.begin(), _order.end(), [](const Rigidbody* a, const Rigidbody* b) {
            return a->_depth != b->_depth ? a->_depth < b->_depth : a->GetInstanceID() < b->GetInstanceID();
        });
        _orderDirty = false;
    }
    _written.clear();
    for (Rigidbody* rb : _order) {
        if (!rb->_body) continue;
        Transform& t = rb->transform();
        if (rb->_kinematic) {
            if (!rb->_moved) {
                // A kinematic body under a simulated one (a pinned bone of a ragdoll whose parent
                // bone swings free) stays where it is: following the parent that the step just
                // moved would drag it along, and the joint between them would then pull the parent
                // after it, feeding the motion back every step. It is carried only by kinematic
                // parents and by the game's own writes.
                if (t.changeStamp() == rb->_stamp || !UnderSimulatedBody(t)) continue;
            }
        } else if (!rb->_moved && _world.IsSleeping(rb->_body) && t.changeStamp() == rb->_stamp) {
            continue;  // asleep where its transform already is
        }
        rb->_moved = false;
        // Under a parent scaled to nothing the local pose would not be finite; leave it.
        if (const Transform* parent = t.parent()) {
            const Vector3 s = ScaleChain(*parent);
            if (s.x == 0.f || s.y == 0.f || s.z == 0.f) continue;
        }
        t.SetPositionAndRotation(_world.GetPosition(rb->_body), _world.GetRotation(rb->_body));
        _written.push_back(rb);
    }
    // Stamps after every write: a child written after its parent moved it is in agreement too.
    for (Rigidbody* rb : _written) rb->_stamp = rb->transform().changeStamp();
}

}  // namespace engine
