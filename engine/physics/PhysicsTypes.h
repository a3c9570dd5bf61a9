#pragma once
// Plain value types of the physics server: handles, definitions with their defaults, query hits and
// contact events. Nothing here names Bullet; the scene's Rigidbody/Collider/Joint components and
// game code build on these alone.
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

// Handles name server objects without owning them. `index` is the slot plus one, so a
// value-initialised handle is null; `generation` changes every time a slot is reused, so a handle to
// a destroyed object is detected instead of silently reaching its successor.
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return index == 0; }
    explicit operator bool() const { return index != 0; }
    friend bool operator==(BodyId, BodyId) = default;
};
struct ShapeId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return index == 0; }
    explicit operator bool() const { return index != 0; }
    friend bool operator==(ShapeId, ShapeId) = default;
};
struct JointId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return index == 0; }
    explicit operator bool() const { return index != 0; }
    friend bool operator==(JointId, JointId) = default;
};

inline constexpr int kPhysicsLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xffffffffu;

// ---------------------------------------------------------------------------------------------
// World

struct WorldDef {
    Vector3 gravity{0.f, -9.81f, 0.f};
    // Joints and contacts share them: giving joints extra passes of their own holds limits better
    // but leaves contacts unsatisfied at the end of each step, and ragdolls then never settle.
    int solverIterations = 10;
    // Contacts closing slower than this never bounce, so resting bodies settle instead of buzzing.
    float bounceThreshold = 2.f;
};

// ---------------------------------------------------------------------------------------------
// Bodies

enum class BodyType : uint8_t { Static, Kinematic, Dynamic };

enum class ForceMode : uint8_t {
    Force,           // mass-dependent, over the step: dv = F / m * dt
    Acceleration,    // mass-independent, over the step: dv = a * dt
    Impulse,         // mass-dependent, at once: dv = J / m
    VelocityChange,  // mass-independent, at once: dv = dv
};

// Freeze flags, per world axis. A frozen position axis neither moves nor gathers velocity; a frozen
// rotation axis never turns.
namespace Freeze {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t PositionX = 1 << 0;
inline constexpr uint8_t PositionY = 1 << 1;
inline constexpr uint8_t PositionZ = 1 << 2;
inline constexpr uint8_t RotationX = 1 << 3;
inline constexpr uint8_t RotationY = 1 << 4;
inline constexpr uint8_t RotationZ = 1 << 5;
inline constexpr uint8_t Position = PositionX | PositionY | PositionZ;
inline constexpr uint8_t Rotation = RotationX | RotationY | RotationZ;
inline constexpr uint8_t All = Position | Rotation;
}  // namespace Freeze

struct BodyDef {
    BodyType type = BodyType::Dynamic;
    Vector3 position{0.f};
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    Vector3 linearVelocity{0.f};
    Vector3 angularVelocity{0.f};  // radians per second
    float mass = 1.f;              // must be > 0; kept for kinematic bodies until they become dynamic
    float drag = 0.f;              // each step v *= 1 / (1 + drag * dt)
    float angularDrag = 0.05f;     // each step w *= 1 / (1 + angularDrag * dt)
    float maxAngularVelocity = 50.f;
    bool useGravity = true;
    uint8_t freeze = Freeze::None;
    // Swept collision for small fast bodies, so they cannot pass through thin walls in one step.
    bool continuous = false;
    bool allowSleep = true;
    // Mass-normalised kinetic energy below which a body may sleep: once its island has stayed below
    // for two seconds, it stops being simulated until something touches it. Measured as energy, so
    // a small limb rolling slowly about its own axis counts as at rest, as it looks.
    float sleepThreshold = 0.005f;
    uint64_t userId = 0;
    std::string_view name;  // copied; used in error messages
};

// ---------------------------------------------------------------------------------------------
// Shapes

enum class ShapeType : uint8_t { Box, Sphere, Capsule, ConvexHull, TriangleMesh };
enum class Axis : uint8_t { X, Y, Z };

// How two materials combine; when they disagree the later one in this list wins.
enum class CombineMode : uint8_t { Average, Minimum, Multiply, Maximum };

struct PhysicsMaterial {
    float friction = 0.6f;
    float bounciness = 0.f;
    CombineMode frictionCombine = CombineMode::Average;
    CombineMode bounceCombine = CombineMode::Average;
    friend bool operator==(const PhysicsMaterial&, const PhysicsMaterial&) = default;
};

// The geometry of a shape, in world units. Vertex and index arrays are copied, so the caller's
// storage need only live for the call.
struct ShapeGeometry {
    ShapeType type = ShapeType::Box;
    Vector3 halfExtents{0.5f};  // box
    float radius = 0.5f;        // sphere, capsule
    float height = 2.f;         // capsule, tip to tip (at least 2 * radius)
    Axis axis = Axis::Y;        // capsule
    std::span<const Vector3> vertices;  // convex hull, triangle mesh
    std::span<const uint32_t> indices;  // triangle mesh: three per triangle

    static ShapeGeometry Box(const Vector3& halfExtents) {
        ShapeGeometry g;
        g.type = ShapeType::Box;
        g.halfExtents = halfExtents;
        return g;
    }
    static ShapeGeometry Sphere(float radius) {
        ShapeGeometry g;
        g.type = ShapeType::Sphere;
        g.radius = radius;
        return g;
    }
    static ShapeGeometry Capsule(float radius, float height, Axis axis = Axis::Y) {
        ShapeGeometry g;
        g.type = ShapeType::Capsule;
        g.radius = radius;
        g.height = height;
        g.axis = axis;
        return g;
    }
    static ShapeGeometry ConvexHull(std::span<const Vector3> points) {
        ShapeGeometry g;
        g.type = ShapeType::ConvexHull;
        g.vertices = points;
        return g;
    }
    static ShapeGeometry TriangleMesh(std::span<const Vector3> vertices, std::span<const uint32_t> indices) {
        ShapeGeometry g;
        g.type = ShapeType::TriangleMesh;
        g.vertices = vertices;
        g.indices = indices;
        return g;
    }
};

struct ShapeDef {
    ShapeGeometry geometry;
    // Pose under the body (its "centre"), or the world pose of a shape without a body.
    Vector3 center{0.f};
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    PhysicsMaterial material;
    int layer = 0;  // 0..31
    bool isTrigger = false;
    bool enabled = true;
    uint64_t userId = 0;
};

// ---------------------------------------------------------------------------------------------
// Joints

enum class JointType : uint8_t { Spring, Fixed, Character };

struct SpringSettings {
    float spring = 10.f;  // stiffness outside the dead zone
    float damper = 0.2f;  // damping outside the dead zone
    float minDistance = 0.f;
    float maxDistance = 0.f;
    float tolerance = 0.025f;  // widens the dead zone on both sides
    friend bool operator==(const SpringSettings&, const SpringSettings&) = default;
};

struct SpringJointDef {
    BodyId body;
    BodyId connectedBody;  // null: the connected anchor is a fixed world point
    Vector3 anchor{0.f};           // in the body's local space
    Vector3 connectedAnchor{0.f};  // in the connected body's local space, or world
    // Place the connected anchor where the anchor is now, so the joint starts at distance zero.
    bool autoConfigureConnectedAnchor = true;
    SpringSettings settings;
    bool enableCollision = false;
};

struct FixedJointDef {
    BodyId body;
    BodyId connectedBody;  // null: fixed to the world where the body is now
    bool enableCollision = false;
};

struct JointLimit {
    float limit = 0.f;  // degrees
    float bounciness = 0.f;
    float contactDistance = 0.f;  // degrees; kept for the record (our limits are always watched)
    friend bool operator==(const JointLimit&, const JointLimit&) = default;
};

struct CharacterLimits {
    JointLimit lowTwist{-20.f};
    JointLimit highTwist{70.f};
    JointLimit swing1{40.f};  // about the swing axis, both ways
    JointLimit swing2{40.f};  // about axis x swing axis, both ways
    // The most torque (N m, per axis) the joint spends holding the pose its bodies have when the
    // limits are set: below it the joint keeps that pose as a stiff limb would, beyond it the
    // joint gives, and it leads the limb back once the load has passed. 0: a loose joint, free
    // between its limits.
    float holdTorque = 0.f;
    friend bool operator==(const CharacterLimits&, const CharacterLimits&) = default;
};

// A ball-and-socket joint with limits, measured from the pose the two bodies have when it is made:
// twist about `axis`, swing 1 about `swingAxis`, swing 2 about their cross product, all in the
// body's local space; positive angles turn the body the way Quat::AngleAxis does.
struct CharacterJointDef {
    BodyId body;
    BodyId connectedBody;  // null: joined to the world
    Vector3 anchor{0.f};
    Vector3 connectedAnchor{0.f};
    bool autoConfigureConnectedAnchor = true;
    Vector3 axis{1.f, 0.f, 0.f};
    Vector3 swingAxis{0.f, 1.f, 0.f};
    CharacterLimits limits;
    bool enableCollision = false;
};

// ---------------------------------------------------------------------------------------------
// Queries

struct QueryFilter {
    uint32_t layerMask = kAllLayers;
    bool includeTriggers = false;
};

struct RayHit {
    ShapeId shape;
    BodyId body;  // null for a shape without a body
    uint64_t shapeUserId = 0;
    uint64_t bodyUserId = 0;
    Vector3 point{0.f};
    Vector3 normal{0.f};
    float distance = 0.f;
};

// ---------------------------------------------------------------------------------------------
// Contact events, reported after each step

enum class ContactEventType : uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };

struct ContactPoint {
    Vector3 point{0.f};
    Vector3 normal{0.f};  // from shape B towards shape A
    float separation = 0.f;  // negative while penetrating
};

// One change of a touching pair. A and B are ordered by shape user id (then by slot), so the list
// has the same order in every run. Exit events name shapes and bodies that may already be gone.
struct ContactEvent {
    ContactEventType type = ContactEventType::CollisionEnter;
    ShapeId shapeA, shapeB;
    BodyId bodyA, bodyB;
    uint64_t shapeUserA = 0, shapeUserB = 0;
    uint64_t bodyUserA = 0, bodyUserB = 0;
    // Enter events only: velocity of A's body minus B's when the step began.
    Vector3 relativeVelocity{0.f};
    // Enter events only: the contact points, a range of PhysicsWorld::ContactPoints().
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
};

}  // namespace engine
