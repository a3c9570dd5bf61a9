#include "game/belts/BeltPoint.h"

#include <algorithm>

#include "game/belts/Belts.h"
#include "game/cargo/Ragdoll.h"
#include "game/common/ComponentStorage.h"

namespace game {

namespace {
// The reach of a point whose bead is not a ball (the game's beads all are).
constexpr float kDefaultReach = 0.07f;
}  // namespace

std::shared_ptr<BeltPointBehaviorBase> BeltPoint::Behavior() {
    BeltParameters* parameters = CurrentBeltParameters();
    return parameters ? parameters->behavior : nullptr;
}

Belt* BeltPoint::belt() const { return _belt.Get(); }

float BeltPoint::Reach() const {
    const auto* bead = dynamic_cast<const SphereCollider*>(_collider.Get());
    if (!bead) return kDefaultReach;
    const Vector3 scale = glm::abs(transform().lossyScale());
    return 2.f * bead->radius() * std::max({scale.x, scale.y, scale.z});
}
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
        if (!_rayDetectState) break;
    }
    co_await DrawIn();
}

Routine BeltPoint::DrawIn() {
    const float target = _lookingWith ? _lookingWith->HoldDistance() : 0.f;
    while (SpringJoint* joint = _springJoint.Get()) {
        const float slack = joint->maxDistance();
        if (slack <= target) co_return;
        joint->SetMaxDistance(std::max(target, slack - kDrawInSpeed * Time::fixedDeltaTime()));
        co_await NextPhysicsStep{};
    }
}

void BeltPoint::TryFoundBone() {
    // Only a bone the bead touches, or all but touches, is taken hold of. Caught further off (the
    // belt still on its way in, or the cargo jolted away from it) the spring would be tied out
    // there and pull the bone in to it.
    auto hit = Physics::Raycast(transform().position(), _direction, Reach(), _playerMask);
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
