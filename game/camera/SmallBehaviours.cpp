#include "game/camera/SmallBehaviours.h"

namespace game {

void AnimationScaler::OnFirstFrame() {
    animationScalingTime = animationDuration * 0.5f;
    ScaleTo(true);
}

void AnimationScaler::ScaleTo(bool up) {
    Tween::Scale(transform(), up ? animationScaleTo : animationReturnTo, animationScalingTime).OnComplete([this, up] {
        ScaleTo(!up);
    });
}

void PunchScaler::OnFirstFrame() { _initialScale = TargetTransform().localScale(); }

void PunchScaler::Scale() {
    Transform& t = TargetTransform();
    t.SetLocalScale(_initialScale);  // punches never pile up
    _scaleTween.Kill();
    _scaleTween = Tween::PunchScale(t, {_strength.x, _strength.y, 0.f}, _animationDuration, 0, 1.f);
}

void Rotatable::OnEnable() {
    if (_speed <= 0.f) return;  // a speed of 0 stands still rather than dividing by it
    Tween::LocalRotate(transform(), _direction, 1.f / _speed, RotateMode::LocalAxisAdd)
        .SetEase(Ease::Linear)
        .SetLoops(-1, Loop::Restart);
}

void UpDownMovement::OnEnable() {
    _initialPositionY = transform().localPosition().y;
    if (_speed <= 0.f) return;
    if (_randomDelay)
        InvokeAtTime(Random::Range(0.f, _maxDelay), [this] { Move(_startDirection); });
    else
        Move(_startDirection);
}

void UpDownMovement::Move(Direction d) {
    // Bobs in its own local space: a bobbing object under a moved parent stays with it.
    float current = transform().localPosition().y;
    float target = d == Direction::Up ? _initialPositionY + _offset : _initialPositionY - _offset;
    float duration = std::fabs(target - current) / _speed;
    Tween::LocalMoveY(transform(), target, duration).SetEase(_ease).OnComplete([this, d] {
        Move(d == Direction::Up ? Direction::Down : Direction::Up);
    });
}

void MoveToPoint::OnFirstFrame() {
    initPosition = transform().localPosition();
    if (movePoint != Vector3{0.f}) isFinished = false;
}

void MoveToPoint::StartMoveToPoint(const Vector3& point, float moveSpeed, bool useLocalCoords) {
    movePoint = point;
    speed = moveSpeed;
    isNeedUseLocalCoords = useLocalCoords;
    isFinished = false;
}

void MoveToPoint::OnFrame() {
    if (isFinished) return;
    float step = speed * Time::deltaTime();
    // Arrival is judged in the space it moves in (a world position against a local target
    // would never arrive under a moved parent).
    Vector3 now = isNeedUseLocalCoords ? transform().localPosition() : transform().position();
    Vector3 next = Vec::MoveTowards(now, movePoint, step);
    if (isNeedUseLocalCoords)
        transform().SetLocalPosition(next);
    else
        transform().SetPosition(next);
    if (glm::distance(next, movePoint) < 0.86f) isFinished = true;
}

}  // namespace game
