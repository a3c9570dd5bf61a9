#pragma once
// One point of a belt. Once its belt is fastened it casts a short ray along +z every physics step
// until it meets a bone of the cargo within its reach, then holds that bone through the level's
// behaviour.
#include <memory>

#include "engine/physics/components/PhysicsComponents.h"
#include "game/common/Common.h"

namespace game {

class Belt;
class Bone;
class BeltPointBehaviorBase;

class BeltPoint : public Behaviour {
public:
    Ref<Rigidbody> _rigidbody;  // kinematic; moved by its belt setting its position
    Ref<Collider> _collider;
    uint32_t _playerMask = 0;   // the layers of the cargo's bone colliders
    Vector3 _direction{0.f, 0.f, 1.f};
    bool _rayDetectState = false;
    Ref<Belt> _belt;
    Ref<Bone> _attachedBone;
    // The spring this point holds its bone with (spring behaviour only).
    Ref<SpringJoint> _springJoint;

    Rigidbody* rigidbody() const { return _rigidbody.Get(); }
    Belt* belt() const;
    Bone* AttachedBone() const;
    // How far in front of its centre the point takes hold of a bone: its bead's width.
    float Reach() const;
    // How fast a spring that took hold of a bone some way off draws it in to the bead (m/s).
    static constexpr float kDrawInSpeed = 0.1f;

    void Init(Belt& belt);
    void EnableCollision();
    void DisableCollision();
    void EnableDetectCollision();
    void DisableDetectCollision();
    // The same with the behaviour already looked up (a belt does it once for all its points:
    // finding the level's settings reads the saved progress).
    void EnableDetectCollision(const std::shared_ptr<BeltPointBehaviorBase>& behavior);
    void DisableDetectCollision(const std::shared_ptr<BeltPointBehaviorBase>& behavior);

private:
    static std::shared_ptr<BeltPointBehaviorBase> Behavior();
    // The behaviour the running ray routine attaches with, taken when it started.
    std::shared_ptr<BeltPointBehaviorBase> _lookingWith;
    Routine RayDetect();
    // Shortens the spring towards the behaviour's hold distance, kDrawInSpeed a second.
    Routine DrawIn();
    void TryFoundBone();
};

// A debug aid for the laid positions of the belt on its object: it holds their colour and
// draws nothing in the game.
class BeltPointDebug : public Behaviour {
public:
    Color gizmosColor = Color::Red();
};

}  // namespace game
