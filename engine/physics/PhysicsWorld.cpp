// The world: Bullet setup and teardown, settings, the layer matrix, and the step.
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Bullet callbacks. They are process-wide in Bullet, so each recognises our objects by their tag
// and leaves anyone else's to Bullet's own rule.

namespace {

float Combine(CombineMode mode, float a, float b) {
    switch (mode) {
        case CombineMode::Average: return 0.5f * (a + b);
        case CombineMode::Minimum: return std::min(a, b);
        case CombineMode::Multiply: return a * b;
        case CombineMode::Maximum: return std::max(a, b);
    }
    return 0.5f * (a + b);
}

CombineMode Stronger(CombineMode a, CombineMode b) { return CombineMode(std::max(int(a), int(b))); }

btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    const int ta = a->getUserIndex3(), tb = b->getUserIndex3();
    if (ObjectTag::IsOurs(ta) && ObjectTag::IsOurs(tb))
        return Combine(Stronger(ObjectTag::Friction(ta), ObjectTag::Friction(tb)), a->getFriction(), b->getFriction());
    return btClamped(a->getFriction() * b->getFriction(), btScalar(-10), btScalar(10));
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    const int ta = a->getUserIndex3(), tb = b->getUserIndex3();
    if (ObjectTag::IsOurs(ta) && ObjectTag::IsOurs(tb))
        return Combine(Stronger(ObjectTag::Bounce(ta), ObjectTag::Bounce(tb)), a->getRestitution(), b->getRestitution());
    return a->getRestitution() * b->getRestitution();
}

// The material at one side of a contact: the child shape's own for compounds with mixed
// materials, else the object's.
PhysicsMaterial MaterialOf(const btCollisionObjectWrapper* wrap) {
    const btCollisionShape* shape = wrap->getCollisionShape();
    const auto* impl = static_cast<const PhysicsWorldImpl*>(shape->getUserPointer());
    const int slot = shape->getUserIndex();
    if (impl && slot >= 0 && size_t(slot) < impl->shapes.size() && impl->shapes[size_t(slot)].used)
        return impl->shapes[size_t(slot)].material;
    const btCollisionObject* object = wrap->getCollisionObject();
    PhysicsMaterial m;
    m.friction = float(object->getFriction());
    m.bounciness = float(object->getRestitution());
    if (ObjectTag::IsOurs(object->getUserIndex3())) {
        m.frictionCombine = ObjectTag::Friction(object->getUserIndex3());
        m.bounceCombine = ObjectTag::Bounce(object->getUserIndex3());
    } else {
        m.frictionCombine = m.bounceCombine = CombineMode::Multiply;
    }
    return m;
}

bool MixedMaterialContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                          const btCollisionObjectWrapper* wrap1, int, int) {
    const PhysicsMaterial a = MaterialOf(wrap0), b = MaterialOf(wrap1);
    point.m_combinedFriction = Combine(Stronger(a.frictionCombine, b.frictionCombine), a.friction, b.friction);
    point.m_combinedRestitution = Combine(Stronger(a.bounceCombine, b.bounceCombine), a.bounciness, b.bounciness);
    return true;
}

// Children of one compound may sit on different layers; Bullet filters objects, we filter children.
bool ChildPairCollides(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* impl = static_cast<const PhysicsWorldImpl*>(a->getUserPointer());
    if (!impl || impl != b->getUserPointer()) return true;
    const int sa = a->getUserIndex(), sb = b->getUserIndex();
    if (sa < 0 || sb < 0) return true;
    const int la = impl->shapes[size_t(sa)].layer, lb = impl->shapes[size_t(sb)].layer;
    return (impl->layerMatrix[la] >> lb) & 1u;
}

void InstallBulletCallbacks() {
    static std::once_flag once;
    std::call_once(once, [] {
        gCalculateCombinedFrictionCallback = &CombinedFriction;
        gCalculateCombinedRestitutionCallback = &CombinedRestitution;
        gContactAddedCallback = &MixedMaterialContact;
        gCompoundChildShapePairCallback = &ChildPairCollides;
        gCompoundCompoundChildShapePairCallback = &ChildPairCollides;
        // How long an island must stay below its bodies' sleep thresholds before it sleeps. Bullet
        // waits 2 s; a ragdoll's light limbs tremble now and then long after it has landed, so
        // 2 s of perfect calm may never come. The engines this game was tuned in wait 0.4 s.
        gDeactivationTime = 0.4f;
    });
}

}  // namespace

// Broadphase pair filter: the layer matrix (through the proxies' group and mask), plus the pairs
// that can never matter: a body against its own satellites, and two unsimulated objects unless one
// is a trigger carried by a body. Bullet's sweeps of continuous bodies ask it too: while the world
// sweeps, two dynamic bodies are no pair (see DynamicsWorld).
class OverlapFilter : public btOverlapFilterCallback {
public:
    const DynamicsWorld* world = nullptr;

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (a->getUserIndex2() >= 0 && a->getUserIndex2() == b->getUserIndex2()) return false;
        if (!a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject())
            return !(world && world->Sweeping() && !a->isStaticOrKinematicObject() && !b->isStaticOrKinematicObject());
        if (a->hasContactResponse() && b->hasContactResponse()) return false;
        return !(a->isStaticObject() && b->isStaticObject());
    }
};

// ---------------------------------------------------------------------------------------------
// Impl lifecycle

PhysicsWorldImpl::PhysicsWorldImpl(const WorldDef& d) : def(d) {
    for (uint32_t& row : layerMatrix) row = kAllLayers;
    // The step reuses these buffers; room up front means a busy scene never grows them mid-level.
    queuedBodies.reserve(256);
    candidates.reserve(512);
    touching.reserve(512);
    previousTouching.reserve(512);
    events.reserve(256);
    points.reserve(1024);
    InstallBulletCallbacks();
    BuildBullet();
}

PhysicsWorldImpl::~PhysicsWorldImpl() { TearDown(); }

void PhysicsWorldImpl::BuildBullet() {
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    overlapFilter = std::make_unique<OverlapFilter>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(overlapFilter.get());
    solver = std::make_unique<SoftRowSolver>();
    world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
    overlapFilter->world = world.get();
    world->setGravity(ToBt(def.gravity));
    // Sleeping and static objects keep their bounds; we refresh them whenever we move one.
    world->setForceUpdateAllAabbs(false);
    btContactSolverInfo& info = world->getSolverInfo();
    info.m_numIterations = std::max(1, def.solverIterations);
    info.m_restitutionVelocityThreshold = def.bounceThreshold;
    // Push penetrating bodies apart by position only. Bullet's default pushes shallow penetration
    // out through velocity, which throws our small, light bodies (a limb is 4 cm across) into the
    // air when they land.
    info.m_splitImpulsePenetrationThreshold = 0;

    fixedBody = std::make_unique<btRigidBody>(btScalar(0), nullptr, nullptr, btVector3(0, 0, 0));
    emptyShape = std::make_unique<btEmptyShape>();
}

void PhysicsWorldImpl::TearDown() {
    if (world) {
        for (JointRecord& j : joints)
            if (j.used && j.constraint) world->removeConstraint(j.constraint.get());
        for (ShapeRecord& s : shapes)
            if (s.used && s.objectInWorld) world->removeCollisionObject(s.object.get());
        for (BodyRecord& b : bodies)
            if (b.used && b.rb && b.rb->isInWorld()) world->removeRigidBody(b.rb.get());
    }
    // Constraints refer to bodies, bodies to shapes: release in that order.
    for (JointRecord& j : joints) j.constraint.reset();
    for (ShapeRecord& s : shapes) {
        s.object.reset();
        s.objectInWorld = false;
    }
    for (BodyRecord& b : bodies) {
        b.rb.reset();
        b.compound.reset();
    }
    for (ShapeRecord& s : shapes) {
        s.shape.reset();
        s.mesh.reset();
    }
    world.reset();
    solver.reset();
    broadphase.reset();
    overlapFilter.reset();
    dispatcher.reset();
    configuration.reset();
    fixedBody.reset();
    emptyShape.reset();
}

void PhysicsWorldImpl::ApplyLayerMasksToAll() {
    // Pairs the new matrix allows or forbids only appear when objects re-enter the broadphase.
    for (uint32_t slot = 0; slot < bodies.size(); ++slot)
        if (bodies[slot].used) RebuildBody(slot);
    for (uint32_t slot = 0; slot < shapes.size(); ++slot) {
        ShapeRecord& s = shapes[slot];
        if (s.used && s.body == kNoSlot && s.objectInWorld) {
            RemoveShape(slot);
            InsertShape(slot);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Handles

namespace {
template <typename Record, typename Id>
Record* Lookup(std::vector<Record>& table, Id id) {
    if (id.index == 0 || id.index > table.size()) return nullptr;
    Record& r = table[id.index - 1];
    return (r.used && r.generation == id.generation) ? &r : nullptr;
}
void StaleHandle(const char* kind, const char* operation) {
    Log::Error(std::string("Physics: ") + operation + " was given a null or destroyed " + kind);
}
}  // namespace

BodyRecord* PhysicsWorldImpl::Body(BodyId id, const char* operation) {
    BodyRecord* r = Lookup(bodies, id);
    if (!r && operation) StaleHandle("body", operation);
    return r;
}
const BodyRecord* PhysicsWorldImpl::Body(BodyId id, const char* operation) const {
    return const_cast<PhysicsWorldImpl*>(this)->Body(id, operation);
}
ShapeRecord* PhysicsWorldImpl::Shape(ShapeId id, const char* operation) {
    ShapeRecord* r = Lookup(shapes, id);
    if (!r && operation) StaleHandle("shape", operation);
    return r;
}
const ShapeRecord* PhysicsWorldImpl::Shape(ShapeId id, const char* operation) const {
    return const_cast<PhysicsWorldImpl*>(this)->Shape(id, operation);
}
JointRecord* PhysicsWorldImpl::Joint(JointId id, const char* operation) {
    JointRecord* r = Lookup(joints, id);
    if (!r && operation) StaleHandle("joint", operation);
    return r;
}
const JointRecord* PhysicsWorldImpl::Joint(JointId id, const char* operation) const {
    return const_cast<PhysicsWorldImpl*>(this)->Joint(id, operation);
}
BodyId PhysicsWorldImpl::BodyHandle(uint32_t slot) const {
    if (slot == kNoSlot) return {};
    return {slot + 1, bodies[slot].generation};
}
ShapeId PhysicsWorldImpl::ShapeHandle(uint32_t slot) const {
    if (slot == kNoSlot) return {};
    return {slot + 1, shapes[slot].generation};
}
JointId PhysicsWorldImpl::JointHandle(uint32_t slot) const {
    if (slot == kNoSlot) return {};
    return {slot + 1, joints[slot].generation};
}
std::string PhysicsWorldImpl::Describe(const BodyRecord& body) const {
    if (!body.name.empty()) return "body '" + body.name + "'";
    return "body #" + std::to_string(body.userId);
}

// ---------------------------------------------------------------------------------------------
// Step

void PhysicsWorldImpl::ApplyDrag(float dt) {
    for (uint32_t slot : dynamicBodies) {
        BodyRecord& b = bodies[slot];
        btRigidBody* rb = b.rb.get();
        if (!rb->isActive()) {
            b.stepStartVelocity.setZero();
            continue;
        }
        btVector3 v = rb->getLinearVelocity();
        btVector3 w = rb->getAngularVelocity();
        if (b.drag > 0.f) v *= btScalar(1) / (btScalar(1) + b.drag * dt);
        if (b.angularDrag > 0.f) w *= btScalar(1) / (btScalar(1) + b.angularDrag * dt);
        const btScalar w2 = w.length2();
        if (w2 > btScalar(b.maxAngularVelocity) * b.maxAngularVelocity) w *= b.maxAngularVelocity / btSqrt(w2);
        rb->setLinearVelocity(v);
        rb->setAngularVelocity(w);
        b.stepStartVelocity = v;
    }
}

void PhysicsWorldImpl::ApplyQueued(float dt) {
    for (uint32_t slot : queuedBodies) {
        BodyRecord& b = bodies[slot];
        if (!b.used || !b.queued) continue;
        b.queued = false;
        btRigidBody* rb = b.rb.get();
        if (b.hasForces && b.type == BodyType::Dynamic) {
            const btScalar invMass = btScalar(1) / b.mass;
            btVector3 dv = (b.force * invMass + b.acceleration) * dt + b.impulse * invMass + b.velocityChange;
            btVector3 dw = rb->getInvInertiaTensorWorld() * (b.torque * dt + b.angularImpulse) +
                           b.angularAcceleration * dt + b.angularVelocityChange;
            rb->setLinearVelocity(rb->getLinearVelocity() + dv * rb->getLinearFactor());
            rb->setAngularVelocity(rb->getAngularVelocity() + dw * rb->getAngularFactor());
            rb->activate(true);
            b.stepStartVelocity = rb->getLinearVelocity();
        }
        b.hasForces = false;
        b.force.setZero();
        b.impulse.setZero();
        b.acceleration.setZero();
        b.velocityChange.setZero();
        b.torque.setZero();
        b.angularImpulse.setZero();
        b.angularAcceleration.setZero();
        b.angularVelocityChange.setZero();

        if (b.movePosition || b.moveRotation) {
            btTransform pose = BodyPose(b);
            if (b.movePosition) pose.setOrigin(b.movePositionTarget);
            if (b.moveRotation) pose.setRotation(b.moveRotationTarget);
            b.movePosition = b.moveRotation = false;
            // Kinematic: Bullet derives the velocity of the move from the last pose, so what it
            // pushes is pushed at the right speed. Dynamic: placed there, velocity kept.
            PlaceBody(b, pose, b.type != BodyType::Kinematic);
            if (b.type == BodyType::Kinematic) WakeJointPartners(b);
        }
    }
    queuedBodies.clear();
}

void PhysicsWorldImpl::CheckFinite() {
    for (uint32_t slot : dynamicBodies) {
        BodyRecord& b = bodies[slot];
        btRigidBody* rb = b.rb.get();
        if (!rb->isActive()) continue;
        if (IsFinite(rb->getWorldTransform()) && IsFinite(rb->getLinearVelocity()) && IsFinite(rb->getAngularVelocity())) {
            b.lastGood = rb->getWorldTransform();
            continue;
        }
        Log::Error("Physics: " + Describe(b) + " reached invalid numbers in the step; put back at its last good pose, at rest");
        rb->setWorldTransform(b.lastGood);
        rb->setInterpolationWorldTransform(b.lastGood);
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
        rb->clearForces();
        world->updateSingleAabb(rb);
    }
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(const WorldDef& def) : _impl(std::make_unique<PhysicsWorldImpl>(def)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Reset() {
    PhysicsWorldImpl& w = *_impl;
    w.TearDown();
    // Slots are freed in ascending order, so the next level fills them exactly as a fresh world
    // would; generations move on, so old handles read as stale.
    auto freeAll = [](auto& table, std::vector<uint32_t>& freeList) {
        freeList.clear();
        for (auto& r : table)
            if (r.used) {
                r.used = false;
                ++r.generation;
            }
        for (uint32_t i = uint32_t(table.size()); i-- > 0;) freeList.push_back(i);
    };
    freeAll(w.bodies, w.freeBodies);
    freeAll(w.shapes, w.freeShapes);
    freeAll(w.joints, w.freeJoints);
    for (BodyRecord& b : w.bodies) {
        b.shapes.clear();
        b.children.clear();
        b.joints.clear();
        b.queued = b.hasForces = b.movePosition = b.moveRotation = false;
        b.dynamicIndex = kNoSlot;
    }
    w.liveBodies = 0;
    w.dynamicBodies.clear();
    w.queuedBodies.clear();
    w.satellites.clear();
    w.candidates.clear();
    w.touching.clear();
    w.previousTouching.clear();
    w.events.clear();
    w.points.clear();
    w.BuildBullet();
}

void PhysicsWorld::Step(float dt) {
    PhysicsWorldImpl& w = *_impl;
    if (!(dt > 0.f) || !std::isfinite(dt)) {
        Log::Error("Physics: Step was given an invalid time step " + std::to_string(dt) + "; nothing simulated");
        return;
    }
    w.ApplyDrag(dt);
    w.ApplyQueued(dt);
    // maxSubSteps 0: exactly one internal step of dt, no interpolation.
    w.world->stepSimulation(dt, 0, dt);
    w.CheckFinite();
    w.FollowSatellites();
    w.ReportContacts();
    w.world->ReleasePredictiveContacts();
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    PhysicsWorldImpl& w = *_impl;
    if (!Vec::IsFinite(gravity)) {
        Log::Error("Physics: SetGravity was given a non-finite vector; gravity unchanged");
        return;
    }
    // The flight sets gravity every step, mostly to what it already is.
    if (gravity == w.def.gravity) return;
    w.def.gravity = gravity;
    w.world->setGravity(ToBt(gravity));
    // Bodies asleep under the old gravity must feel the new one.
    for (uint32_t slot : w.dynamicBodies) {
        w.ApplyGravity(w.bodies[slot]);
        w.bodies[slot].rb->activate(true);
    }
}

Vector3 PhysicsWorld::Gravity() const { return _impl->def.gravity; }

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    PhysicsWorldImpl& w = *_impl;
    if (layerA < 0 || layerA >= kPhysicsLayerCount || layerB < 0 || layerB >= kPhysicsLayerCount) {
        Log::Error("Physics: SetLayerCollision was given a layer outside 0..31");
        return;
    }
    const uint32_t before = w.layerMatrix[layerA];
    if (collide) {
        w.layerMatrix[layerA] |= 1u << layerB;
        w.layerMatrix[layerB] |= 1u << layerA;
    } else {
        w.layerMatrix[layerA] &= ~(1u << layerB);
        w.layerMatrix[layerB] &= ~(1u << layerA);
    }
    if (w.layerMatrix[layerA] != before) w.ApplyLayerMasksToAll();
}

void PhysicsWorld::SetLayerCollisionMatrix(std::span<const uint32_t, kPhysicsLayerCount> rows) {
    PhysicsWorldImpl& w = *_impl;
    uint32_t symmetric[kPhysicsLayerCount];
    for (int a = 0; a < kPhysicsLayerCount; ++a) {
        symmetric[a] = 0;
        for (int b = 0; b < kPhysicsLayerCount; ++b)
            if (((rows[size_t(a)] >> b) & 1u) && ((rows[size_t(b)] >> a) & 1u)) symmetric[a] |= 1u << b;
    }
    if (std::equal(std::begin(symmetric), std::end(symmetric), std::begin(w.layerMatrix))) return;
    std::copy(std::begin(symmetric), std::end(symmetric), std::begin(w.layerMatrix));
    w.ApplyLayerMasksToAll();
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kPhysicsLayerCount || layerB < 0 || layerB >= kPhysicsLayerCount) return false;
    return (_impl->layerMatrix[layerA] >> layerB) & 1u;
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
    if (layer < 0 || layer >= kPhysicsLayerCount) return 0;
    return _impl->layerMatrix[layer];
}

std::span<const ContactEvent> PhysicsWorld::ContactEvents() const { return _impl->events; }
std::span<const ContactPoint> PhysicsWorld::ContactPoints() const { return _impl->points; }

}  // namespace engine
