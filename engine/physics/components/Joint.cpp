/*
 * Keeps joint settings and carries them into the physics world by two routes. Values the server
 * can change in place go through SettingsChanged() to the kind's Apply(), while bodies, anchors,
 * axes and the collision flag go through Rebuild(), which asks the module to make the joint anew.
 * Create() hands over the stored settings together with a Placement supplied by the caller, so a
 * value set before the joint exists is not lost.
 */
#include "engine/physics/components/Joint.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/components/ComponentSupport.h"
#include "engine/physics/components/PhysicsModule.h"
#include "engine/physics/components/Rigidbody.h"

namespace engine {

using physics_detail::Number;
using physics_detail::ScaleChain;

// The joint handle and the module's flags are left at their defaults, so a copy has no joint of
// its own until it is registered and made.
Joint::Joint(const Joint& o)
    : Behaviour(o),
      _connected(o._connected),
      _hasConnected(o._hasConnected),
      _anchor(o._anchor),
      _connectedAnchor(o._connectedAnchor),
      _autoConfigure(o._autoConfigure),
      _enableCollision(o._enableCollision) {}

Joint::~Joint() {
    if (_module) _module->Unregister(*this);
}

// Register has to set _module before the next line uses it. Disabling does not unregister, so this
// also runs for a joint the module already knows.
void Joint::OnEnable() {
    PhysicsModule::Get().Register(*this);
    _module->MarkChanged();
}

void Joint::OnDisable() {
    if (_module) _module->MarkChanged();
}

PhysicsModule* Joint::Module() const { return _module; }

// Null unless the joint is made and registered, which lets callers use one test before touching
// jointId().
PhysicsWorld* Joint::LiveWorld() const { return _joint && _module ? &_module->world() : nullptr; }

void Joint::SettingsChanged() {
    // With no live joint nothing is pushed; the stored values wait for Create().
    if (PhysicsWorld* w = LiveWorld()) Apply(*w);
}

void Joint::Rebuild() {
    _rebuild = true;
    // Clearing this lets a problem be logged again if the new settings still fail.
    _reported = false;
    if (_module) _module->MarkChanged();
}

void Joint::SetConnectedBody(Rigidbody* body) {
    // Both tests matter. After the connected body is destroyed the Ref reads null while
    // _hasConnected stays true, so passing null then is a real change, from a joint that is gone
    // to one fixed to the world.
    if (_hasConnected == (body != nullptr) && _connected.Get() == body) return;
    _connected = body;
    _hasConnected = body != nullptr;
    // Unlike the anchor setters this does not wait for an existing joint: another body may settle
    // what kept it from being made, such as being connected to its own body.
    Rebuild();
}

void Joint::SetAnchor(const Vector3& anchor) {
    if (!Vec::IsFinite(anchor)) return physics_detail::ReportRejected(*this, Kind(), "an anchor that is not finite");
    _anchor = anchor;
    // There is no test for an equal value, so setting the same anchor on a live joint also makes
    // it again from the bodies' present poses.
    if (_joint) Rebuild();
}

void Joint::SetConnectedAnchor(const Vector3& connectedAnchor) {
    if (!Vec::IsFinite(connectedAnchor))
        return physics_detail::ReportRejected(*this, Kind(), "a connected anchor that is not finite");
    _connectedAnchor = connectedAnchor;
    if (_joint) Rebuild();
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure) {
    // Takes effect when the joint is next made; switching it off keeps the anchor it found.
    _autoConfigure = autoConfigure;
}

void Joint::SetEnableCollision(bool enable) {
    if (_enableCollision == enable) return;
    _enableCollision = enable;
    if (_joint) Rebuild();
}

// ---- spring ----

bool SpringJoint::Checked(float value, const char* what) const {
    // Infinity is refused along with NaN and negatives, so an unlimited maximum distance has to be
    // given as a large finite number. Each value is tested alone, without comparing minimum and
    // maximum.
    if (physics_detail::FiniteNonNegative(value)) return true;
    physics_detail::ReportRejected(*this, Kind(), std::string(what) + " " + Number(value) + " (must be zero or more)");
    return false;
}

void SpringJoint::SetSpring(float spring) {
    if (!Checked(spring, "spring")) return;
    _settings.spring = spring;
    SettingsChanged();
}

void SpringJoint::SetDamper(float damper) {
    if (!Checked(damper, "damper")) return;
    _settings.damper = damper;
    SettingsChanged();
}

void SpringJoint::SetMinDistance(float distance) {
    if (!Checked(distance, "minimum distance")) return;
    _settings.minDistance = distance;
    SettingsChanged();
}

void SpringJoint::SetMaxDistance(float distance) {
    if (!Checked(distance, "maximum distance")) return;
    _settings.maxDistance = distance;
    SettingsChanged();
}

void SpringJoint::SetTolerance(float tolerance) {
    if (!Checked(tolerance, "tolerance")) return;
    _settings.tolerance = tolerance;
    SettingsChanged();
}

float SpringJoint::currentDistance() const {
    PhysicsWorld* w = LiveWorld();
    // Zero is also what touching anchors give; isInWorld() tells the two apart.
    return w ? w->GetSpringDistance(jointId()) : 0.f;
}

JointId SpringJoint::Create(PhysicsWorld& world, const Placement& p) {
    SpringJointDef def;
    def.body = p.body;
    def.connectedBody = p.connected;
    // Takes the anchors from the placement, not from anchor(): those are in the body frames,
    // whereas the stored ones are in the objects' local spaces.
    def.anchor = p.anchor;
    def.connectedAnchor = p.connectedAnchor;
    def.autoConfigureConnectedAnchor = p.autoConfigure;
    def.settings = _settings;
    def.enableCollision = p.enableCollision;
    return world.CreateSpringJoint(def);
}

void SpringJoint::Apply(PhysicsWorld& world) { world.SetSpringSettings(jointId(), _settings); }

// ---- fixed ----

JointId FixedJoint::Create(PhysicsWorld& world, const Placement& p) {
    // No anchors are passed, because the relative pose alone defines this joint. SetAnchor() on a
    // live one still rebuilds it and so captures the pose afresh.
    FixedJointDef def;
    def.body = p.body;
    def.connectedBody = p.connected;
    def.enableCollision = p.enableCollision;
    return world.CreateFixedJoint(def);
}

// ---- character ----

void CharacterJoint::SetAxis(const Vector3& axis) {
    // The dot product is the squared length, so axes shorter than about 1e-6 are refused: (1e-7,
    // 0, 0) gives 1e-14. Longer ones are stored without being normalised.
    if (!Vec::IsFinite(axis) || glm::dot(axis, axis) < 1e-12f)
        return physics_detail::ReportRejected(*this, Kind(), "an axis that is zero or not finite");
    _axis = axis;
    // Limits are measured from the pose at creation, so a new axis on a live joint also moves
    // their zero to the pose at the rebuild.
    if (isInWorld()) Rebuild();
}

void CharacterJoint::SetSwingAxis(const Vector3& swingAxis) {
    if (!Vec::IsFinite(swingAxis) || glm::dot(swingAxis, swingAxis) < 1e-12f)
        return physics_detail::ReportRejected(*this, Kind(), "a swing axis that is zero or not finite");
    _swingAxis = swingAxis;
    if (isInWorld()) Rebuild();
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit) {
    // Limit changes go through Apply() and keep the joint, and with it the pose its angles are
    // measured from.
    _limits.lowTwist = limit;
    SettingsChanged();
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit) {
    _limits.highTwist = limit;
    SettingsChanged();
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit) {
    _limits.swing1 = limit;
    SettingsChanged();
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit) {
    _limits.swing2 = limit;
    SettingsChanged();
}

void CharacterJoint::SetLimits(const CharacterLimits& limits) {
    // Replaces all the limits with a single push, where the separate setters send the whole set
    // once per call.
    _limits = limits;
    SettingsChanged();
}

Vector3 CharacterJoint::currentAngles() const {
    PhysicsWorld* w = LiveWorld();
    return w ? w->GetCharacterAngles(jointId()) : Vector3(0.f);
}

JointId CharacterJoint::Create(PhysicsWorld& world, const Placement& p) {
    CharacterJointDef def;
    def.body = p.body;
    def.connectedBody = p.connected;
    def.anchor = p.anchor;
    def.connectedAnchor = p.connectedAnchor;
    def.autoConfigureConnectedAnchor = p.autoConfigure;
    // The axes are passed as stored, in the object's local space, while the anchors above come
    // already converted.
    def.axis = _axis;
    def.swingAxis = _swingAxis;
    def.limits = _limits;
    def.enableCollision = p.enableCollision;
    return world.CreateCharacterJoint(def);
}

// Sends limits only. The axes are fixed when the joint is made, which is why their setters
// rebuild.
void CharacterJoint::Apply(PhysicsWorld& world) { world.SetCharacterLimits(jointId(), _limits); }

}  // namespace engine
