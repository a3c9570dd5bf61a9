#include "game/camera/CameraAnimator.h"

#include "game/camera/CameraManager.h"
#include "game/camera/CameraStateSwitcher.h"

namespace game {

namespace {
CameraStateSwitcher* States() { return CameraManager::Instance ? CameraManager::Instance->States() : nullptr; }
}  // namespace

void CameraAnimator::Play(const std::string& name, Callback endAction, bool needDisable) {
    if (auto* states = States()) states->Freeze();
    _endAction = std::move(endAction);
    _disableOnCompletion = needDisable;
    if (!_animator) return;
    // An animation that ended with the animator switched off must still play the next time.
    _animator->SetEnabled(true);
    _animator->Play(name, 0.f);
}

void CameraAnimator::EndAnimation() {
    if (_endAction) {
        Callback action = std::move(_endAction);
        _endAction = nullptr;
        action();
    }
    if (_disableOnCompletion && _animator) _animator->SetEnabled(false);
    if (auto* states = States()) states->Unfreeze();
}

}  // namespace game
