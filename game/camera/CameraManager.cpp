/*
 * Finds the camera parts among its children, steps the camera states from the late frame or the
 * physics step depending on the mode, and keeps the followed target. That target is held as a
 * transform or as a body, and GetTargetPosition reads whichever is set.
 */
#include "game/camera/CameraManager.h"

#include "game/camera/CameraAnimator.h"
#include "game/camera/CameraHolder.h"
#include "game/camera/CameraMover.h"
#include "game/camera/CameraRotator.h"
#include "game/camera/CameraStateSwitcher.h"
#include "game/common/LevelState.h"

namespace game {

CameraManager* CameraManager::Instance = nullptr;

CameraHolder* CameraManager::Holder() const { return _holder.Get(); }
CameraStateSwitcher* CameraManager::States() const { return _states.Get(); }
CameraMover* CameraManager::Mover() const { return _mover.Get(); }
CameraRotator* CameraManager::Rotator() const { return _rotator.Get(); }
CameraAnimator* CameraManager::Animator() const { return _animator.Get(); }

void CameraManager::Reset() {
    GameObject& go = gameObject();
    _holder = go.GetInChildren<CameraHolder>(true);
    _states = go.GetInChildren<CameraStateSwitcher>(true);
    _mover = go.GetInChildren<CameraMover>(true);
    _rotator = go.GetInChildren<CameraRotator>(true);
    _animator = go.GetInChildren<CameraAnimator>(true);
}

// Takes the mode to sit out, not the one to run: in Transform mode the physics-step call returns
// early and the late-frame call steps the states; in PhysicsBody mode it is the reverse, so
// neither is stepped twice.
void CameraManager::Tick(CameraMode skipped, float delta) {
    if (LevelState::IsPaused() || !_states || _mode == skipped) return;
    _states->UpdateState(delta);
}

void CameraManager::OnLateFrame() { Tick(CameraMode::PhysicsBody, Time::deltaTime()); }
void CameraManager::OnPhysicsStep() { Tick(CameraMode::Transform, Time::fixedDeltaTime()); }

// In PhysicsBody mode a target without a Rigidbody is still followed, through its transform.
void CameraManager::SetTarget(engine::Transform* target) {
    Rigidbody* body = target ? target->gameObject().Get<Rigidbody>() : nullptr;
    if (_mode == CameraMode::PhysicsBody && body) {
        _targetBody = body;
        _targetTransform = nullptr;
    } else {
        _targetTransform = target;
        _targetBody = nullptr;
    }
}

void CameraManager::SetTarget(Rigidbody* target) {
    if (_mode == CameraMode::PhysicsBody) {
        _targetBody = target;
        // GetTargetPosition tries the transform first, so an old one left here would hide the new
        // body.
        _targetTransform = nullptr;
    } else {
        _targetTransform = target ? &target->transform() : nullptr;
        _targetBody = nullptr;
    }
}

void CameraManager::ResetTarget() {
    _targetTransform = nullptr;
    _targetBody = nullptr;
}

Vector3 CameraManager::GetTargetPosition() const {
    if (_targetTransform) return _targetTransform->position();
    if (_targetBody) return _targetBody->position();
    return Vec::Zero();
}

}  // namespace game
