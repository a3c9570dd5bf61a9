#include "game/camera/CameraStateSwitcher.h"

#include <algorithm>
#include <memory>

#include "engine/scene/Camera.h"
#include "game/camera/CameraHolder.h"

namespace game {

float CameraStateSwitcher::BlendFactor(float elapsed, float transitionTime) {
    if (transitionTime <= 0.f) return 1.f;
    // Clamped before the smoothstep: past its end the curve falls again, and a blend still
    // running from an older, longer switch would slide the camera back to where it began.
    const float t = Mathf::Clamp01(elapsed / transitionTime);
    return t * t * (3.f - 2.f * t);
}

void CameraStateSwitcher::OnFirstFrame() {
    _initialState = {transform().position(), transform().rotation()};
    for (auto& s : _states)
        if (s) s->Init(this);
    SetFirstState();
}

void CameraStateSwitcher::UpdateState(float delta) {
    if (_state && !_isFreezed) _state->OnUpdate(delta);
}

void CameraStateSwitcher::SetNextState() {
    if (_states.empty()) return;
    auto it = std::find_if(_states.begin(), _states.end(), [this](const AssetRef<CameraState>& s) { return s.Get() == _state; });
    if (!_state || it == _states.end() || ++it == _states.end()) {
        SetFirstState();
        return;
    }
    TryChangeState(it->Get(), nullptr);
}

void CameraStateSwitcher::SetPreviousState(Callback onComplete) {
    TryChangeState(_previousState ? _previousState : First(), std::move(onComplete));
}

void CameraStateSwitcher::SetFirstState() { TryChangeState(First(), nullptr); }

void CameraStateSwitcher::TryToSetState(CameraState* state) { TryChangeState(state, nullptr); }

void CameraStateSwitcher::SetFirstStateInstantly() { SetStateInstant(First()); }

void CameraStateSwitcher::ResetStates() { transform().SetPositionAndRotation(_initialState.position, _initialState.rotation); }

void CameraStateSwitcher::Enter(CameraState* state) {
    _previousState = _state ? _state : state;
    _state = state;
    // A state reached from outside the list has not been given its switcher yet.
    state->Init(this);
}

void CameraStateSwitcher::Blend(const Transition& from) {
    if (!_state) return;
    const float t = BlendFactor(Time::time() - from.startTime, _state->transitionTime);
    _smoothSpeed = Mathf::Lerp(from.startSpeed, _state->smoothSpeed, t);
    _smoothedPositionOffset = Vec::Lerp(from.startOffset, _state->positionOffset, t);
}

void CameraStateSwitcher::TryChangeState(CameraState* state, Callback onComplete) {
    if (!state || state == _state) return;
    const Transition from{_smoothSpeed, _smoothedPositionOffset, Time::time()};
    Enter(state);
    ++_switches;
    state->OnActivate();

    Ref<Camera> camera(CameraHolder::Instance ? CameraHolder::Instance->MainCamera() : nullptr);
    if (state->transitionTime <= 0.f) {
        // No time to blend over: the state holds from now on.
        Settle();
        if (camera) camera->fieldOfView = state->fov;
        if (onComplete) onComplete();
        return;
    }
    auto core = std::make_unique<TweenCore>();
    core->duration = state->transitionTime;
    auto startFov = std::make_shared<float>(0.f);
    core->onStart = [camera, startFov] { *startFov = camera ? camera->fieldOfView : 0.f; };
    core->apply = [this, camera, startFov, serial = _switches](float eased, int exact) {
        if (!camera || !_state || serial != _switches) return;
        const float end = _state->fov;
        camera->fieldOfView = exact == 1 ? end : (exact == 0 ? *startFov : Mathf::LerpUnclamped(*startFov, end, eased));
    };
    core->onUpdate = [this, from] { Blend(from); };
    // The tween's last step ends it without an update: the blend lands on the state's values
    // there, not one step short of them. A newer transition still running writes after it.
    core->onComplete = [this, onComplete = std::move(onComplete)] {
        Settle();
        if (onComplete) onComplete();
    };
    Tween::Create(std::move(core)).SetUpdate(TweenUpdate::Physics).SetTarget(this);
}

void CameraStateSwitcher::Settle() {
    if (!_state) return;
    _smoothSpeed = _state->smoothSpeed;
    _smoothedPositionOffset = _state->positionOffset;
}

void CameraStateSwitcher::SetStateInstant(CameraState* state) {
    if (!state || state == _state) return;
    Enter(state);
    Settle();
    state->OnActivate();
}

}  // namespace game
