#pragma once
// Rigidbody: puts its object under the physics server's control. A simulated (dynamic) body
// moves by forces, gravity and contacts, and its pose is written to the transform after every
// step; a kinematic body follows its transform (or its MovePosition/MoveRotation calls) and
// pushes simulated bodies without being pushed.
//
// The body joins the world at the next physics step after its object becomes active (or at
// once, when one of the calls below needs it to exist) and leaves it when the object is
// deactivated or destroyed. The colliders on its object, and those below it without a body of
// their own, are its shapes.
//
//     auto& rb = go.Add<Rigidbody>();
//     rb.SetMass(0.5f);
//     rb.AddForce({0, 5, 0}, ForceMode::Impulse);
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsModule;
class Collider;

enum class CollisionDetectionMode : uint8_t {
    Discrete,
    // Swept against what it could pass through in one step; for small, fast bodies.
    Continuous,
};

// Final: the physics module finds bodies among an object's components by exact type.
class Rigidbody final : public Behaviour {
public:
    Rigidbody() = default;
    // A copy carries the settings and velocities, never the original's place in the world.
    Rigidbody(const Rigidbody& o);
    Rigidbody& operator=(const Rigidbody&) = delete;
    ~Rigidbody() override;

    // ---- settings: kept by the component, applied at once when the body exists ----
    float mass() const { return _mass; }
    // Above zero and finite; anything else is rejected with an error and the mass stays.
    void SetMass(float mass);
    float drag() const { return _drag; }
    void SetDrag(float drag);  // velocity scaled by 1 / (1 + drag * dt) every step
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float angularDrag);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    bool isKinematic() const { return _kinematic; }
    // Either way the body keeps its pose and starts the new state at rest.
    void SetIsKinematic(bool kinematic);
    // Freeze flags (Freeze::PositionX ... Freeze::All), per world axis.
    uint8_t constraints() const { return _constraints; }
    void SetConstraints(uint8_t freezeFlags);
    CollisionDetectionMode collisionDetectionMode() const { return _detection; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);
    float maxAngularVelocity() const { return _maxAngularVelocity; }  // radians per second
    void SetMaxAngularVelocity(float radiansPerSecond);
    // Mass-normalised kinetic energy under which the body may fall asleep.
    float sleepThreshold() const { return _sleepThreshold; }
    void SetSleepThreshold(float threshold);

    // ---- state ----
    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const Vector3& radiansPerSecond);
    // The body's pose in the world (the transform's until the body exists).
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 worldCenterOfMass() const;
    // Velocity of the body's material at a world point.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // ---- actions, applied in the next step ----
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    // A kinematic body travels there during the step, pushing what is in the way, and the result
    // is written to its transform; a simulated body is placed there keeping its velocity.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // The server's handle while the body is in the world (null otherwise).
    BodyId bodyId() const { return _body; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsModule;
    bool Built(const char* operation);  // makes the body exist if it should; false if it cannot
    void ReportRejected(const char* what) const;

    float _mass = 1.f;
    float _drag = 0.f;
    float _angularDrag = 0.05f;
    float _maxAngularVelocity = 50.f;
    float _sleepThreshold = 0.005f;
    bool _useGravity = true;
    bool _kinematic = false;
    uint8_t _constraints = Freeze::None;
    CollisionDetectionMode _detection = CollisionDetectionMode::Discrete;
    Vector3 _velocity{0.f};         // until the body exists
    Vector3 _angularVelocity{0.f};  // until the body exists

    // Kept by the physics module.
    PhysicsModule* _module = nullptr;
    BodyId _body;
    uint64_t _stamp = 0;        // the transform's change stamp the body last agreed with
    int _depth = 0;             // ancestors above it, for writing poses back parents first
    bool _moved = false;        // MovePosition/MoveRotation asked for this step
    bool _registered = false;
};

}  // namespace engine
