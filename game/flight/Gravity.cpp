/*
 * Writes the physics world's gravity, on request and, while updating is enabled, on physics steps
 * during play. A step passes the rocket's covered height to UpdateGravity. GravitySetter writes
 * the same global value, so the last write stands.
 */
#include "game/flight/Gravity.h"

#include <algorithm>

#include "engine/physics/components/Physics.h"
#include "game/game_flow/Configs.h"
#include "game/common/LevelState.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"

namespace game {

GravityChanger* GravityChanger::Instance = nullptr;

const GravityParameters& GravityChanger::Parameters() { return ConfigHandler::Main()->gravity; }

void GravityChanger::ClearGravity() { Physics::SetGravity(Vector3{0.f}); }

void GravityChanger::ApplyGravity() { Physics::SetGravity(Parameters().value); }

void GravityChanger::OnPhysicsStep() {
    if (!_isUpdatingEnabled || !Parameters().increasing.enabled) return;
    GameEventsHolder* events = LevelState::Events();
    // Outside play, paused included, gravity keeps its last value.
    if (!events || !events->IsPlaying()) return;
    RocketBase* rocket = LevelLogic::Instance ? LevelLogic::Instance->Rocket() : nullptr;
    RocketMovement* movement = rocket ? rocket->Movement() : nullptr;
    if (!movement) return;
    UpdateGravity(movement->CoveredDistance());
}

void GravityChanger::UpdateGravity(float height) {
    const GravityParameters& p = Parameters();
    Vector3 g = Physics::gravity();
    // The pull fades towards zero with height but never turns upwards.
    g.y = std::min(p.value.y + p.increasing.verticalRate * height, 0.f);
    Physics::SetGravity(g);
}

void GravitySetter::OnCreate() { _initialValue = Physics::gravity(); }

void GravitySetter::Set(const Vector3& gravity) { Physics::SetGravity(gravity); }

void GravitySetter::SetAndChache(const Vector3& gravity) {
    Set(gravity);
    // From here on ResetBack returns to this value, not the one found at creation.
    _initialValue = gravity;
}

void GravitySetter::ResetBack() { Physics::SetGravity(_initialValue); }

}  // namespace game
