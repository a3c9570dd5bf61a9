/*
 * Swaps the running move for a tween that covers part of the way.
 */
#include "game/camera/CameraMover.h"

namespace game {

void CameraMover::MoveTowards(const Vector3& target, float speed, float time, Callback onComplete) {
    const float s = Mathf::Clamp01(speed);
    const Vector3 p = transform().position();
    // From 0 towards 8 at speed 0.125 the tween ends at 1.
    const Vector3 n = p + (_availableDirections * target - p) * s;
    if (glm::length(n - p) < 1e-5f) return;
    _moveTween.Kill();
    _moveTween = Tween::Move(transform(), n, time).SetUpdate(TweenUpdate::Physics).SetEase(_ease);
    if (onComplete) _moveTween.OnComplete(std::move(onComplete));
}

}  // namespace game
