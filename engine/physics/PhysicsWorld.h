#pragma once
// PhysicsWorld: the physics server. One per scene. It owns bodies, shapes and joints, steps them
// with Bullet's sequential impulse solver and reports contact changes; the scene's components are
// thin views over it. Game code sees only the engine types of PhysicsTypes.h.
//
// Usage follows the definition-struct pattern:
//     BodyDef def; def.position = {0, 2, 0}; def.mass = 0.5f;
//     BodyId body = world.CreateBody(def);
//     ShapeDef shape; shape.geometry = ShapeGeometry::Sphere(0.1f);
//     world.CreateShape(body, shape);
//     world.Step(0.02f);
//
// Every call that takes a handle checks it: a null or stale handle logs an error and the call does
// nothing (getters return defaults). Bad values (NaN, infinities, non-positive masses) are rejected
// with an error naming the body, and the world keeps simulating.
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

struct PhysicsWorldImpl;

class PhysicsWorld {
public:
    explicit PhysicsWorld(const WorldDef& def = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Destroys every body, shape and joint and starts from fresh solver and pair-cache state, so a
    // new level replays exactly like a fresh world. Gravity, the layer matrix and solver settings
    // stay. Handles from before are stale afterwards. No exit events are reported for what it drops.
    void Reset();

    // Exactly one solver step of `dt` seconds: queued forces and moves, drag, gravity, collision,
    // joints, integration, then the contact report.
    void Step(float dt);

    // --- settings -----------------------------------------------------------------------------
    void SetGravity(const Vector3& gravity);  // a change wakes every dynamic body
    Vector3 Gravity() const;
    // Layers 0..31; the matrix is symmetric. All pairs collide by default.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;
    uint32_t LayerCollisionMask(int layer) const;
    // The whole matrix at once, row by row (bit b of row a: layers a and b collide); made
    // symmetric by keeping a pair only when both rows allow it. Cheaper than 32 x 32 single calls
    // once bodies exist, since every change re-files every object.
    void SetLayerCollisionMatrix(std::span<const uint32_t, kPhysicsLayerCount> rows);

    // --- bodies -------------------------------------------------------------------------------
    BodyId CreateBody(const BodyDef& def);
    // Destroys the body, its shapes and every joint attached to it.
    void DestroyBody(BodyId body);
    bool IsValid(BodyId body) const;
    int BodyCount() const;

    BodyType GetBodyType(BodyId body) const;
    // To dynamic: keeps the pose, starts at rest, real mass restored. To kinematic: stops, carries
    // zero mass in the solver and sleeps only once it has stood still (every move wakes it).
    void SetBodyType(BodyId body, BodyType type);

    Vector3 GetPosition(BodyId body) const;
    Quaternion GetRotation(BodyId body) const;
    // Teleport: moves the body now, keeping its velocity.
    void SetPose(BodyId body, const Vector3& position, const Quaternion& rotation);
    // Applied in the next step. Kinematic bodies travel there with the implied velocity and push
    // what is in the way; dynamic bodies are placed there, keeping their velocity.
    void MovePosition(BodyId body, const Vector3& position);
    void MoveRotation(BodyId body, const Quaternion& rotation);

    // Velocities of the body's own origin. A kinematic body reports the velocity of its last move;
    // setting one has no effect (its moves decide how it travels). Setting wakes the body.
    Vector3 GetLinearVelocity(BodyId body) const;
    void SetLinearVelocity(BodyId body, const Vector3& velocity);
    Vector3 GetAngularVelocity(BodyId body) const;  // radians per second
    void SetAngularVelocity(BodyId body, const Vector3& velocity);
    // Velocity of the body's material at a world point.
    Vector3 GetPointVelocity(BodyId body, const Vector3& worldPoint) const;

    // Accumulated and applied in the next step, after this step's drag and before gravity and the
    // solver (dynamic bodies only; kinematic ones ignore them). Torques act about the centre of
    // mass; AddForceAtPosition adds the torque of a force applied at a world point.
    void AddForce(BodyId body, const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId body, const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint,
                            ForceMode mode = ForceMode::Force);

    // Must be above zero; inertia follows the shapes, scaled to the mass.
    float GetMass(BodyId body) const;
    void SetMass(BodyId body, float mass);
    Vector3 GetWorldCenterOfMass(BodyId body) const;
    float GetDrag(BodyId body) const;
    void SetDrag(BodyId body, float drag);
    float GetAngularDrag(BodyId body) const;
    void SetAngularDrag(BodyId body, float angularDrag);
    float GetMaxAngularVelocity(BodyId body) const;
    void SetMaxAngularVelocity(BodyId body, float radiansPerSecond);
    bool GetUseGravity(BodyId body) const;
    void SetUseGravity(BodyId body, bool useGravity);
    uint8_t GetFreeze(BodyId body) const;
    void SetFreeze(BodyId body, uint8_t freezeFlags);
    // Swept collision against everything in the way, for small fast bodies.
    bool GetContinuous(BodyId body) const;
    void SetContinuous(BodyId body, bool continuous);

    bool IsSleeping(BodyId body) const;
    void WakeUp(BodyId body);
    void Sleep(BodyId body);

    uint64_t GetBodyUserId(BodyId body) const;
    void SetBodyUserId(BodyId body, uint64_t userId);
    std::string_view GetBodyName(BodyId body) const;
    void SetBodyName(BodyId body, std::string_view name);

    // --- shapes -------------------------------------------------------------------------------
    // Null body: a static shape placed at the def's centre and rotation in world space. Several
    // shapes under one body form a compound; its centre of mass and inertia follow the shapes.
    // A triangle mesh may sit on a static or kinematic body only.
    ShapeId CreateShape(BodyId body, const ShapeDef& def);
    void DestroyShape(ShapeId shape);
    bool IsValid(ShapeId shape) const;

    BodyId GetShapeBody(ShapeId shape) const;
    ShapeType GetShapeType(ShapeId shape) const;
    // Replaces the geometry (and may change the type), e.g. a mesh rebuilt at run time.
    void SetShapeGeometry(ShapeId shape, const ShapeGeometry& geometry);
    // Local pose under its body, or world pose of a shape without a body.
    void SetShapeLocalPose(ShapeId shape, const Vector3& center, const Quaternion& rotation);
    Vector3 GetShapeCenter(ShapeId shape) const;
    Quaternion GetShapeRotation(ShapeId shape) const;
    bool IsTrigger(ShapeId shape) const;
    void SetTrigger(ShapeId shape, bool isTrigger);
    bool IsEnabled(ShapeId shape) const;
    void SetEnabled(ShapeId shape, bool enabled);
    int GetShapeLayer(ShapeId shape) const;
    void SetShapeLayer(ShapeId shape, int layer);
    PhysicsMaterial GetMaterial(ShapeId shape) const;
    void SetMaterial(ShapeId shape, const PhysicsMaterial& material);
    uint64_t GetShapeUserId(ShapeId shape) const;
    void SetShapeUserId(ShapeId shape, uint64_t userId);

    // --- joints -------------------------------------------------------------------------------
    // Bodies joined by a joint never collide with each other unless the def enables it. A joint
    // whose connected body is its own body is rejected (null handle, logged error).
    JointId CreateSpringJoint(const SpringJointDef& def);
    JointId CreateFixedJoint(const FixedJointDef& def);
    JointId CreateCharacterJoint(const CharacterJointDef& def);
    void DestroyJoint(JointId joint);
    bool IsValid(JointId joint) const;
    // Every live joint, in slot order, into `joints` (cleared first). Returns the count.
    int GetJoints(std::vector<JointId>& joints) const;

    JointType GetJointType(JointId joint) const;
    BodyId GetJointBody(JointId joint) const;
    BodyId GetJointConnectedBody(JointId joint) const;
    // Anchors in each body's local space (the connected anchor in world space when unconnected).
    void SetJointAnchors(JointId joint, const Vector3& anchor, const Vector3& connectedAnchor);
    Vector3 GetJointAnchor(JointId joint) const;
    Vector3 GetJointConnectedAnchor(JointId joint) const;
    // Both anchors where they are now in the world: the anchor carried by the joint's body and the
    // connected anchor carried by the connected body (or fixed in the world when unconnected). A
    // fixed or character joint holds them together, so the distance between them is how far the
    // solver has let the joint come apart.
    void GetJointWorldAnchors(JointId joint, Vector3& anchor, Vector3& connectedAnchor) const;
    SpringSettings GetSpringSettings(JointId joint) const;
    void SetSpringSettings(JointId joint, const SpringSettings& settings);
    // Current distance between a spring joint's two anchors.
    float GetSpringDistance(JointId joint) const;
    CharacterLimits GetCharacterLimits(JointId joint) const;
    void SetCharacterLimits(JointId joint, const CharacterLimits& limits);
    // (twist, swing 1, swing 2) in degrees, as the joint's limits measure them.
    Vector3 GetCharacterAngles(JointId joint) const;

    // --- queries ------------------------------------------------------------------------------
    // Nearest hit along the ray, or false. maxDistance may be infinite.
    bool RayCast(const Vector3& origin, const Vector3& direction, float maxDistance, RayHit& hit,
                 const QueryFilter& filter = {}) const;
    // Every hit along the ray, nearest first, into `hits` (cleared first). Returns the count.
    int RayCastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                   std::vector<RayHit>& hits, const QueryFilter& filter = {}) const;
    // Shapes overlapping the volume, each once, in a stable order, into `shapes` (cleared first).
    int OverlapSphere(const Vector3& center, float radius, std::vector<ShapeId>& shapes,
                      const QueryFilter& filter = {}) const;
    int OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                   std::vector<ShapeId>& shapes, const QueryFilter& filter = {}) const;

    // --- contacts -----------------------------------------------------------------------------
    // The changes the last Step saw, valid until the next Step or Reset.
    std::span<const ContactEvent> ContactEvents() const;
    std::span<const ContactPoint> ContactPoints() const;

    // The Bullet-side state, for the server's own files only.
    PhysicsWorldImpl& Impl() { return *_impl; }
    const PhysicsWorldImpl& Impl() const { return *_impl; }

private:
    std::unique_ptr<PhysicsWorldImpl> _impl;
};

}  // namespace engine
