#include "game/camera/CameraRotator.h"

namespace game {

namespace {
bool SameAngles(const Vector3& a, const Vector3& b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(Mathf::DeltaAngle(a[i], b[i])) > 1e-3f) return false;
    return true;
}
}  // namespace

void CameraRotator::StartTween(const Vector3& goalEuler, float duration) {
    _rotateTween.Kill();
    _rotateTween = Tween::Rotate(transform(), goalEuler, duration).SetUpdate(TweenUpdate::Physics).SetEase(_ease);
}

void CameraRotator::Rotate(const Vector3& rotation, float duration) {
    const Vector3 goal = _initialRotation + rotation;
    if (SameAngles(goal, transform().localEulerAngles())) return;
    StartTween(goal, _useDeltaTime ? duration * Time::deltaTime() : duration);
}

void CameraRotator::TurnTowards(const Vector3& target) {
    const Vector3 towards = target - transform().position();
    // Straight above or below, or on the spot, there is no yaw to face.
    if (glm::length(Vector3{towards.x, 0.f, towards.z}) < 1e-5f || _speed <= 0.f) return;
    const Vector3 current = transform().eulerAngles();
    const float yaw = Quat::ToEuler(Quat::LookRotation(towards)).y;
    // The tween turns the short way, so it is timed by the short way: from 350° to 10° is 20°.
    const float turn = std::fabs(Mathf::DeltaAngle(current.y, yaw));
    if (turn <= 1e-3f) return;
    const float duration = turn / _speed;
    StartTween({current.x, yaw, current.z}, _useDeltaTime ? duration * Time::fixedDeltaTime() : duration);
}

}  // namespace game
