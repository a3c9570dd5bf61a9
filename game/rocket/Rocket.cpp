/*
 * Drives the climb, picks free placement points, wobbles the rocket and ties it to the level's
 * events. StartFly and StopFly start routines that move one factor, _acceleration, towards 1 or -1
 * frame by frame; the physics step multiplies it by the configured speed to get the motion.
 * Burning fuel is separate: StartFly does not begin it, EnableLogic does, and the Ended event
 * stops it.
 */
#include "game/rocket/Rocket.h"

#include "game/common/CollectionExtensions.h"
#include "game/game_flow/Configs.h"
#include "game/common/LevelState.h"
#include "game/game_flow/LevelLogic.h"

namespace game {

// ---- movement ----

void RocketMovement::ResetTransform() {
    transform().SetPositionAndRotation(Vector3{0.f}, Quat::Identity());
    _coveredDistance = 0.f;
}

void RocketMovement::StartMoveUp() {
    StartRoutine(SpeedStart());
    _isFly = true;
}

void RocketMovement::Stop() {
    StartRoutine(SpeedMoveDown());
    _isFly = true;  // the advance goes on while the factor falls through zero
}

Routine RocketMovement::SpeedStart() {
    while (_acceleration < 1.f) {
        _acceleration += Time::deltaTime() * ConfigHandler::Main()->rocket.move.increasingRate;
        co_await NextFrame{};
    }
}

Routine RocketMovement::SpeedMoveDown() {
    while (_acceleration > -1.f) {
        _acceleration -= Time::deltaTime() * ConfigHandler::Main()->rocket.move.decreasingRate;
        co_await NextFrame{};
    }
}

void RocketMovement::OnPhysicsStep() {
    if (!_isFly) return;
    float motion = ConfigHandler::Main()->rocket.move.speed * _acceleration * Time::fixedDeltaTime();
    if (_motion) _motion->ApplyMotion(motion);
    // Counted even when _motion is missing or moves nothing, so the distance measures the climb
    // and not the rocket's place in the world. While the factor is negative the distance shrinks
    // again.
    _coveredDistance += motion;
}

// ---- placement points ----

Transform* PlacementPointProvider::Random() const {
    // A point counts as taken once something is parented to it, so no separate list of used points
    // has to be kept in step.
    std::vector<Transform*> free;
    for (auto& p : _additionalPoints)
        if (p && p->childCount() == 0) free.push_back(p.Get());
    return CollectionExtensions::RandomElement(free);
}

// ---- wobble ----

void RocketRotation::OnFirstFrame() {
    RocketBase* rocket = LevelLogic::Instance ? LevelLogic::Instance->Rocket() : nullptr;
    _initialEulerAngles = rocket ? rocket->transform().eulerAngles() : transform().eulerAngles();
}

void RocketRotation::RotateByAngle(float angle, float duration) {
    float sign = Random::Range(0, 2) == 0 ? -1.f : 1.f;
    // A new hit ends the wobble still running before it starts its own.
    _rotateTween.Kill();
    // The turn back starts when the punch is over and takes as long again, so a duration of 0.5
    // keeps the rocket moving for about a second.
    _rotateTween = Tween::PunchRotation(transform(), {0.f, sign * angle, 0.f}, duration, 10, 1.f).OnComplete([this, duration] {
        ResetRotation(duration);
    });
}

void RocketRotation::ResetRotation(float duration) { Tween::Rotate(transform(), _initialEulerAngles, duration); }

// ---- rocket ----

void Rocket::StartFly() {
    if (Movement()) Movement()->StartMoveUp();
    if (View()) View()->OnMoveStarted();
}

void Rocket::StopFly() {
    if (Movement()) Movement()->Stop();
    if (View() && View()->_fireEffects) View()->_fireEffects->Disable();
}

void Rocket::OnFirstFrame() {
    if (Fuel()) Fuel()->Init();
    GameEventsHolder* events = LevelState::Events();
    if (!events) return;  // a rocket shown outside a level (a test, a menu) only fuels up
    _subs.Add(events->Victory.Subscribe([this] {
        if (_finish) _finish->OnLevelWin();
    }));
    _subs.Add(events->Defeat.Subscribe([this] {
        if (_finish) _finish->OnLevelFailure();
    }));
    _subs.Add(events->Ended.Subscribe([this] {
        if (Fuel()) Fuel()->StopDecreasing();
    }));
}

void Rocket::OnDestroy() {
    // The handlers capture this rocket as a plain pointer, so they must be dropped before it goes.
    _subs.Clear();
    _onFlyStarting.RemoveAllListeners();
    _onFlyStarted.RemoveAllListeners();
}

}  // namespace game
