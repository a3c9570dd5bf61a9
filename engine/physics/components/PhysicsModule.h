#pragma once
// PhysicsModule: the engine module that owns the physics world and keeps it in step with the
// scene's Rigidbody, Collider and Joint components.
//
// Each fixed step, after OnPhysicsStep and the physics tweens:
//   1. sync: components that joined or left the world are added or removed; transforms written
//      since the last step are taken over (a simulated body is teleported there keeping its
//      velocity; a kinematic body travels there in the step; a static collider moves);
//   2. one server step;
//   3. simulated bodies (and kinematic ones moved by MovePosition/MoveRotation) write their
//      poses to their transforms, parents before children, without that counting as a write;
//   4. contact callbacks in instance-id order, then the exits of colliders that callbacks
//      disabled, deactivated or destroyed.
// Writes are noticed by the transforms' change stamps, never by comparing poses.
//
// The world starts fresh when a scene becomes active and on ResetWorld (for a new level).
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Rigidbody;
class Collider;
class Joint;
class Behaviour;
struct Collision;

class PhysicsModule : public EngineModule {
public:
    explicit PhysicsModule(const WorldDef& def = {});
    ~PhysicsModule() override;

    // The current engine's module; added to the engine on first use. Programs add it with their
    // other modules at start-up (so it is never added while the engine walks its modules).
    static PhysicsModule& Get();
    // The engine's module, or null.
    static PhysicsModule* Find(Engine& engine);

    PhysicsWorld& world() { return _world; }

    // Applies everything pending now (what the next step would do before simulating).
    void Sync();
    // Applies what components changed since the last sync, if anything (queries call it).
    void SyncIfChanged();
    void RequestReset() {
        _resetPending = true;
        _changed = true;
    }

    // The component of a shape's or body's user id (null when gone).
    Collider* ColliderOf(uint64_t shapeUserId) const;

    // EngineModule
    void FixedStep(float dt) override;
    void LateFrame(float dt) override;
    void SceneSwitched() override;

private:
    friend class Rigidbody;
    friend class Collider;
    friend class Joint;

    struct Pair {
        uint64_t a = 0, b = 0;  // shape user ids, a < b
        Collider* ca = nullptr;
        Collider* cb = nullptr;
        bool trigger = false;
    };
    struct PendingExit {
        Ref<Collider> a, b;
        bool trigger = false;
    };

    // Registration (the components call these).
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Joint& j);
    void Unregister(Joint& j);
    void MarkChanged() { _changed = true; }
    // Makes the body exist now if it should be in the world.
    bool EnsureBuilt(Rigidbody& rb);

    void ApplyPendingReset();
    void ResetAll(bool keepVelocities);
    void SyncBodies();
    void SyncColliders();
    void SyncJoints();
    void BuildBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb, bool reportExits);
    void FollowTransform(Rigidbody& rb);
    void BuildShape(Collider& c);
    void UpdateShape(Collider& c);
    Rigidbody* ResolveOwner(const Collider& c) const;
    void LocalPose(const Collider& c, Vector3& center, Quaternion& rotation) const;
    // Takes the collider out of the world; its touching pairs end (reported at the next delivery
    // when `reportExits`, else dropped).
    void Depart(Collider& c, bool reportExits);
    void BuildJoint(Joint& j, Rigidbody& self, Rigidbody* other);
    void RemoveJoint(Joint& j);

    void WriteBack();
    void DispatchContacts();
    // Colliders that left the world (disabled, deactivated, destroyed, or their body did) end
    // their pairs and the exits are delivered; repeated while callbacks make more leave.
    void SettleDepartures();
    void DeliverPendingExits();
    void Deliver(ContactEventType type, Collider& self, Collider& other, std::span<const ContactPoint> points,
                 const Vector3& relativeVelocity);
    void DeliverTo(GameObject& go, ContactEventType type, Collider& other, const Collision* collision);

    size_t FindPair(uint64_t a, uint64_t b) const;  // index, or _pairs.size()
    static bool InWorld(const Behaviour& b);
    static uint64_t ShapeUser(const Collider& c);

    PhysicsWorld _world;
    std::vector<Rigidbody*> _bodies;     // registration order
    std::vector<Rigidbody*> _order;      // parents before children, for writing poses back
    std::vector<Collider*> _colliders;   // registration order
    std::vector<Collider*> _colliderSlots;
    std::vector<uint32_t> _freeColliderSlots;
    std::vector<Joint*> _joints;

    std::vector<Pair> _pairs;  // touching now, sorted by (a, b)
    std::vector<PendingExit> _pendingExits;
    std::vector<PendingExit> _delivering;
    std::vector<Collider*> _leaving;
    std::vector<Rigidbody*> _written;
    std::vector<ContactPoint> _flipped;
    std::vector<Ref<Behaviour>> _receivers;
    std::vector<Vector3> _meshScratch;

    bool _changed = true;       // components changed since the last sync
    bool _ownersDirty = true;   // bodies came or went: colliders look for their body again
    bool _orderDirty = true;
    bool _resetPending = false;
};

}  // namespace engine
