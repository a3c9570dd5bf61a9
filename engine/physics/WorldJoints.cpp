// Joints: spring (our soft distance constraint), fixed and character (Bullet's 6-DoF constraint
// with angular limits only). Frames are kept in each body's own frame and re-expressed in Bullet's
// centre-of-mass frames whenever a body's shapes move its centre of mass.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CharacterConstraint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

constexpr float kDeg2Rad = 3.14159265358979f / 180.f;

// Repairs each field on its own, so one bad value does not discard the rest. A minimum above the
// maximum is left as it is here; SetSpring raises the maximum for the constraint, while the joint
// record keeps the numbers given.
SpringSettings CheckedSpring(const SpringSettings& in, const std::string& owner) {
    SpringSettings s = in;
    auto fix = [&](float& v, const char* what) {
        if (std::isfinite(v) && v >= 0.f) return;
        Log::Error("Physics: spring joint on " + owner + " rejected a " + what + " that is negative or not a number; using 0");
        v = 0.f;
    };
    fix(s.spring, "spring");
    fix(s.damper, "damper");
    fix(s.minDistance, "minimum distance");
    fix(s.maxDistance, "maximum distance");
    fix(s.tolerance, "tolerance");
    return s;
}

// Finite limits outside the range go to the nearer end, so 200 in -180..180 becomes 180, while NaN
// and infinity become 0, which lies inside every range the callers pass. Bounciness and contact
// distance are corrected without a message.
JointLimit CheckedLimit(const JointLimit& in, float lo, float hi, const char* what, const std::string& owner) {
    JointLimit l = in;
    if (!std::isfinite(l.limit) || l.limit < lo || l.limit > hi) {
        Log::Warning("Physics: character joint on " + owner + ": " + what + " limit " + std::to_string(l.limit) +
                     " clamped to " + std::to_string(lo) + ".." + std::to_string(hi));
        l.limit = std::isfinite(l.limit) ? std::clamp(l.limit, lo, hi) : 0.f;
    }
    l.bounciness = std::isfinite(l.bounciness) ? std::clamp(l.bounciness, 0.f, 1.f) : 0.f;
    l.contactDistance = std::isfinite(l.contactDistance) ? std::max(l.contactDistance, 0.f) : 0.f;
    return l;
}

// The joint's frame in the body: x along the twist axis, y along the swing axis made square to it.
btMatrix3x3 JointBasis(const Vector3& axisIn, const Vector3& swingIn) {
    btVector3 x = ToBt(axisIn);
    // A zero or non-finite axis is replaced before normalize, which would otherwise divide by a
    // zero length.
    if (!IsFinite(x) || x.length2() < 1e-12f) x = btVector3(1, 0, 0);
    x.normalize();
    btVector3 y = ToBt(swingIn);
    if (!IsFinite(y)) y = btVector3(0, 1, 0);
    // Removes the part of the swing axis that lies along the twist axis: with x = (1,0,0), a swing
    // axis of (1,1,0) becomes (0,1,0).
    y -= x * x.dot(y);
    // Nothing usable is left when the swing axis is zero or parallel to the twist axis, so any
    // direction square to x is taken.
    if (y.length2() < 1e-8f) {
        btVector3 unused;
        btPlaneSpace1(x, y, unused);
    }
    y.normalize();
    const btVector3 z = x.cross(y);
    // btMatrix3x3 takes its numbers row by row, so this order puts the three axes in the columns
    // and the matrix turns joint coordinates into body coordinates.
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

void ApplyLimits(CharacterConstraint& c, const CharacterLimits& l) {
    // Euler order XYZ: twist about x, swing 1 about y (the middle angle, which Bullet measures
    // within +-90 degrees), swing 2 about z. The constraint's angles run opposite to ours (they
    // turn the connected body against the body), hence the mirrored ranges.
    const btVector3 lower = btVector3(-l.highTwist.limit, -l.swing1.limit, -l.swing2.limit) * kDeg2Rad;
    // A twist range of -20 to 70 degrees becomes -70 to 20 in the constraint. Swings are
    // symmetric, so mirroring leaves their ranges as they were.
    const btVector3 upper = btVector3(-l.lowTwist.limit, l.swing1.limit, l.swing2.limit) * kDeg2Rad;
    // The bounces follow the mirrored ends: the constraint's lower twist stop is the joint's high
    // twist limit, so it takes that limit's bounciness.
    const btVector3 lowerBounce(l.highTwist.bounciness, l.swing1.bounciness, l.swing2.bounciness);
    const btVector3 upperBounce(l.lowTwist.bounciness, l.swing1.bounciness, l.swing2.bounciness);
    // Contact distance needs no row: every limit is watched every step (see CharacterConstraint).
    c.SetLimits(lower, upper, lowerBounce, upperBounce);
    c.SetHold(l.holdTorque);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl helpers

btRigidBody& PhysicsWorldImpl::JointSide(uint32_t bodySlot) {
    // A joint without a connected body still needs two rigid bodies in Bullet, so fixedBody stands
    // in for the world.
    return bodySlot == kNoSlot ? *fixedBody : *bodies[bodySlot].rb;
}

// Must run after the constraint exists and again whenever an anchor, a frame or a centre of mass
// changes, since the constraint works with converted values and not with the record.
void PhysicsWorldImpl::UpdateJointFrames(JointRecord& j) {
    auto toCom = [&](uint32_t slot) {
        // Takes a point from the body's frame to its centre-of-mass frame. With the centre of mass
        // 1 above the body's origin and no rotation, an anchor at the origin becomes (0,-1,0). The
        // world side needs no conversion.
        return slot == kNoSlot ? btTransform::getIdentity() : bodies[slot].comOffset.inverse();
    };
    switch (j.type) {
        case JointType::Spring: {
            auto* c = static_cast<SoftSpringConstraint*>(j.constraint.get());
            // The spring has the body as side A and the connected body as side B, the reverse of
            // the two types below.
            c->SetPivots(toCom(j.body) * ToBt(j.anchor), toCom(j.connected) * ToBt(j.connectedAnchor));
            break;
        }
        case JointType::Fixed:
        case JointType::Character: {
            // Bullet's side A is the connected body, so the limits measure the body against it.
            auto* c = static_cast<btGeneric6DofSpring2Constraint*>(j.constraint.get());
            c->setFrames(toCom(j.connected) * j.frameInConnected, toCom(j.body) * j.frameInBody);
            break;
        }
    }
}

void PhysicsWorldImpl::DestroyJointSlot(uint32_t slot) {
    JointRecord& j = joints[slot];
    // The world holds a plain pointer to the constraint, so it must let go before the reset below
    // destroys it.
    world->removeConstraint(j.constraint.get());
    for (uint32_t side : {j.body, j.connected}) {
        if (side == kNoSlot) continue;
        BodyRecord& b = bodies[side];
        // Both bodies list the joint by slot number. An entry left behind would refer to whichever
        // joint takes the slot next.
        b.joints.erase(std::remove(b.joints.begin(), b.joints.end(), slot), b.joints.end());
        // A sleeping body would stay where it hangs although the joint that held it is gone.
        if (b.type == BodyType::Dynamic) b.rb->activate(true);
    }
    j.constraint.reset();
    j.used = false;
    // Advancing the generation lets the slot's next joint be told apart from the one just
    // destroyed.
    ++j.generation;
    freeJoints.push_back(slot);
}

namespace {

// Common checks and slot set-up; returns kNoSlot when the joint is refused.
uint32_t BeginJoint(PhysicsWorldImpl& w, JointType type, BodyId body, BodyId connected, const char* operation) {
    // All refusals come before a slot is taken, so a refused joint leaves the joint table and the
    // free list unchanged.
    const BodyRecord* b = w.Body(body, operation);
    if (!b) return kNoSlot;
    if (!connected.IsNull()) {
        if (connected == body) {
            Log::Error(std::string("Physics: ") + operation + " on " + w.Describe(*b) +
                       " was connected to its own body; no joint made");
            return kNoSlot;
        }
        if (!w.Body(connected, operation)) return kNoSlot;
    }
    uint32_t slot;
    // The slot freed last is reused first, and the table grows only when none is free.
    if (!w.freeJoints.empty()) {
        slot = w.freeJoints.back();
        w.freeJoints.pop_back();
    } else {
        slot = uint32_t(w.joints.size());
        w.joints.emplace_back();
    }
    // A reused slot still holds anchors, frames and settings of its former joint, so each creator
    // must set those its type reads.
    JointRecord& j = w.joints[slot];
    j.used = true;
    j.type = type;
    // Handle indices are one higher than slots: index 5 is slot 4. A null connected handle is
    // stored as kNoSlot, meaning the world.
    j.body = body.index - 1;
    j.connected = connected.IsNull() ? kNoSlot : connected.index - 1;
    return slot;
}

// The last step of every creator. The constraint must be complete by now, because from here on the
// world solves it and both bodies know of it.
void FinishJoint(PhysicsWorldImpl& w, uint32_t slot) {
    JointRecord& j = w.joints[slot];
    // Bullet's flag asks whether to disable collisions between the two bodies, hence the negation.
    w.world->addConstraint(j.constraint.get(), !j.enableCollision);
    btRigidBody& a = w.JointSide(j.body);
    btRigidBody& b = w.JointSide(j.connected);
    if (!j.enableCollision && a.getBroadphaseHandle() && b.getBroadphaseHandle()) {
        // Bullet stops testing the pair from now on but would keep solving the contacts it has
        // already found; drop them.
        btBroadphasePair* pair = w.broadphase->getOverlappingPairCache()->findPair(a.getBroadphaseHandle(), b.getBroadphaseHandle());
        // The pair stays in the cache; only its collision algorithm goes, together with the
        // contacts that belong to it. No pair is found when the bounds of the two bodies do not
        // overlap.
        if (pair) w.broadphase->getOverlappingPairCache()->cleanOverlappingPair(*pair, w.dispatcher.get());
    }
    for (uint32_t side : {j.body, j.connected}) {
        if (side == kNoSlot) continue;
        // The counterpart of the removal in DestroyJointSlot; the world side keeps no list.
        w.bodies[side].joints.push_back(slot);
        if (w.bodies[side].type == BodyType::Dynamic) w.bodies[side].rb->activate(true);
    }
}

// Where the anchor is now, in the connected body's frame (or the world).
Vector3 AutoConnectedAnchor(const PhysicsWorldImpl& w, uint32_t body, uint32_t connected, const Vector3& anchor) {
    // With the body at (0,5,0) and the anchor at (0,1,0), the world point is (0,6,0). A connected
    // body at (0,8,0), neither of them rotated, then gets (0,-2,0), so both anchors start at the
    // same place.
    const btVector3 world = w.BodyPose(w.bodies[body]) * ToBt(anchor);
    if (connected == kNoSlot) return ToGlm(world);
    return ToGlm(w.BodyPose(w.bodies[connected]).inverse() * world);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PhysicsWorld: joints

JointId PhysicsWorld::CreateSpringJoint(const SpringJointDef& def) {
    PhysicsWorldImpl& w = *_impl;
    const uint32_t slot = BeginJoint(w, JointType::Spring, def.body, def.connectedBody, "CreateSpringJoint");
    if (slot == kNoSlot) return {};
    JointRecord& j = w.joints[slot];
    const std::string owner = w.Describe(w.bodies[j.body]);
    j.enableCollision = def.enableCollision;
    // Each anchor is checked separately, so one bad value does not cost the other.
    j.anchor = Vec::IsFinite(def.anchor) ? def.anchor : Vector3(0.f);
    j.connectedAnchor = Vec::IsFinite(def.connectedAnchor) ? def.connectedAnchor : Vector3(0.f);
    if (!Vec::IsFinite(def.anchor) || !Vec::IsFinite(def.connectedAnchor))
        Log::Error("Physics: spring joint on " + owner + " rejected an anchor that is not finite; using the origin");
    // Comes after the anchor has been checked, since it is worked out from it, and replaces any
    // connected anchor given in the definition.
    if (def.autoConfigureConnectedAnchor) j.connectedAnchor = AutoConnectedAnchor(w, j.body, j.connected, j.anchor);
    j.spring = CheckedSpring(def.settings, owner);
    // The zero pivots only fill the constructor; UpdateJointFrames sets the real ones, and for
    // that it needs the constraint already stored in the record.
    auto c = std::make_unique<SoftSpringConstraint>(w.JointSide(j.body), w.JointSide(j.connected), btVector3(0, 0, 0),
                                                    btVector3(0, 0, 0));
    c->SetSpring(j.spring.spring, j.spring.damper, j.spring.minDistance, j.spring.maxDistance, j.spring.tolerance);
    j.constraint = std::move(c);
    w.UpdateJointFrames(j);
    FinishJoint(w, slot);
    return w.JointHandle(slot);
}

JointId PhysicsWorld::CreateFixedJoint(const FixedJointDef& def) {
    PhysicsWorldImpl& w = *_impl;
    const uint32_t slot = BeginJoint(w, JointType::Fixed, def.body, def.connectedBody, "CreateFixedJoint");
    if (slot == kNoSlot) return {};
    JointRecord& j = w.joints[slot];
    j.enableCollision = def.enableCollision;
    const btTransform bodyPose = w.BodyPose(w.bodies[j.body]);
    j.frameInBody = btTransform::getIdentity();
    // Holds the pose the bodies have now: the body's frame is its own origin, and this is the same
    // frame seen from the other side. A connected body at (1,0,0) and a body at (3,0,0), both
    // unrotated, give an origin of (2,0,0).
    j.frameInConnected = j.connected == kNoSlot ? bodyPose : w.BodyPose(w.bodies[j.connected]).inverse() * bodyPose;
    j.anchor = Vector3(0.f);
    // The anchors repeat the frame origins, so the anchor getters also give sensible answers for
    // fixed joints.
    j.connectedAnchor = ToGlm(j.frameInConnected.getOrigin());
    j.constraint = std::make_unique<btFixedConstraint>(w.JointSide(j.connected), w.JointSide(j.body),
                                                       btTransform::getIdentity(), btTransform::getIdentity());
    w.UpdateJointFrames(j);
    FinishJoint(w, slot);
    return w.JointHandle(slot);
}

JointId PhysicsWorld::CreateCharacterJoint(const CharacterJointDef& def) {
    PhysicsWorldImpl& w = *_impl;
    const uint32_t slot = BeginJoint(w, JointType::Character, def.body, def.connectedBody, "CreateCharacterJoint");
    if (slot == kNoSlot) return {};
    JointRecord& j = w.joints[slot];
    const std::string owner = w.Describe(w.bodies[j.body]);
    j.enableCollision = def.enableCollision;
    j.anchor = Vec::IsFinite(def.anchor) ? def.anchor : Vector3(0.f);
    j.connectedAnchor = Vec::IsFinite(def.connectedAnchor) ? def.connectedAnchor : Vector3(0.f);
    if (def.autoConfigureConnectedAnchor) j.connectedAnchor = AutoConnectedAnchor(w, j.body, j.connected, j.anchor);

    j.frameInBody = btTransform(JointBasis(def.axis, def.swingAxis), ToBt(j.anchor));
    const btTransform worldFrame = w.BodyPose(w.bodies[j.body]) * j.frameInBody;
    // Both sides get the same orientation in the world, so the joint's angles are zero in the pose
    // it was created in and the limits count from there.
    j.frameInConnected = j.connected == kNoSlot ? worldFrame : w.BodyPose(w.bodies[j.connected]).inverse() * worldFrame;
    // Only the position is replaced. If the connected anchor given is not where the body's anchor
    // is now, the joint starts with an offset that the solver has to close.
    j.frameInConnected.setOrigin(ToBt(j.connectedAnchor));

    j.constraint = std::make_unique<CharacterConstraint>(w.JointSide(j.connected), w.JointSide(j.body),
                                                         btTransform::getIdentity(), btTransform::getIdentity());
    w.UpdateJointFrames(j);
    // Goes through the public setter so that creation and later changes share the same checks. It
    // needs the constraint in place, and it comes before FinishJoint so that the world receives
    // the joint with its limits set.
    SetCharacterLimits(w.JointHandle(slot), def.limits);
    FinishJoint(w, slot);
    return w.JointHandle(slot);
}

void PhysicsWorld::DestroyJoint(JointId id) {
    // Returns without touching anything when the handle names no joint.
    if (!_impl->Joint(id, "DestroyJoint")) return;
    _impl->DestroyJointSlot(id.index - 1);
}

bool PhysicsWorld::IsValid(JointId id) const { return _impl->Joint(id, nullptr) != nullptr; }

int PhysicsWorld::GetJoints(std::vector<JointId>& joints) const {
    // The caller's vector is emptied first. Joints come in slot order, which differs from creation
    // order once slots have been reused.
    joints.clear();
    for (uint32_t slot = 0; slot < _impl->joints.size(); ++slot)
        if (_impl->joints[slot].used) joints.push_back(_impl->JointHandle(slot));
    return static_cast<int>(joints.size());
}

JointType PhysicsWorld::GetJointType(JointId id) const {
    const JointRecord* j = _impl->Joint(id, "GetJointType");
    // An unknown handle also yields Spring, so callers who must tell the two apart need IsValid.
    return j ? j->type : JointType::Spring;
}

BodyId PhysicsWorld::GetJointBody(JointId id) const {
    const JointRecord* j = _impl->Joint(id, "GetJointBody");
    return j ? _impl->BodyHandle(j->body) : BodyId{};
}

BodyId PhysicsWorld::GetJointConnectedBody(JointId id) const {
    const JointRecord* j = _impl->Joint(id, "GetJointConnectedBody");
    return j ? _impl->BodyHandle(j->connected) : BodyId{};
}

void PhysicsWorld::SetJointAnchors(JointId id, const Vector3& anchor, const Vector3& connectedAnchor) {
    PhysicsWorldImpl& w = *_impl;
    JointRecord* j = w.Joint(id, "SetJointAnchors");
    if (!j) return;
    // Unlike creation, which puts the origin in place of a bad anchor, this refuses both anchors
    // and leaves the joint as it was.
    if (!Vec::IsFinite(anchor) || !Vec::IsFinite(connectedAnchor)) {
        Log::Error("Physics: joint on " + w.Describe(w.bodies[j->body]) + " rejected anchors that are not finite");
        return;
    }
    j->anchor = anchor;
    j->connectedAnchor = connectedAnchor;
    // Springs are built from the anchors and the other types from the frames, so both are updated
    // together. Only the origins move; the axes chosen at creation stay.
    j->frameInBody.setOrigin(ToBt(anchor));
    j->frameInConnected.setOrigin(ToBt(connectedAnchor));
    w.UpdateJointFrames(*j);
    w.WakeJointBodies(*j);
}

Vector3 PhysicsWorld::GetJointAnchor(JointId id) const {
    const JointRecord* j = _impl->Joint(id, "GetJointAnchor");
    return j ? j->anchor : Vector3(0.f);
}

Vector3 PhysicsWorld::GetJointConnectedAnchor(JointId id) const {
    const JointRecord* j = _impl->Joint(id, "GetJointConnectedAnchor");
    return j ? j->connectedAnchor : Vector3(0.f);
}

void PhysicsWorld::GetJointWorldAnchors(JointId id, Vector3& anchor, Vector3& connectedAnchor) const {
    const PhysicsWorldImpl& w = *_impl;
    const JointRecord* j = w.Joint(id, "GetJointWorldAnchors");
    if (!j) {
        anchor = connectedAnchor = Vector3(0.f);
        return;
    }
    anchor = ToGlm(w.BodyPose(w.bodies[j->body]) * ToBt(j->anchor));
    // Without a connected body the stored anchor is already in world coordinates.
    connectedAnchor = j->connected == kNoSlot ? j->connectedAnchor
                                              : ToGlm(w.BodyPose(w.bodies[j->connected]) * ToBt(j->connectedAnchor));
}

SpringSettings PhysicsWorld::GetSpringSettings(JointId id) const {
    const JointRecord* j = _impl->Joint(id, "GetSpringSettings");
    return j ? j->spring : SpringSettings{};
}

void PhysicsWorld::SetSpringSettings(JointId id, const SpringSettings& settings) {
    PhysicsWorldImpl& w = *_impl;
    JointRecord* j = w.Joint(id, "SetSpringSettings");
    if (!j) return;
    // Needed before the cast below, which would treat another kind of constraint as a spring.
    if (j->type != JointType::Spring) {
        Log::Error("Physics: SetSpringSettings was given a joint that is not a spring");
        return;
    }
    // The checked values are stored, so GetSpringSettings reports zeros where input was rejected.
    j->spring = CheckedSpring(settings, w.Describe(w.bodies[j->body]));
    static_cast<SoftSpringConstraint*>(j->constraint.get())
        ->SetSpring(j->spring.spring, j->spring.damper, j->spring.minDistance, j->spring.maxDistance, j->spring.tolerance);
    w.WakeJointBodies(*j);
}

float PhysicsWorld::GetSpringDistance(JointId id) const {
    const JointRecord* j = _impl->Joint(id, "GetSpringDistance");
    // Zero is returned for an unknown handle or another joint type, and also for a spring whose
    // anchors coincide.
    if (!j || j->type != JointType::Spring) return 0.f;
    return float(static_cast<const SoftSpringConstraint*>(j->constraint.get())->CurrentDistance());
}

CharacterLimits PhysicsWorld::GetCharacterLimits(JointId id) const {
    const JointRecord* j = _impl->Joint(id, "GetCharacterLimits");
    return j ? j->limits : CharacterLimits{};
}

void PhysicsWorld::SetCharacterLimits(JointId id, const CharacterLimits& limits) {
    PhysicsWorldImpl& w = *_impl;
    JointRecord* j = w.Joint(id, "SetCharacterLimits");
    if (!j) return;
    if (j->type != JointType::Character) {
        Log::Error("Physics: SetCharacterLimits was given a joint that is not a character joint");
        return;
    }
    const std::string owner = w.Describe(w.bodies[j->body]);
    CharacterLimits l;
    l.lowTwist = CheckedLimit(limits.lowTwist, -180.f, 180.f, "low twist", owner);
    l.highTwist = CheckedLimit(limits.highTwist, -180.f, 180.f, "high twist", owner);
    if (l.lowTwist.limit > l.highTwist.limit) {
        Log::Warning("Physics: character joint on " + owner + " had its twist limits the wrong way round; swapped");
        // Swaps the whole limits, so each bounciness stays with its angle: a low of 40 and a high
        // of -10 become -10 to 40.
        std::swap(l.lowTwist, l.highTwist);
    }
    // Bullet measures the middle Euler angle within +-90 degrees; a wider swing 1 is no limit.
    l.swing1 = CheckedLimit(limits.swing1, 0.f, 90.f, "swing 1", owner);
    l.swing2 = CheckedLimit(limits.swing2, 0.f, 180.f, "swing 2", owner);
    // Negative or non-finite torque becomes 0 without a message.
    l.holdTorque = std::isfinite(limits.holdTorque) ? std::max(limits.holdTorque, 0.f) : 0.f;
    // The record keeps the corrected limits in degrees and in the joint's own sense; ApplyLimits
    // does the mirroring and the change to radians for the constraint alone.
    j->limits = l;
    ApplyLimits(*static_cast<CharacterConstraint*>(j->constraint.get()), l);
    w.WakeJointBodies(*j);
}

Vector3 PhysicsWorld::GetCharacterAngles(JointId id) const {
    const JointRecord* j = _impl->Joint(id, "GetCharacterAngles");
    if (!j || j->type != JointType::Character) return Vector3(0.f);
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(j->constraint.get());
    // The constraint stores the angles it last computed, so they are worked out again from the
    // bodies' present poses before being read.
    c->calculateTransforms();
    // Undoes the mirroring of ApplyLimits and returns degrees: a stored angle of -0.5236 radians
    // comes back as about 30, comparable with the limits as the caller set them.
    return -Vector3(float(c->getAngle(0)), float(c->getAngle(1)), float(c->getAngle(2))) / kDeg2Rad;
}

}  // namespace engine
