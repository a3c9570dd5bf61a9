// Bodies: creation, type switches, poses and velocities, forces and moves, mass and flags.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

// Demands a length above 1e-6 as well as finite parts, because callers go on to normalize, and a
// zero quaternion would turn into NaN there.
bool FiniteQuat(const Quaternion& q) { return Vec::IsFinite(q) && glm::dot(q, q) > 1e-12f; }

// Just logs; what happens next is the caller's choice. Setters leave the body unchanged, while
// CreateBody carries on with a fallback value.
void Reject(const PhysicsWorldImpl& w, const BodyRecord& b, const char* what) {
    Log::Error("Physics: " + w.Describe(b) + " rejected " + what);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl helpers

btTransform PhysicsWorldImpl::BodyPose(const BodyRecord& b) const {
    // Bullet's transform sits at the centre of mass, and comOffset leads from the body's own frame
    // to it, so undoing the offset gives the pose. With no rotation, an offset of (0, 1, 0) and a
    // centre of mass at (0, 5, 0), the body is at (0, 4, 0).
    const btTransform& com = b.rb->getWorldTransform();
    return b.comIdentity ? com : com * b.comOffset.inverse();
}

// Takes a pose of the body frame and applies the offset that BodyPose undoes.
void PhysicsWorldImpl::PlaceBody(BodyRecord& b, const btTransform& pose, bool teleport) {
    btRigidBody* rb = b.rb.get();
    const btTransform com = b.comIdentity ? pose : pose * b.comOffset;
    rb->setWorldTransform(com);
    // Bullet derives a kinematic body's velocity from the gap between the interpolation transform
    // and the current one. Closing the gap makes a teleport a jump without speed; leaving it open
    // makes the move count as motion.
    if (teleport) rb->setInterpolationWorldTransform(com);
    if (rb->isInWorld()) {
        // Refreshes the broadphase box at once, so it does not stay at the old place until the
        // next step.
        world->updateSingleAabb(rb);
        if (b.type == BodyType::Static) WakeTouching(rb);
    }
    // A moved kinematic body wakes too: awake it derives its velocity from the move and wakes
    // what it touches.
    if (b.type != BodyType::Static) rb->activate(true);
    // Holds the centre-of-mass transform, not the body pose; CreateBody stores it the same way.
    b.lastGood = com;
    // Shapes with an object of their own in the world do not follow the rigid body's transform, so
    // they are placed here with the same teleport choice.
    for (uint32_t s : b.shapes)
        if (shapes[s].objectInWorld) PlaceSatellite(shapes[s], teleport);
}

void PhysicsWorldImpl::ApplyBodyType(BodyRecord& b) {
    btRigidBody* rb = b.rb.get();
    // Both type bits are cleared first, so a switch between kinematic and static cannot leave the
    // old one set.
    int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    switch (b.type) {
        case BodyType::Dynamic: {
            rb->setCollisionFlags(flags);
            // localInertia is per unit of mass. The default 0.1 is a ball of radius 0.5 (2/5 *
            // 0.25), so a mass of 10 gives an inertia of 1.
            rb->setMassProps(b.mass, b.localInertia * b.mass);
            // setMassProps stores the inertia in local axes only; this recomputes the world tensor
            // the solver uses, from the current rotation.
            rb->updateInertiaTensor();
            // Bullet compares speeds, not energy: v^2 / 2 < E, and w^2 I / 2m < E about the
            // axis hardest to turn.
            const btScalar unitInertia = btMax(b.localInertia.x(), btMax(b.localInertia.y(), b.localInertia.z()));
            // With a threshold of 0.005 and a unit inertia of 0.1, the limits are sqrt(0.01) = 0.1
            // for speed and sqrt(0.1), about 0.32, for spin.
            rb->setSleepingThresholds(btSqrt(2 * b.sleepThreshold), btSqrt(2 * b.sleepThreshold / unitInertia));
            // The force variant is needed because setActivationState does not leave
            // DISABLE_DEACTIVATION, so a body that was once kept awake could never be allowed to
            // sleep again.
            rb->forceActivationState(b.allowSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
            rb->setDeactivationTime(0);
            break;
        }
        case BodyType::Kinematic:
            // Zero mass and inertia, or the solver writes velocities into it through its joints.
            rb->setMassProps(0, btVector3(0, 0, 0));
            // Must follow setMassProps, which sets the static flag itself when the mass is zero.
            // Writing the saved flags afterwards removes it again.
            rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->updateInertiaTensor();
            // Awake while it moves (every move wakes it), asleep once it has stood still for the
            // deactivation time: an awake kinematic body wakes whatever touches it every step, so
            // cargo resting on a parked rocket could never sleep. Its velocity is then exactly
            // zero (nothing moved it), so no stale velocity reaches its joints.
            rb->setSleepingThresholds(btScalar(1e-4), btScalar(1e-4));
            rb->forceActivationState(ACTIVE_TAG);
            rb->setDeactivationTime(0);
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            break;
        case BodyType::Static:
            rb->setMassProps(0, btVector3(0, 0, 0));
            rb->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            rb->updateInertiaTensor();
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            break;
    }
    // Last, since the mass set above decides the force that gravity is stored as.
    ApplyGravity(b);
}

// Turns the freeze bits into factors of 0 or 1 per world axis: PositionX alone gives a linear
// factor of (0, 1, 1).
void PhysicsWorldImpl::ApplyFreeze(BodyRecord& b) {
    const uint8_t f = b.freeze;
    const btVector3 linear(f & Freeze::PositionX ? 0 : 1, f & Freeze::PositionY ? 0 : 1, f & Freeze::PositionZ ? 0 : 1);
    const btVector3 angular(f & Freeze::RotationX ? 0 : 1, f & Freeze::RotationY ? 0 : 1, f & Freeze::RotationZ ? 0 : 1);
    btRigidBody* rb = b.rb.get();
    rb->setLinearFactor(linear);
    rb->setAngularFactor(angular);
    // Bullet only masks what is added later; a frozen axis must also stop now.
    rb->setLinearVelocity(rb->getLinearVelocity() * linear);
    rb->setAngularVelocity(rb->getAngularVelocity() * angular);
}

void PhysicsWorldImpl::ApplyGravity(BodyRecord& b) {
    // Bullet stores gravity as a force, so this must follow every mass change.
    b.rb->setGravity(b.useGravity && b.type == BodyType::Dynamic ? ToBt(def.gravity) : btVector3(0, 0, 0));
}

void PhysicsWorldImpl::ApplyContinuous(BodyRecord& b) {
    btRigidBody* rb = b.rb.get();
    // A motion threshold of zero switches Bullet's sweep off. A body without shapes has no
    // thickness to measure, so this has to run again once shapes arrive, even if `continuous` was
    // set before.
    if (!b.continuous || b.children.empty()) {
        rb->setCcdMotionThreshold(0);
        rb->setCcdSweptSphereRadius(0);
        return;
    }
    float inner = 1e30f;
    // The thinnest shape decides for the whole body. With inner radii of 0.2 and 0.5, sweeping
    // starts when a step moves it more than 0.2, with a ball of radius 0.1.
    for (uint32_t s : b.children) inner = std::min(inner, shapes[s].innerRadius);
    // Sweep only when a step moves the body by more than its own thickness, with a ball well
    // inside it, so the sweep never reports contacts the shape itself would not make.
    rb->setCcdMotionThreshold(inner);
    rb->setCcdSweptSphereRadius(inner * 0.5f);
}

// Type flags must already be set, because Bullet treats static bodies differently when they are
// added.
void PhysicsWorldImpl::AddToWorld(BodyRecord& b) {
    world->addRigidBody(b.rb.get(), b.group, b.mask);
    // Restarts the idle timer, so a kinematic body gets its full deactivation time in the world
    // before it may fall asleep.
    if (b.type == BodyType::Kinematic) {
        b.rb->forceActivationState(ACTIVE_TAG);
        b.rb->setDeactivationTime(0);
    }
}

void PhysicsWorldImpl::RemoveFromWorld(BodyRecord& b) {
    if (!b.rb->isInWorld()) return;
    // Has to come before the removal, which discards the contact manifolds that WakeTouching
    // searches.
    WakeTouching(b.rb.get());
    world->removeRigidBody(b.rb.get());
}

// The flag keeps a slot from being listed twice: ten AddForce calls on one body leave one entry.
// Whatever empties queuedBodies must clear the flag too, or the body could not be queued again.
void PhysicsWorldImpl::Queue(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    if (b.queued) return;
    b.queued = true;
    queuedBodies.push_back(slot);
}

void PhysicsWorldImpl::WakeJointBodies(const JointRecord& joint) {
    // A side may be kNoSlot, which must not be used as an index.
    for (uint32_t side : {joint.body, joint.connected})
        if (side != kNoSlot && bodies[side].type == BodyType::Dynamic) bodies[side].rb->activate(true);
}

void PhysicsWorldImpl::WakeJointPartners(const BodyRecord& b) {
    for (uint32_t j : b.joints) WakeJointBodies(joints[j]);
}

void PhysicsWorldImpl::WakeTouching(const btCollisionObject* object) {
    // Bullet leaves sleeping neighbours asleep when what they rest on moves or vanishes, and they
    // would hang in the air; wake everything touching it.
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        // Bullet keeps a manifold while two bounding boxes overlap, even with no contact between
        // the shapes; such neighbours are not resting on the object and may sleep on.
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* other = nullptr;
        if (m->getBody0() == object) other = m->getBody1();
        else if (m->getBody1() == object) other = m->getBody0();
        if (other && !other->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(other)->activate(true);
    }
}

void PhysicsWorldImpl::DestroyBodySlot(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    // Works on copies of the joint and shape lists, so that destroying an entry may edit the
    // body's own list during the loop. Joints go first, because Bullet's constraints hold
    // references to the rigid body that is released further down.
    const std::vector<uint32_t> jointSlots = b.joints;
    for (uint32_t j : jointSlots) DestroyJointSlot(j);
    const std::vector<uint32_t> shapeSlots = b.shapes;
    RemoveFromWorld(b);
    for (uint32_t s : shapeSlots) DestroyShapeSlot(s, false);
    if (b.dynamicIndex != kNoSlot) {
        // Removes by moving the last entry into the gap: taking slot 4 out of [4, 7, 9] leaves [9,
        // 7], and body 9 now has index 0. If this body is itself the last entry, it is written
        // onto itself and then popped, so its index may be reset only afterwards.
        const uint32_t last = dynamicBodies.back();
        dynamicBodies[b.dynamicIndex] = last;
        bodies[last].dynamicIndex = b.dynamicIndex;
        dynamicBodies.pop_back();
        b.dynamicIndex = kNoSlot;
    }
    b.rb.reset();
    b.compound.reset();
    b.shapes.clear();
    b.children.clear();
    b.joints.clear();
    b.name.clear();
    b.queued = b.hasForces = b.movePosition = b.moveRotation = false;
    b.used = false;
    // Lets a handle to the destroyed body be told from one to the next body that gets this slot.
    ++b.generation;
    freeBodies.push_back(slot);
    --liveBodies;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld: bodies

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    PhysicsWorldImpl& w = *_impl;
    uint32_t slot;
    // Reuses the most recently freed slot before growing the array. The record still holds the old
    // body's values, so fields not cleared on destruction must be set below.
    if (!w.freeBodies.empty()) {
        slot = w.freeBodies.back();
        w.freeBodies.pop_back();
    } else {
        slot = uint32_t(w.bodies.size());
        w.bodies.emplace_back();
    }
    BodyRecord& b = w.bodies[slot];
    b.used = true;
    b.name = std::string(def.name);
    b.userId = def.userId;
    b.type = def.type;

    // Accepts zero and replaces negative, infinite and NaN values by the fallback. Mass has its
    // own check because zero is not allowed for it.
    auto nonNegative = [&](float v, float fallback, const char* what) {
        if (std::isfinite(v) && v >= 0.f) return v;
        Reject(w, b, what);
        return fallback;
    };
    b.mass = def.mass;
    if (!std::isfinite(def.mass) || def.mass <= 0.f) {
        Reject(w, b, ("mass " + std::to_string(def.mass) + " (must be above zero); using 1").c_str());
        b.mass = 1.f;
    }
    b.drag = nonNegative(def.drag, 0.f, "a drag that is negative or not a number; using 0");
    b.angularDrag = nonNegative(def.angularDrag, 0.05f, "an angular drag that is negative or not a number; using 0.05");
    b.maxAngularVelocity = nonNegative(def.maxAngularVelocity, 50.f, "an invalid maximum angular velocity; using 50");
    b.sleepThreshold = nonNegative(def.sleepThreshold, 0.005f, "an invalid sleep threshold; using 0.005");
    b.useGravity = def.useGravity;
    b.freeze = def.freeze & Freeze::All;
    b.continuous = def.continuous;
    b.allowSleep = def.allowSleep;
    b.comOffset = btTransform::getIdentity();
    b.comIdentity = true;
    b.localInertia = btVector3(0.1f, 0.1f, 0.1f);  // a ball of radius 0.5 until shapes arrive
    // With no group and no mask the body collides with nothing while it has no shapes.
    b.group = b.mask = 0;

    Vector3 position = def.position;
    Quaternion rotation = def.rotation;
    // One bad half discards both: a valid position with a zero quaternion also ends up at the
    // origin.
    if (!Vec::IsFinite(position) || !FiniteQuat(rotation)) {
        Reject(w, b, "a pose that is not finite; placed at the origin");
        position = Vector3(0.f);
        rotation = Quaternion(1.f, 0.f, 0.f, 0.f);
    }
    rotation = glm::normalize(rotation);

    // There is no motion state (the null), so poses are read from and written to the rigid body's
    // world transform directly. The empty shape stands in until real ones are attached.
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, w.emptyShape.get(), b.localInertia * b.mass);
    b.rb = std::make_unique<btRigidBody>(info);
    btRigidBody* rb = b.rb.get();
    rb->setUserIndex(-1);
    // Together with the user pointer set below, this leads from a bare Bullet object back to its
    // world and record.
    rb->setUserIndex2(int(slot));
    rb->setUserIndex3(ObjectTag::Pack(CombineMode::Average, CombineMode::Average, false));
    rb->setUserPointer(&w);
    // Otherwise addRigidBody would give the body the Bullet world's gravity and override what
    // ApplyGravity chose, including none at all.
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setDamping(0, 0);  // drag is ours, applied the way the game expects
    const btTransform pose = ToBt(position, rotation);
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    b.lastGood = pose;

    w.ApplyBodyType(b);
    if (b.type == BodyType::Dynamic) {
        // Either velocity being invalid drops both. Bodies of the other types ignore the starting
        // velocities without a message.
        if (Vec::IsFinite(def.linearVelocity) && Vec::IsFinite(def.angularVelocity)) {
            rb->setLinearVelocity(ToBt(def.linearVelocity));
            rb->setAngularVelocity(ToBt(def.angularVelocity));
        } else {
            Reject(w, b, "a velocity that is not finite; starting at rest");
        }
        b.dynamicIndex = uint32_t(w.dynamicBodies.size());
        w.dynamicBodies.push_back(slot);
    }
    // After the velocities, so that a starting speed along a frozen axis is masked out as well.
    w.ApplyFreeze(b);
    w.ApplyContinuous(b);
    w.AddToWorld(b);
    ++w.liveBodies;
    return w.BodyHandle(slot);
}

void PhysicsWorld::DestroyBody(BodyId id) {
    if (!_impl->Body(id, "DestroyBody")) return;
    // A handle's index is the slot plus one: index 3 means slot 2.
    _impl->DestroyBodySlot(id.index - 1);
}

bool PhysicsWorld::IsValid(BodyId id) const { return _impl->Body(id, nullptr) != nullptr; }

int PhysicsWorld::BodyCount() const { return _impl->liveBodies; }

BodyType PhysicsWorld::GetBodyType(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetBodyType");
    // Static is also the answer for an invalid id, so use IsValid to tell the two apart.
    return b ? b->type : BodyType::Static;
}

void PhysicsWorld::SetBodyType(BodyId id, BodyType type) {
    PhysicsWorldImpl& w = *_impl;
    BodyRecord* b = w.Body(id, "SetBodyType");
    // Setting the type it already has changes nothing and, in particular, does not stop the body.
    if (!b || b->type == type) return;
    const uint32_t slot = id.index - 1;
    const BodyType before = b->type;
    // dynamicBodies lists exactly the dynamic bodies, so a body leaves it here by the same swap as
    // in DestroyBodySlot and joins it below. An index left stale would corrupt another body's
    // entry on a later removal.
    if (before == BodyType::Dynamic) {
        const uint32_t last = w.dynamicBodies.back();
        w.dynamicBodies[b->dynamicIndex] = last;
        w.bodies[last].dynamicIndex = b->dynamicIndex;
        w.dynamicBodies.pop_back();
        b->dynamicIndex = kNoSlot;
    }
    b->type = type;
    if (type == BodyType::Dynamic) {
        b->dynamicIndex = uint32_t(w.dynamicBodies.size());
        w.dynamicBodies.push_back(slot);
    }
    // Either way the body starts the new life at rest, where it is.
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    // Closes any gap to the interpolation transform, from which a body turning kinematic would
    // otherwise derive a velocity.
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    b->rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b->rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    // Moves requested under the old type are dropped; the slot itself may remain queued.
    b->movePosition = b->moveRotation = false;
    w.RebuildBody(slot);  // re-enters the world so its pairs follow the new type
    w.WakeJointPartners(*b);
}

Vector3 PhysicsWorld::GetPosition(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetPosition");
    // This is the body frame's origin, which differs from GetWorldCenterOfMass as soon as the
    // centre of mass is offset.
    return b ? ToGlm(_impl->BodyPose(*b).getOrigin()) : Vector3(0.f);
}

Quaternion PhysicsWorld::GetRotation(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetRotation");
    return b ? ToGlm(_impl->BodyPose(*b).getRotation()) : Quaternion(1.f, 0.f, 0.f, 0.f);
}

void PhysicsWorld::SetPose(BodyId id, const Vector3& position, const Quaternion& rotation) {
    PhysicsWorldImpl& w = *_impl;
    BodyRecord* b = w.Body(id, "SetPose");
    if (!b) return;
    if (!Vec::IsFinite(position) || !FiniteQuat(rotation)) {
        Reject(w, *b, "a pose that is not finite");
        return;
    }
    w.PlaceBody(*b, ToBt(position, glm::normalize(rotation)), true);
    // PlaceBody wakes the body itself, but a sleeping partner on a joint need not be touching it
    // and would not follow the move.
    if (b->type == BodyType::Kinematic) w.WakeJointPartners(*b);
}

void PhysicsWorld::MovePosition(BodyId id, const Vector3& position) {
    PhysicsWorldImpl& w = *_impl;
    BodyRecord* b = w.Body(id, "MovePosition");
    if (!b) return;
    if (!Vec::IsFinite(position)) {
        Reject(w, *b, "a move to a position that is not finite");
        return;
    }
    // Only records the target, unlike SetPose, which acts at once. A second call before the queue
    // is handled replaces the first.
    b->movePosition = true;
    b->movePositionTarget = ToBt(position);
    w.Queue(id.index - 1);
}

void PhysicsWorld::MoveRotation(BodyId id, const Quaternion& rotation) {
    PhysicsWorldImpl& w = *_impl;
    BodyRecord* b = w.Body(id, "MoveRotation");
    if (!b) return;
    if (!FiniteQuat(rotation)) {
        Reject(w, *b, "a move to a rotation that is not finite");
        return;
    }
    // Has its own flag beside movePosition, so a body can be asked to turn, to move or to do both.
    b->moveRotation = true;
    b->moveRotationTarget = ToBt(glm::normalize(rotation));
    w.Queue(id.index - 1);
}

Vector3 PhysicsWorld::GetLinearVelocity(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetLinearVelocity");
    if (!b) return Vector3(0.f);
    // Bullet's velocity is the centre of mass's; the body frame's origin moves with w x r too.
    btVector3 v = b->rb->getLinearVelocity();
    if (!b->comIdentity) {
        // r runs from the centre of mass to the body's origin. With r = (0, -1, 0) and a spin of
        // (0, 0, 2), w x r is (2, 0, 0): a body whose centre of mass stands still reports that
        // velocity for its origin.
        const btVector3 r = _impl->BodyPose(*b).getOrigin() - b->rb->getWorldTransform().getOrigin();
        v += b->rb->getAngularVelocity().cross(r);
    }
    return ToGlm(v);
}

void PhysicsWorld::SetLinearVelocity(BodyId id, const Vector3& velocity) {
    PhysicsWorldImpl& w = *_impl;
    BodyRecord* b = w.Body(id, "SetLinearVelocity");
    if (!b) return;
    if (!Vec::IsFinite(velocity)) {
        Reject(w, *b, "a velocity that is not finite");
        return;
    }
    if (b->type != BodyType::Dynamic) return;  // a kinematic body's velocity comes from its moves
    btVector3 v = ToBt(velocity);
    if (!b->comIdentity) {
        const btVector3 r = w.BodyPose(*b).getOrigin() - b->rb->getWorldTransform().getOrigin();
        // Subtracts what GetLinearVelocity adds, so an unfrozen body reads back the value set. The
        // result uses the current spin; when setting both on a body with an offset centre of mass,
        // set the angular velocity first.
        v -= b->rb->getAngularVelocity().cross(r);
    }
    b->rb->setLinearVelocity(v * b->rb->getLinearFactor());
    b->rb->activate(true);
}

Vector3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetAngularVelocity");
    return b ? ToGlm(b->rb->getAngularVelocity()) : Vector3(0.f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const Vector3& velocity) {
    PhysicsWorldImpl& w = *_impl;
    BodyRecord* b = w.Body(id, "SetAngularVelocity");
    if (!b) return;
    if (!Vec::IsFinite(velocity)) {
        Reject(w, *b, "an angular velocity that is not finite");
        return;
    }
    if (b->type != BodyType::Dynamic) return;
    // Frozen axes are masked here because Bullet applies the factor to later impulses, not to a
    // velocity set directly. maxAngularVelocity is not applied at this point.
    b->rb->setAngularVelocity(ToBt(velocity) * b->rb->getAngularFactor());
    b->rb->activate(true);
}

Vector3 PhysicsWorld::GetPointVelocity(BodyId id, const Vector3& worldPoint) const {
    const BodyRecord* b = _impl->Body(id, "GetPointVelocity");
    if (!b || !Vec::IsFinite(worldPoint)) return Vector3(0.f);
    // Despite its name, getVelocityInLocalPoint wants an offset from the centre of mass in world
    // axes, so no rotation is undone here.
    const btVector3 r = ToBt(worldPoint) - b->rb->getWorldTransform().getOrigin();
    return ToGlm(b->rb->getVelocityInLocalPoint(r));
}

void PhysicsWorld::AddForce(BodyId id, const Vector3& force, ForceMode mode) {
    PhysicsWorldImpl& w = *_impl;
    BodyRecord* b = w.Body(id, "AddForce");
    if (!b) return;
    if (!Vec::IsFinite(force)) {
        Reject(w, *b, "a force that is not finite");
        return;
    }
    if (b->type != BodyType::Dynamic) return;
    const btVector3 f = ToBt(force);
    // Nothing reaches Bullet yet: calls add up in the record until the queued body is handled.
    // Each mode has its own sum, so that mass and step length can be applied to them differently.
    switch (mode) {
        case ForceMode::Force: b->force += f; break;
        case ForceMode::Acceleration: b->acceleration += f; break;
        case ForceMode::Impulse: b->impulse += f; break;
        case ForceMode::VelocityChange: b->velocityChange += f; break;
    }
    b->hasForces = true;
    w.Queue(id.index - 1);
}

void PhysicsWorld::AddTorque(BodyId id, const Vector3& torque, ForceMode mode) {
    PhysicsWorldImpl& w = *_impl;
    BodyRecord* b = w.Body(id, "AddTorque");
    if (!b) return;
    if (!Vec::IsFinite(torque)) {
        Reject(w, *b, "a torque that is not finite");
        return;
    }
    if (b->type != BodyType::Dynamic) return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b->torque += t; break;
        case ForceMode::Acceleration: b->angularAcceleration += t; break;
        case ForceMode::Impulse: b->angularImpulse += t; break;
        case ForceMode::VelocityChange: b->angularVelocityChange += t; break;
    }
    b->hasForces = true;
    w.Queue(id.index - 1);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    PhysicsWorldImpl& w = *_impl;
    BodyRecord* b = w.Body(id, "AddForceAtPosition");
    if (!b) return;
    if (!Vec::IsFinite(force) || !Vec::IsFinite(worldPoint)) {
        Reject(w, *b, "a force or point that is not finite");
        return;
    }
    // The lever arm starts at the centre of mass and is measured now, not when the force is
    // applied. An arm of (1, 0, 0) with a force of (0, 10, 0) gives a torque of (0, 0, 10); a
    // force through the centre gives none.
    const Vector3 r = worldPoint - ToGlm(b->rb->getWorldTransform().getOrigin());
    AddForce(id, force, mode);
    AddTorque(id, glm::cross(r, force), mode);
}

float PhysicsWorld::GetMass(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetMass");
    // Reports the stored mass for every type, although kinematic and static bodies have zero mass
    // in Bullet.
    return b ? b->mass : 0.f;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    PhysicsWorldImpl& w = *_impl;
    BodyRecord* b = w.Body(id, "SetMass");
    if (!b) return;
    if (!std::isfinite(mass) || mass <= 0.f) {
        Reject(w, *b, ("mass " + std::to_string(mass) + " (must be above zero); mass unchanged").c_str());
        return;
    }
    // Kept for other types too, since ApplyBodyType reads it when it sets a body up as dynamic.
    b->mass = mass;
    if (b->type == BodyType::Dynamic) {
        const btVector3 v = b->rb->getLinearVelocity(), av = b->rb->getAngularVelocity();
        // Inertia, sleep limits and the gravity force all depend on the mass, so the whole type
        // setup is run again. The velocities are put back, so the body keeps its speed and not its
        // momentum.
        w.ApplyBodyType(*b);
        b->rb->setLinearVelocity(v);
        b->rb->setAngularVelocity(av);
        b->rb->activate(true);
    }
}

Vector3 PhysicsWorld::GetWorldCenterOfMass(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetWorldCenterOfMass");
    return b ? ToGlm(b->rb->getWorldTransform().getOrigin()) : Vector3(0.f);
}

float PhysicsWorld::GetDrag(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetDrag");
    return b ? b->drag : 0.f;
}

void PhysicsWorld::SetDrag(BodyId id, float drag) {
    BodyRecord* b = _impl->Body(id, "SetDrag");
    if (!b) return;
    if (!std::isfinite(drag) || drag < 0.f) return Reject(*_impl, *b, "a drag that is negative or not a number");
    // Changes the record alone. Bullet's own damping stays at the zero set in CreateBody.
    b->drag = drag;
}

float PhysicsWorld::GetAngularDrag(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetAngularDrag");
    return b ? b->angularDrag : 0.f;
}

void PhysicsWorld::SetAngularDrag(BodyId id, float angularDrag) {
    BodyRecord* b = _impl->Body(id, "SetAngularDrag");
    if (!b) return;
    if (!std::isfinite(angularDrag) || angularDrag < 0.f)
        return Reject(*_impl, *b, "an angular drag that is negative or not a number");
    b->angularDrag = angularDrag;
}

float PhysicsWorld::GetMaxAngularVelocity(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetMaxAngularVelocity");
    return b ? b->maxAngularVelocity : 0.f;
}

void PhysicsWorld::SetMaxAngularVelocity(BodyId id, float radiansPerSecond) {
    BodyRecord* b = _impl->Body(id, "SetMaxAngularVelocity");
    if (!b) return;
    if (!std::isfinite(radiansPerSecond) || radiansPerSecond < 0.f)
        return Reject(*_impl, *b, "a maximum angular velocity that is negative or not a number");
    b->maxAngularVelocity = radiansPerSecond;
}

bool PhysicsWorld::GetUseGravity(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetUseGravity");
    return b && b->useGravity;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    BodyRecord* b = _impl->Body(id, "SetUseGravity");
    if (!b || b->useGravity == useGravity) return;
    b->useGravity = useGravity;
    _impl->ApplyGravity(*b);
    // A sleeping body would otherwise hang where it is after gravity is switched on.
    if (b->type == BodyType::Dynamic) b->rb->activate(true);
}

uint8_t PhysicsWorld::GetFreeze(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetFreeze");
    return b ? b->freeze : 0;
}

void PhysicsWorld::SetFreeze(BodyId id, uint8_t freezeFlags) {
    BodyRecord* b = _impl->Body(id, "SetFreeze");
    if (!b) return;
    // Bits outside Freeze::All are dropped, so GetFreeze may return less than was passed.
    b->freeze = freezeFlags & Freeze::All;
    _impl->ApplyFreeze(*b);
    // Releasing an axis has to wake the body so that it can move along it; the speed lost when the
    // axis was frozen does not come back.
    if (b->type == BodyType::Dynamic) b->rb->activate(true);
}

bool PhysicsWorld::GetContinuous(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetContinuous");
    return b && b->continuous;
}

void PhysicsWorld::SetContinuous(BodyId id, bool continuous) {
    BodyRecord* b = _impl->Body(id, "SetContinuous");
    if (!b) return;
    b->continuous = continuous;
    _impl->ApplyContinuous(*b);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "IsSleeping");
    // Counts only full sleep; a body that merely wants to deactivate still reads as awake.
    // Kinematic and static bodies report false even when Bullet has them asleep.
    return b && b->type == BodyType::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
    BodyRecord* b = _impl->Body(id, "WakeUp");
    if (b && b->type == BodyType::Dynamic) b->rb->activate(true);
}

void PhysicsWorld::Sleep(BodyId id) {
    BodyRecord* b = _impl->Body(id, "Sleep");
    // A body that may not sleep is left alone before its velocities are touched, so the call does
    // not stop it.
    if (!b || b->type != BodyType::Dynamic || !b->allowSleep) return;
    // Clears the motion first, or the body would carry on with its old velocity when something
    // wakes it.
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->setActivationState(ISLAND_SLEEPING);
}

uint64_t PhysicsWorld::GetBodyUserId(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetBodyUserId");
    return b ? b->userId : 0;
}

void PhysicsWorld::SetBodyUserId(BodyId id, uint64_t userId) {
    BodyRecord* b = _impl->Body(id, "SetBodyUserId");
    if (b) b->userId = userId;
}

std::string_view PhysicsWorld::GetBodyName(BodyId id) const {
    const BodyRecord* b = _impl->Body(id, "GetBodyName");
    // The view points into the record's own string, so copy it if it must outlive a rename or the
    // body.
    return b ? std::string_view(b->name) : std::string_view();
}

void PhysicsWorld::SetBodyName(BodyId id, std::string_view name) {
    BodyRecord* b = _impl->Body(id, "SetBodyName");
    if (b) b->name = std::string(name);
}

}  // namespace engine
