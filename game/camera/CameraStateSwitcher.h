#pragma once
// The camera's states in switching order, the current one ticked by the camera manager. A
// switch blends the smoothing speed and offset with a smoothstep over the new state's
// transition time while the main camera's field of view is tweened to the state's.
#include <vector>

#include "game/camera/CameraState.h"

namespace game {

class CameraStateSwitcher : public Behaviour {
public:
    struct TransformState {
        Vector3 position{0.f};
        Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    };

    std::vector<AssetRef<CameraState>> _states;  // the game scene's builder fills it; the first is the initial state

    CameraState* State() const { return _state; }
    float SmoothSpeed() const { return _smoothSpeed; }
    const Vector3& SmoothedPositionOffset() const { return _smoothedPositionOffset; }

    void OnFirstFrame() override;

    void UpdateState(float delta);
    void SetNextState();
    void SetPreviousState(Callback onComplete = nullptr);
    void SetFirstState();
    void TryToSetState(CameraState* state);
    void SetFirstStateInstantly();
    void ResetStates();
    void Freeze() { _isFreezed = true; }
    void Unfreeze() { _isFreezed = false; }
    bool IsFrozen() const { return _isFreezed; }

    // The blend's weight after `elapsed` of `transitionTime` seconds: a smoothstep, 1 for a
    // transition of no length.
    static float BlendFactor(float elapsed, float transitionTime);

private:
    struct Transition {
        float startSpeed = 0.f;
        Vector3 startOffset{0.f};
        float startTime = 0.f;
    };
    CameraState* First() const { return _states.empty() ? nullptr : _states.front().Get(); }
    void TryChangeState(CameraState* state, Callback onComplete);
    void SetStateInstant(CameraState* state);
    void Enter(CameraState* state);
    void Blend(const Transition& from);
    void Settle();  // the current state's speed and offset, unblended

    CameraState* _state = nullptr;
    float _smoothSpeed = 0.f;
    Vector3 _smoothedPositionOffset{0.f};
    CameraState* _previousState = nullptr;
    TransformState _initialState;
    bool _isFreezed = false;
    // Every transition's field-of-view tween runs to its end (its blend and its completion go
    // on), but only the newest blended switch's writes the field of view, always towards the
    // current state's: an older one ending later would leave the camera at its old state's.
    uint64_t _switches = 0;
};

}  // namespace game
