#pragma once
// Input providers: the primary pointer turned into one value that gameplay code can poll — a
// short burst for a tap, a growing value for a hold, a vertical swipe speed, a joystick's
// direction. All scale by the control sensitivity of the main configuration and listen only
// while the level is not being played (before the start, while paused, after the end).
#include "engine/core/Routine.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Joystick.h"
#include "game/common/Common.h"
#include "game/common/LevelState.h"

namespace game {

// The main configuration's control sensitivity, read when used.
float ControlSensitivity();

template <class T>
class InputProviderBase : public Behaviour {
public:
    T Value() const { return _value; }
    bool IsPointerDown() const { return _isPointerDown; }

    virtual void OnPonterDown() = 0;
    virtual void UpdateValue() = 0;
    virtual void ClearInput() {
        _value = T{};
        _isPointerDown = false;
    }

protected:
    void SetValue(T v) { _value = v; }
    void SetIsPointerDown(bool v) { _isPointerDown = v; }
    static bool IsActive() { return !LevelState::IsPlaying(); }

private:
    T _value{};
    bool _isPointerDown = false;
};

class TapInputProvider : public InputProviderBase<float> {
public:
    float GetTapDuration() const { return minumumTapDuration; }
    void SetTapDuration(float v) { minumumTapDuration = v; }
    float GetTapMultiplier() const { return _tapSensetivityMultiplier; }
    void SetTapMultiplier(float v) { _tapSensetivityMultiplier = v; }

    void StopTap() { _burst.Stop(); }
    virtual void OnTap();

    void OnPonterDown() override { SetIsPointerDown(true); }
    void UpdateValue() override { OnTap(); }
    void OnFrame() override;

protected:
    float minumumTapDuration = 0.1f;
    float _tapSensetivityMultiplier = 1.f;

private:
    Routine Burst();
    RoutineHandle _burst;
};

class HoldInputProvider : public TapInputProvider {
public:
    float GetHoldMultiplier() const { return _holdSensetivityMultiplier; }
    void SetHoldMultiplier(float v) { _holdSensetivityMultiplier = v; }

    void OnTap() override {
        _isHeld = false;
        TapInputProvider::OnTap();
    }
    void UpdateValue() override;
    void ClearInput() override {
        TapInputProvider::ClearInput();
        _isHeld = false;
    }
    void OnFrame() override;

private:
    float _holdSensetivityMultiplier = 1.f;
    bool _isHeld = false;
    float _pressedTime = 0.f;
};

class SwipeInputProvider : public InputProviderBase<float> {
public:
    Ref<Camera> _camera;  // set by the scene's builder
    float _maxValue = 30.f;

    void OnPonterDown() override;
    void UpdateValue() override;
    void OnFrame() override;

private:
    Ray _startRay;
};

class TorsionInputProvider : public InputProviderBase<Vector2> {
public:
    Ref<Joystick> _joystick;  // set by the scene's builder
    Vector2 _directions{1.f, 1.f};  // per axis: -1 inverts it, 0 ignores it

    void OnPonterDown() override { SetIsPointerDown(true); }
    void UpdateValue() override;
    void OnFrame() override;
};

}  // namespace game
