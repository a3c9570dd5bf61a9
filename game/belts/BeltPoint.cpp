#include "game/belts/BeltPoint.h"

#include "game/belts/Belts.h"
#include "game/cargo/Ragdoll.h"
#include "game/common/ComponentStorage.h"

namespace game {

namespace {
constexpr float kRayLength = 100.f;
}

std::shared_ptr<BeltPointBehaviorBase> BeltPoint::Behavior() {
    BeltParameters* parameters = CurrentBeltParameters();
    return parameters ? parameters->behavior : nullptr;
}

Belt* BeltPoint::belt() const { return _belt.Get(); }
Bone* BeltPoint::AttachedBone() const { return _attachedBone.Get(); }

void BeltPoint::Init(Belt& belt) {
    _belt = belt;
    DisableCollision();
}

void BeltPoint::EnableCollision() {
    if (Collider* c = _collider.Get()) c->SetIsTrigger(false);
}

void BeltPoint::DisableCollision() {
    if (Collider* c = _collider.Get()) c->SetIsTrigger(true);
}

void BeltPoint::EnableDetectCollision() { EnableDetectCollision(Behavior()); }
void BeltPoint::DisableDetectCollision() { DisableDetectCollision(Behavior()); }

void BeltPoint::EnableDetectCollision(const std::shared_ptr<BeltPointBehaviorBase>& behavior) {
    // Without a way to hold a bone there is nothing to look for.
    if (!behavior) return;
    behavior->Detach(*this);
    StopAllRoutines();
    _rayDetectState = true;
    _lookingWith = behavior;
    StartRoutine(RayDetect());
}

void BeltPoint::DisableDetectCollision(const std::shared_ptr<BeltPointBehaviorBase>& behavior) {
    StopAllRoutines();
    _lookingWith = nullptr;
    if (!behavior) return;
    behavior->Detach(*this);
    if (Belt* b = _belt.Get()) b->IsHolding = false;
    if (Bone* bone = _attachedBone.Get()) bone->IsAttached = false;
    _rayDetectState = false;
}

Routine BeltPoint::RayDetect() {
    // The first ray waits for the next physics step. The flight fastens the belts and then makes
    // the whole cargo simulated in the same call; a bone pinned at once would be let loose
    // again straight away, with the point no longer looking.
    while (true) {
        co_await NextPhysicsStep{};
        if (!_rayDetectState) co_return;
        TryFoundBone();
    }
}

void BeltPoint::TryFoundBone() {
    auto hit = Physics::Raycast(transform().position(), _direction, kRayLength, _playerMask);
    if (!hit || !hit->collider) return;
    _attachedBone = ComponentStorage::GetElement<Bone>(hit->collider);
    Bone* bone = _attachedBone.Get();
    if (!bone || !bone->Physics() || !bone->Physics()->rigidbody()) return;
    BeltPointBehaviorBase* behavior = _lookingWith.get();
    if (!behavior) return;
    bone->IsAttached = true;
    behavior->AttachTo(*this, *bone, hit->point);
    if (Belt* b = _belt.Get()) b->IsHolding = true;
    _rayDetectState = false;
}

}  // namespace game
