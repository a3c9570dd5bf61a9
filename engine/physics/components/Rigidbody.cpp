/*
 * Keeps a body's settings in the component and mirrors them into the physics world while a body
 * exists. Setters check their input, store it, then push it to the world if `_body` is set, so a
 * body built later can start from the stored values. Velocity and pose have two sources: the world
 * while `_body` is set, the component's fields or the transform otherwise. Calls that act on a
 * body go through `Built`, which asks the module to create it at once instead of waiting for the
 * next sync.
 */
#include "engine/physics/components/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/components/ComponentSupport.h"
#include "engine/physics/components/PhysicsModule.h"

namespace engine {

using physics_detail::FiniteNonNegative;
using physics_detail::Number;

// Velocities are read through the getters because the fields may be stale while the original has a
// live body. The module, handle, stamp and registration keep their defaults, so the copy starts
// outside the world.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Behaviour(o),
      _mass(o._mass),
      _drag(o._drag),
      _angularDrag(o._angularDrag),
      _maxAngularVelocity(o._maxAngularVelocity),
      _sleepThreshold(o._sleepThreshold),
      _useGravity(o._useGravity),
      _kinematic(o._kinematic),
      _constraints(o._constraints),
      _detection(o._detection),
      _velocity(o.velocity()),
      _angularVelocity(o.angularVelocity()) {}

// `_module` is null for a component that was never registered, such as a copy that was never
// enabled.
Rigidbody::~Rigidbody() {
    if (_module) _module->Unregister(*this);
}

void Rigidbody::OnEnable() {
    PhysicsModule::Get().Register(*this);
    // Must follow `Register`, since `_module` is null before the first registration.
    _module->MarkChanged();
}

// Only flags the change; the body is not removed here but left to the module's sync.
void Rigidbody::OnDisable() {
    if (_module) _module->MarkChanged();
}

// Can create the body as a side effect, so `_body` may be used only after this returns true. A
// component without a module gets false.
bool Rigidbody::Built(const char*) { return _module && _module->EnsureBuilt(*this); }

void Rigidbody::ReportRejected(const char* what) const { physics_detail::ReportRejected(*this, "Rigidbody", what); }

// ---- settings ----

void Rigidbody::SetMass(float mass) {
    // Zero is refused here, unlike for drag, where zero is a valid setting.
    if (!std::isfinite(mass) || mass <= 0.f) {
        ReportRejected(("mass " + Number(mass) + " (a body's mass must be above zero); it keeps " + Number(_mass)).c_str());
        return;
    }
    _mass = mass;
    if (_body) _module->world().SetMass(_body, mass);
}

void Rigidbody::SetDrag(float drag) {
    if (!FiniteNonNegative(drag)) {
        ReportRejected(("drag " + Number(drag) + " (must be zero or more); it keeps " + Number(_drag)).c_str());
        return;
    }
    _drag = drag;
    if (_body) _module->world().SetDrag(_body, drag);
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    if (!FiniteNonNegative(angularDrag)) {
        ReportRejected(("angular drag " + Number(angularDrag) + " (must be zero or more); it keeps " + Number(_angularDrag)).c_str());
        return;
    }
    _angularDrag = angularDrag;
    if (_body) _module->world().SetAngularDrag(_body, angularDrag);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    _useGravity = useGravity;
    if (_body) _module->world().SetUseGravity(_body, useGravity);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    // Setting the same mode again must not reset anything: velocities and a requested move
    // survive.
    if (_kinematic == kinematic) return;
    _kinematic = kinematic;
    // A move requested under the old mode must not count under the new one.
    _moved = false;
    // The server keeps the pose and starts the body at rest. A transform written meanwhile is
    // still taken over at the next step, under the new rule.
    if (_body) _module->world().SetBodyType(_body, kinematic ? BodyType::Kinematic : BodyType::Dynamic);
    else _velocity = _angularVelocity = Vector3(0.f);
}

void Rigidbody::SetConstraints(uint8_t freezeFlags) {
    // Bits outside `Freeze::All` are dropped, so `constraints()` may return less than was passed
    // in.
    _constraints = freezeFlags & Freeze::All;
    if (_body) _module->world().SetFreeze(_body, _constraints);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    _detection = mode;
    if (_body) _module->world().SetContinuous(_body, mode == CollisionDetectionMode::Continuous);
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    if (!FiniteNonNegative(radiansPerSecond)) {
        ReportRejected(("maximum angular velocity " + Number(radiansPerSecond) + "; it keeps " + Number(_maxAngularVelocity)).c_str());
        return;
    }
    _maxAngularVelocity = radiansPerSecond;
    if (_body) _module->world().SetMaxAngularVelocity(_body, radiansPerSecond);
}

void Rigidbody::SetSleepThreshold(float threshold) {
    if (!FiniteNonNegative(threshold)) {
        ReportRejected(("sleep threshold " + Number(threshold) + "; it keeps " + Number(_sleepThreshold)).c_str());
        return;
    }
    _sleepThreshold = threshold;
    // The server takes the threshold when the body is made; a live body is made again, moving
    // as it did.
    if (!_body) return;
    // Read before the removal, while the world still holds the body's motion; afterwards the
    // fields supply the velocities for the rebuilt body.
    const Vector3 v = velocity(), w = angularVelocity();
    _module->RemoveBody(*this, true);
    _velocity = v;
    _angularVelocity = w;
}

// ---- state ----

Vector3 Rigidbody::velocity() const { return _body ? _module->world().GetLinearVelocity(_body) : _velocity; }

void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (!Vec::IsFinite(velocity)) return ReportRejected("a velocity that is not finite");
    // Without a body, a simulated component remembers the velocity for later, while a kinematic
    // one ignores the call.
    if (Built("SetVelocity")) _module->world().SetLinearVelocity(_body, velocity);
    else if (!_kinematic) _velocity = velocity;
}

Vector3 Rigidbody::angularVelocity() const {
    return _body ? _module->world().GetAngularVelocity(_body) : _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& radiansPerSecond) {
    if (!Vec::IsFinite(radiansPerSecond)) return ReportRejected("an angular velocity that is not finite");
    if (Built("SetAngularVelocity")) _module->world().SetAngularVelocity(_body, radiansPerSecond);
    else if (!_kinematic) _angularVelocity = radiansPerSecond;
}

Vector3 Rigidbody::position() const { return _body ? _module->world().GetPosition(_body) : transform().position(); }

Quaternion Rigidbody::rotation() const { return _body ? _module->world().GetRotation(_body) : transform().rotation(); }

Vector3 Rigidbody::worldCenterOfMass() const {
    // Until a body exists, the object's origin stands in for its centre of mass.
    return _body ? _module->world().GetWorldCenterOfMass(_body) : transform().position();
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    return _body ? _module->world().GetPointVelocity(_body, worldPoint) : _velocity;
}

// ---- actions ----

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!Vec::IsFinite(force)) return ReportRejected("a force that is not finite");
    // A force is not stored: if no body can be built, the call has no effect.
    if (Built("AddForce")) _module->world().AddForce(_body, force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!Vec::IsFinite(torque)) return ReportRejected("a torque that is not finite");
    if (Built("AddTorque")) _module->world().AddTorque(_body, torque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (!Vec::IsFinite(force) || !Vec::IsFinite(worldPoint)) return ReportRejected("a force or point that is not finite");
    if (Built("AddForceAtPosition")) _module->world().AddForceAtPosition(_body, force, worldPoint, mode);
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (!Vec::IsFinite(position)) return ReportRejected("a move to a position that is not finite");
    if (!Built("MovePosition")) return;
    _module->world().MovePosition(_body, position);
    _moved = true;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    // The dot product is the squared length, so rotations shorter than about 1e-6 are refused: a
    // length of 1e-7 gives 1e-14, below 1e-12. Such a quaternion has no usable direction. Unit
    // length is not required here.
    if (!Vec::IsFinite(rotation) || glm::dot(rotation, rotation) < 1e-12f)
        return ReportRejected("a move to a rotation that is not finite");
    if (!Built("MoveRotation")) return;
    _module->world().MoveRotation(_body, rotation);
    _moved = true;
}

void Rigidbody::Sleep() {
    if (Built("Sleep")) _module->world().Sleep(_body);
}

void Rigidbody::WakeUp() {
    if (Built("WakeUp")) _module->world().WakeUp(_body);
}

// Does not build the body, so a component outside the world reports false.
bool Rigidbody::IsSleeping() const { return _body && _module->world().IsSleeping(_body); }

}  // namespace engine
