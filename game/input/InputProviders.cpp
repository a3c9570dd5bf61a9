/*
 * Each provider's OnFrame notes a press or release and leaves the value to UpdateValue, which sets
 * it directly or, for a tap, starts a burst. Tap and hold values build up frame by frame; swipe
 * and torsion values are computed afresh from the current input. ClearInput ends a gesture by
 * zeroing the value and the pointer flag.
 */
#include "game/input/InputProviders.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "game/game_flow/Configs.h"

namespace game {

float ControlSensitivity() {
    const GameConfig* config = ConfigHandler::Main();
    // Without a configuration the factor is neutral.
    return config ? config->control.sensetivity : 1.f;
}

// ---- tap ----

void TapInputProvider::OnFrame() {
    if (!IsActive() || !Input::GetMouseButtonDown(0)) return;
    OnPonterDown();
    UpdateValue();
}

void TapInputProvider::OnTap() {
    // Only one burst runs at a time, or an older one would clear the newer one's value when it
    // ends.
    _burst.Stop();
    _burst = StartRoutine(Burst());
}

// Adds one step per frame, so the peak depends on frame rate: with a step of 1 and 0.04 s frames,
// 0.1 s gives 1, 2, 3, then a clear.
Routine TapInputProvider::Burst() {
    const float step = ControlSensitivity() * _tapSensetivityMultiplier;
    float elapsed = 0.f;
    while (elapsed < minumumTapDuration) {
        SetValue(Value() + step);
        elapsed += Time::deltaTime();
        co_await NextFrame{};
    }
    ClearInput();
}

// ---- hold ----

void HoldInputProvider::OnFrame() {
    if (!IsActive()) return;
    if (Input::GetMouseButtonDown(0)) {
        _isHeld = false;
        SetIsPointerDown(true);
        _pressedTime = 0.f;
        OnTap();
    }
    if (Input::GetMouseButton(0)) {
        _pressedTime += Time::deltaTime();
        // Until the press is long enough, the burst begun by OnTap owns the value.
        if (_pressedTime < minumumTapDuration) return;
        _isHeld = true;
    }
    if (Input::GetMouseButtonUp(0)) {
        if (_isHeld)
            ClearInput();
        else
            OnTap();  // a short tap bursts again on its release
    }
    UpdateValue();
}

void HoldInputProvider::UpdateValue() {
    if (!_isHeld) return;
    // A burst still running would clear the value and _isHeld in the middle of the hold.
    StopTap();
    SetValue(Value() + ControlSensitivity() * _holdSensetivityMultiplier);
}

// ---- swipe ----

void SwipeInputProvider::OnPonterDown() {
    SetIsPointerDown(true);
    if (_camera) _startRay = _camera->ScreenPointToRay(Input::mousePosition());
}

void SwipeInputProvider::UpdateValue() {
    if (!_camera) return;
    // Only the vertical movement counts: the ray goes through the middle of the screen's width.
    const Ray ray = _camera->ScreenPointToRay(Vector2{Screen::width() * 0.5f, Input::mousePosition().y});
    constexpr float kDepth = 5.f;
    const float d = Mathf::Clamp(ray.GetPoint(kDepth).y - _startRay.GetPoint(kDepth).y, -1.f, 1.f);
    // At sensitivity 1, a movement of 0.05 gives 5, and 0.5 gives 50, cut to a _maxValue of 30.
    SetValue(Mathf::Clamp(d * ControlSensitivity() * 100.f, -_maxValue, _maxValue));
    // The next frame measures from here, so a pointer at rest gives 0.
    _startRay = ray;
}

void SwipeInputProvider::OnFrame() {
    if (!IsActive()) return;
    if (Input::GetMouseButtonDown(0))
        OnPonterDown();
    else if (Input::GetMouseButtonUp(0))
        ClearInput();
    if (IsPointerDown()) UpdateValue();
}

// ---- torsion ----

void TorsionInputProvider::UpdateValue() {
    const Vector2 stick = _joystick ? _joystick->Direction() : Vector2(0.f);
    const float s = ControlSensitivity();
    SetValue({stick.x * _directions.x * s, stick.y * _directions.y * s});
}

void TorsionInputProvider::OnFrame() {
    if (!IsActive()) return;
    if (Input::GetMouseButtonDown(0))
        OnPonterDown();
    else if (Input::GetMouseButtonUp(0))
        ClearInput();
    if (IsPointerDown()) UpdateValue();
}

}  // namespace game
