#include "game/flight/Ground.h"

#include <algorithm>

#include "engine/physics/components/Collider.h"
#include "game/cargo/Triggers.h"
#include "game/common/LevelState.h"

namespace game {

// ---- GroundMover ----

void GroundMover::TakeInitialPosition() {
    Transform& root = Root();
    if (_initialFor.Get() == &root) return;
    _initialFor = &root;
    _initialPosition = root.position();
}

void GroundMover::OnCreate() { TakeInitialPosition(); }

void GroundMover::OnFirstFrame() {
    TakeInitialPosition();
    // A drop still waiting when the level ends is cancelled; one already moving goes on.
    if (GameEventsHolder* events = LevelState::Events()) _subs.Add(events->Ended.Subscribe([this] { StopAllRoutines(); }));
}

void GroundMover::OnDestroy() {
    _moveTween.Kill();
    _subs.Clear();
}

void GroundMover::MoveDownWithDelay() {
    InvokeAtTime(_moveDownWaitTime, [this] { MoveDown(); });
}

void GroundMover::MoveDown() {
    TakeInitialPosition();
    _moveTween.Kill();
    Vector3 end = Root().position();
    end.y -= _moveDownDistance;
    _moveTween = Tween::Move(Root(), end, _moveDownTime);
}

void GroundMover::ResetPosition() {
    TakeInitialPosition();
    _moveTween.Kill();
    Root().SetPosition(_initialPosition);
}

// ---- Ground ----

void Ground::OnFirstFrame() {
    _buffer.reserve(10);
    if (_tracker) Track(*_tracker);
}

void Ground::OnDestroy() { _subs.Clear(); }

void Ground::Track(CollisionTracker& tracker) {
    if (!_tracked.insert(tracker.GetInstanceID()).second) return;
    _subs.Add(tracker.CollisionEntered.Subscribe([this](Collider* c) { AddChild(c); }));
    _subs.Add(tracker.CollisionExited.Subscribe([this](Collider* c) { RemoveChild(c); }));
}

bool Ground::IsPartOfGround(const Transform& t) const {
    // The root itself, anything above it (attaching those would make a cycle), and the
    // ground's own collider, which collected objects report when they touch it.
    if (_root && (&t == _root.Get() || _root->IsChildOf(t))) return true;
    return _tracker && &t == &_tracker->transform();
}

void Ground::AddChild(Collider* collider) {
    if (!collider) return;
    Transform& t = collider->transform();
    if (IsPartOfGround(t)) return;
    GameObject& object = collider->gameObject();
    CollisionTracker* tracker = object.Get<CollisionTracker>();
    if (!tracker) tracker = &object.Add<CollisionTracker>();
    // Whatever rests on a collected object is collected too.
    Track(*tracker);
    _buffer.emplace_back(&t);
}

void Ground::RemoveChild(Collider* collider) {
    if (!collider) return;
    const Transform* t = &collider->transform();
    auto it = std::find_if(_buffer.begin(), _buffer.end(), [t](const Ref<Transform>& r) { return r.Get() == t; });
    if (it != _buffer.end()) _buffer.erase(it);
}

void Ground::Init() {
    if (!_root) return;
    auto collected = _buffer;  // re-parenting may raise contacts that change the buffer
    for (auto& t : collected)
        if (t && !IsPartOfGround(*t)) t->SetParent(_root.Get(), true);
}

// ---- DistanceCalculator ----

DistanceCalculator::DistanceCalculator(Transform& target, float fullDistance)
    : _currentDistance(fullDistance), _fullDistance(fullDistance), _initialPoint(target.position().y), _target(&target) {}

void DistanceCalculator::Update() {
    if (!_target) return;
    const float risen = _target->position().y - _initialPoint;
    _currentDistance = std::clamp(_fullDistance - risen, 0.f, std::max(_fullDistance, 0.f));
    // No distance to cover counts as covered (and keeps the share a number).
    _progressValue = _fullDistance > 0.f ? 1.f - _currentDistance / _fullDistance : 1.f;
}

}  // namespace game
