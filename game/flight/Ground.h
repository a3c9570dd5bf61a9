#pragma once
// The launch pad drops away below the rocket at lift-off and comes back for the next level;
// the ground can collect what rests on it (and on those) so it travels with it; and a small
// measure of how far a transform has risen towards a goal height.
#include <unordered_set>
#include <vector>

#include "game/common/ExtendedMono.h"

namespace game {

class CollisionTracker;

class GroundMover : public ExtendedMono {
public:
    Ref<Transform> _root;  // set by the builder that adds the mover; left unset, the mover's own transform
    float _moveDownDistance = 50.f;
    float _moveDownTime = 3.f;
    float _moveDownWaitTime = 2.f;

    // The initial position is the root's when the mover is created; a root set by the
    // scene's builder after that is measured before its first use instead.
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

    // Called at the launch. A level that ends during the wait cancels the drop.
    void MoveDownWithDelay();
    void MoveDown();
    // Called when a level is prepared: stops a drop and puts the ground back at once.
    void ResetPosition();

    Transform& Root() { return _root ? *_root : transform(); }
    const Vector3& InitialPosition() const { return _initialPosition; }
    bool IsMoving() const { return _moveTween.IsActive(); }

private:
    void TakeInitialPosition();

    Vector3 _initialPosition{0.f};
    Ref<Transform> _initialFor;  // the root _initialPosition was taken from
    Tween _moveTween;
    SubscriptionBag _subs;
};

class Ground : public Behaviour {
public:
    Ref<Transform> _root;              // where collected objects go, set by the game scene's builder
    Ref<CollisionTracker> _tracker;    // the ground's own contacts, set by the game scene's builder

    void OnFirstFrame() override;
    void OnDestroy() override;

    // Attaches everything collected to _root, keeping world poses.
    void Init();
    // The objects in contact now, in the order they touched; one entry per contact.
    const std::vector<Ref<Transform>>& Buffer() const { return _buffer; }

private:
    void AddChild(Collider* collider);
    void RemoveChild(Collider* collider);
    // One tracker per object, reused, and listened to once: a second contact must not make
    // an object report every later contact twice.
    void Track(CollisionTracker& tracker);
    bool IsPartOfGround(const Transform& t) const;

    std::vector<Ref<Transform>> _buffer;
    std::unordered_set<int> _tracked;  // instance ids of the trackers listened to
    SubscriptionBag _subs;
};

// How far a transform still has to rise to reach a goal height above where it started.
// Not a behaviour: its user calls Update.
class DistanceCalculator {
public:
    DistanceCalculator(Transform& target, float fullDistance);

    void Update();
    float CurrentDistance() const { return _currentDistance; }
    float ProgressValue() const { return _progressValue; }

private:
    float _currentDistance = 0.f;
    float _progressValue = 0.f;
    float _fullDistance = 0.f;
    float _initialPoint = 0.f;
    Ref<Transform> _target;
};

}  // namespace game
