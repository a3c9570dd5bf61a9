#pragma once
// The Bullet side of the physics server: slot tables for bodies, shapes and joints, the Bullet world
// they live in, and the per-step bookkeeping. Engine-internal; included only by the server's files.
//
// How our objects map onto Bullet's:
// - A body is one btRigidBody whose collision shape holds the body's solid convex shapes: the shape
//   itself when there is one, a compound when there are several, an empty shape when none. Bullet's
//   body frame is the centre of mass; `comOffset` is where that frame sits in the body's own frame,
//   so the body pose is the Bullet transform times comOffset's inverse.
// - A trigger or triangle-mesh shape under a body gets its own Bullet object (a "satellite"), a
//   kinematic body that follows its owner, because Bullet decides trigger-ness per object.
// - A shape without a body is a static btCollisionObject of its own.
// - Collision objects carry our slots in their user indices (see ObjectTag below), and every
//   btCollisionShape we create carries its shape slot and the world, for per-child lookups in
//   Bullet's callbacks.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SoftSpringConstraint.h"

namespace engine {

inline constexpr uint32_t kNoSlot = 0xffffffffu;

// btCollisionObject user index 3: a tag marking our objects, plus the material combine modes and a
// flag for compounds whose children differ in material (those take Bullet's per-contact callback).
namespace ObjectTag {
inline constexpr int kTag = 0x4c000000;
inline constexpr int kTagMask = 0x7f000000;
inline constexpr int kMixedMaterials = 1 << 8;
inline bool IsOurs(int userIndex3) { return (userIndex3 & kTagMask) == kTag; }
inline int Pack(CombineMode friction, CombineMode bounce, bool mixed) {
    return kTag | int(friction) | (int(bounce) << 4) | (mixed ? kMixedMaterials : 0);
}
inline CombineMode Friction(int v) { return CombineMode(v & 0xf); }
inline CombineMode Bounce(int v) { return CombineMode((v >> 4) & 0xf); }
}  // namespace ObjectTag

struct MeshData {
    std::vector<btScalar> vertices;  // x, y, z per vertex
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
};

struct BodyRecord {
    uint32_t generation = 0;
    bool used = false;

    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    btTransform comOffset = btTransform::getIdentity();
    bool comIdentity = true;
    btVector3 localInertia{1, 1, 1};  // for the real mass, in the centre-of-mass frame
    int group = 0, mask = 0;         // broadphase layer bits of its solid shapes

    BodyType type = BodyType::Dynamic;
    float mass = 1.f;
    float drag = 0.f, angularDrag = 0.f;
    float maxAngularVelocity = 50.f;
    bool useGravity = true;
    uint8_t freeze = 0;
    bool continuous = false;
    bool allowSleep = true;
    float sleepThreshold = 0.005f;
    uint64_t userId = 0;
    std::string name;

    std::vector<uint32_t> shapes;    // every shape of the body, in creation order
    std::vector<uint32_t> children;  // shapes in the Bullet shape: child index -> shape slot
    std::vector<uint32_t> joints;

    // Queued for the next step.
    bool queued = false;
    bool hasForces = false;
    bool movePosition = false, moveRotation = false;
    btVector3 force{0, 0, 0}, impulse{0, 0, 0}, acceleration{0, 0, 0}, velocityChange{0, 0, 0};
    btVector3 torque{0, 0, 0}, angularImpulse{0, 0, 0}, angularAcceleration{0, 0, 0}, angularVelocityChange{0, 0, 0};
    btVector3 movePositionTarget{0, 0, 0};
    btQuaternion moveRotationTarget{0, 0, 0, 1};

    // Step bookkeeping.
    btTransform lastGood = btTransform::getIdentity();
    btVector3 stepStartVelocity{0, 0, 0};
    uint32_t dynamicIndex = kNoSlot;
};

struct ShapeRecord {
    uint32_t generation = 0;
    bool used = false;

    uint32_t body = kNoSlot;
    ShapeType type = ShapeType::Box;
    Vector3 halfExtents{0.5f};
    float radius = 0.5f, height = 2.f;
    Axis axis = Axis::Y;
    float volume = 1.f;
    float innerRadius = 0.5f;  // of the largest ball that fits, for swept collision

    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<MeshData> mesh;
    // Own Bullet object: static shapes (btCollisionObject) and satellites (btRigidBody).
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;

    Vector3 center{0.f};
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    PhysicsMaterial material;
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    uint64_t userId = 0;
};

struct JointRecord {
    uint32_t generation = 0;
    bool used = false;

    JointType type = JointType::Spring;
    uint32_t body = kNoSlot;
    uint32_t connected = kNoSlot;  // kNoSlot: the world
    bool enableCollision = false;
    std::unique_ptr<btTypedConstraint> constraint;

    Vector3 anchor{0.f}, connectedAnchor{0.f};
    // Joint frames in each body's own frame (world frame for the world side); for fixed and
    // character joints.
    btTransform frameInBody = btTransform::getIdentity();
    btTransform frameInConnected = btTransform::getIdentity();
    SpringSettings spring;
    CharacterLimits limits;
};

// Shape pair identity and order in the contact report.
struct PairKey {
    uint64_t userA = 0, userB = 0;
    uint32_t slotA = 0, slotB = 0;
    uint32_t genA = 0, genB = 0;
};
inline bool operator<(const PairKey& a, const PairKey& b) {
    if (a.userA != b.userA) return a.userA < b.userA;
    if (a.slotA != b.slotA) return a.slotA < b.slotA;
    if (a.genA != b.genA) return a.genA < b.genA;
    if (a.userB != b.userB) return a.userB < b.userB;
    if (a.slotB != b.slotB) return a.slotB < b.slotB;
    return a.genB < b.genB;
}
inline bool operator==(const PairKey& a, const PairKey& b) {
    return a.slotA == b.slotA && a.slotB == b.slotB && a.genA == b.genA && a.genB == b.genB && a.userA == b.userA &&
           a.userB == b.userB;
}

// A manifold's worth of contact between two shapes, gathered after the step.
struct ContactCandidate {
    PairKey key;
    uint32_t manifold = 0;  // index into the dispatcher's manifolds
    bool swapped = false;   // manifold body 0 is shape B
    bool trigger = false;
    float minDistance = 0.f;
};

struct TouchingPair {
    PairKey key;
    BodyId bodyA, bodyB;
    uint64_t bodyUserA = 0, bodyUserB = 0;
    bool trigger = false;
};

class OverlapFilter;

// Bullet keeps the speculative contacts of swept bodies from one step until the start of the
// next; a body destroyed in between would leave them pointing at freed memory for anything that
// walks the manifolds (waking what touched a removed body does). They are released as soon as the
// step's contacts have been reported.
//
// It also counts changes to its set of objects: a query that keeps its own list of the objects a
// layer mask lets through knows from the count when that list is out of date. The count is drawn
// from one process-wide sequence, so a world built anew never repeats an older world's value.
// And it sweeps continuous bodies only against what stands still (see below).
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void ReleasePredictiveContacts() { releasePredictiveContacts(); }
    // True while continuous bodies are swept (the pair filter then leaves out moving bodies).
    bool Sweeping() const { return m_sweeping; }

    uint64_t ObjectsEpoch() const { return _objectsEpoch; }
    void addCollisionObject(btCollisionObject* object, int group, int mask) override {
        _objectsEpoch = NextEpoch();
        btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    }
    void removeCollisionObject(btCollisionObject* object) override {
        _objectsEpoch = NextEpoch();
        btDiscreteDynamicsWorld::removeCollisionObject(object);
    }
    void addRigidBody(btRigidBody* body) override {
        _objectsEpoch = NextEpoch();
        btDiscreteDynamicsWorld::addRigidBody(body);
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        _objectsEpoch = NextEpoch();
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    }
    void removeRigidBody(btRigidBody* body) override {
        _objectsEpoch = NextEpoch();
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }

protected:
    // A swept body is swept against what stands still in the step, static and kinematic bodies:
    // the sweep knows nothing of another dynamic body's motion, so against one it only tests
    // where that body was. Falling cargo was swept bone against bone of the same tumbling
    // body every step, a tenth of a level's physics, for hits that were never real.
    void createPredictiveContacts(btScalar dt) override {
        m_sweeping = true;
        btDiscreteDynamicsWorld::createPredictiveContacts(dt);
        m_sweeping = false;
    }
    void integrateTransforms(btScalar dt) override {
        m_sweeping = true;
        btDiscreteDynamicsWorld::integrateTransforms(dt);
        m_sweeping = false;
    }

private:
    static uint64_t NextEpoch() {
        static std::atomic<uint64_t> sequence{0};
        return sequence.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    uint64_t _objectsEpoch = NextEpoch();
    bool m_sweeping = false;
};

// The objects whose broadphase group meets one layer mask, as of one epoch of the world's object
// set (0: never filled).
struct RayCandidates {
    uint32_t layerMask = 0;
    uint64_t epoch = 0;
    std::vector<btCollisionObject*> objects;
};

struct PhysicsWorldImpl {
    explicit PhysicsWorldImpl(const WorldDef& def);
    ~PhysicsWorldImpl();

    WorldDef def;
    uint32_t layerMatrix[kPhysicsLayerCount];

    // Bullet, rebuilt by Reset.
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<SoftRowSolver> solver;
    std::unique_ptr<DynamicsWorld> world;
    std::unique_ptr<OverlapFilter> overlapFilter;
    std::unique_ptr<btRigidBody> fixedBody;  // the world side of unconnected joints
    std::unique_ptr<btEmptyShape> emptyShape;

    std::vector<BodyRecord> bodies;
    std::vector<uint32_t> freeBodies;
    std::vector<ShapeRecord> shapes;
    std::vector<uint32_t> freeShapes;
    std::vector<JointRecord> joints;
    std::vector<uint32_t> freeJoints;
    int liveBodies = 0;

    std::vector<uint32_t> dynamicBodies;  // dense list of dynamic body slots
    std::vector<uint32_t> queuedBodies;   // bodies with queued forces or moves
    std::vector<uint32_t> satellites;     // shape slots with their own object under a body

    // Contact report.
    std::vector<ContactCandidate> candidates;
    std::vector<TouchingPair> touching, previousTouching;
    std::vector<ContactEvent> events;
    std::vector<ContactPoint> points;

    // Ray queries (Query.cpp): the candidate lists of the last few layer masks asked for.
    mutable std::array<RayCandidates, 4> rayCandidates;
    mutable uint32_t nextRayCandidates = 0;

    // --- world (PhysicsWorld.cpp) ---
    void BuildBullet();
    void TearDown();
    void ApplyLayerMasksToAll();

    // --- handles ---
    BodyRecord* Body(BodyId id, const char* operation);
    const BodyRecord* Body(BodyId id, const char* operation) const;
    ShapeRecord* Shape(ShapeId id, const char* operation);
    const ShapeRecord* Shape(ShapeId id, const char* operation) const;
    JointRecord* Joint(JointId id, const char* operation);
    const JointRecord* Joint(JointId id, const char* operation) const;
    BodyId BodyHandle(uint32_t slot) const;
    ShapeId ShapeHandle(uint32_t slot) const;
    JointId JointHandle(uint32_t slot) const;
    std::string Describe(const BodyRecord& body) const;

    // --- bodies (Body.cpp) ---
    btTransform BodyPose(const BodyRecord& body) const;
    // Places the body at `pose` (its own frame). A teleport also resets the kinematic history, so
    // no velocity is implied by the jump.
    void PlaceBody(BodyRecord& body, const btTransform& pose, bool teleport);
    void ApplyBodyType(BodyRecord& body);
    void ApplyFreeze(BodyRecord& body);
    void ApplyGravity(BodyRecord& body);
    void ApplyContinuous(BodyRecord& body);
    void AddToWorld(BodyRecord& body);
    void RemoveFromWorld(BodyRecord& body);
    void Queue(uint32_t slot);
    void WakeJointPartners(const BodyRecord& body);
    // Wakes the simulated bodies a joint holds (a changed joint must be felt at once).
    void WakeJointBodies(const JointRecord& joint);
    void WakeTouching(const btCollisionObject* object);
    void DestroyBodySlot(uint32_t slot);

    // --- shapes (Shape.cpp) ---
    void BuildGeometry(ShapeRecord& shape, const ShapeGeometry& geometry, const char* owner);
    bool OwnsObject(const ShapeRecord& shape) const;
    bool SimulatedInBody(const ShapeRecord& shape) const;
    void RebuildBody(uint32_t bodySlot);
    void InsertShape(uint32_t shapeSlot);  // into Bullet, as its state says
    void RemoveShape(uint32_t shapeSlot);  // out of Bullet
    void PlaceSatellite(ShapeRecord& shape, bool teleport);
    void FollowSatellites();
    void DestroyShapeSlot(uint32_t slot, bool rebuildBody);
    uint32_t ShapeOfObject(const btCollisionObject* object, int childIndex) const;

    // --- joints (Joint.cpp) ---
    void UpdateJointFrames(JointRecord& joint);
    void DestroyJointSlot(uint32_t slot);
    btRigidBody& JointSide(uint32_t bodySlot);

    // --- step (PhysicsWorld.cpp) ---
    void ApplyDrag(float dt);
    void ApplyQueued(float dt);
    void CheckFinite();

    // --- contacts (Contacts.cpp) ---
    void ReportContacts();
};

}  // namespace engine
