#pragma once
// Turns the camera object smoothly: to a rotation relative to the one it started with, or
// about the vertical only, towards a point it should face.
#include "game/common/Common.h"

namespace game {

class CameraRotator : public Behaviour {
public:
    float _speed = 10.f;        // degrees a second for TurnTowards; 0 or above
    bool _useDeltaTime = false;  // durations count ticks rather than seconds
    Ease _ease = Ease::Unset;    // the game scene's builder sets it

    void OnCreate() override { _initialRotation = transform().eulerAngles(); }
    void OnDestroy() override { _rotateTween.Kill(); }

    // To the starting rotation plus `rotation` (Euler angles) over `duration`.
    void Rotate(const Vector3& rotation, float duration);
    // Turns the yaw only, the short way round, at `_speed`; a speed of 0 turns nothing.
    void TurnTowards(const Vector3& target);

private:
    void StartTween(const Vector3& goalEuler, float duration);
    Vector3 _initialRotation{0.f};
    Tween _rotateTween;
};

}  // namespace game
