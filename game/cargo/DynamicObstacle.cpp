#include "game/cargo/DynamicObstacle.h"

namespace game {

void Moving::Update(float normalValue) {
    Rigidbody* body = Handler();
    if (!body) return;
    body->MovePosition(Vec::Lerp(_startPos + _min, _startPos + _max, normalValue));
}

void Rotating::Start(Transform&) {
    if (Rigidbody* body = Handler()) _startRotation = body->rotation();
}

void Rotating::Update(float normalValue) {
    Rigidbody* body = Handler();
    if (!body) return;
    // The turn is taken in the start rotation's own frame: about the obstacle's own axes.
    body->MoveRotation(_startRotation * Quat::Euler(_axis * (normalValue * 360.f)));
}

DynamicObstacle::DynamicObstacle(const DynamicObstacle& o)
    : Behaviour(o),
      _movingType(o._movingType ? o._movingType->Clone() : nullptr),
      _speed(o._speed),
      _autoMove(o._autoMove),
      _autoLoopType(o._autoLoopType),
      Handler(o.Handler),
      _value(o._value),
      _time(o._time) {}

void DynamicObstacle::OnPhysicsStep() {
    if (!_autoMove) return;
    const float value = _autoLoopType == AutoModeLoopType::PingPong ? Mathf::PingPong(_time, 1.f) : Mathf::Repeat(_time, 1.f);
    // A value that could not be applied stops the clock too: the obstacle waits where it is.
    if (!ApplyValue(value)) return;
    _time += Time::fixedDeltaTime() * _speed;
}

bool DynamicObstacle::ApplyValue(float value) {
    if (!_movingType) {
        Log::Error("тип передвижения не задан");
        return false;
    }
    if (!Handler) {
        // Nothing to move; said once, as the path cannot be travelled without a body.
        if (!_reportedNoHandler) Log::Error("DynamicObstacle on '" + gameObject().name + "' has no Handler body to move");
        _reportedNoHandler = true;
        return false;
    }
    value = Mathf::Clamp01(value);
    Validate();
    _movingType->Update(value);
    _value = value;
    return true;
}

void DynamicObstacle::Validate() {
    if (!Handler->isKinematic()) {
        Log::Warning("Динамическим препядствиям запрещено иметь физику");
        Handler->SetIsKinematic(true);
    }
    if (_movingType->Handler() != Handler.Get()) {
        _movingType->SetHandler(Handler.Get());
        _movingType->Start(transform());
    }
}

}  // namespace game
