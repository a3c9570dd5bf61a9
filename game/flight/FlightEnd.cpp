/*
 * Carries out a rocket's finish after the verdict. The fly-away first deals with the cargo or the
 * belts, then raises the current rocket's root by a tween; the other finishes warn, do nothing or
 * tilt.
 */
#include "game/flight/FlightEnd.h"

#include "game/belts/Belts.h"
#include "game/cargo/Shipment.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/LevelLogic.h"

namespace game {

namespace {
RocketBase* CurrentRocket() { return LevelLogic::Instance ? LevelLogic::Instance->Rocket() : nullptr; }
}  // namespace

void RocketFlyAway::OnLevelWin() {
    // The cargo is held still for the ride out.
    if (ShipmentHandler::Instance) ShipmentHandler::Instance->DisableRagdoll();
    FlyAway();
}

void RocketFlyAway::OnLevelFailure() {
    // The cargo is let go before the rocket leaves it behind.
    RocketBase* rocket = CurrentRocket();
    if (BeltsHandler* belts = rocket ? rocket->Belts() : nullptr) belts->RemoveAll();
    FlyAway();
}

void RocketFlyAway::FlyAway() {
    RocketBase* rocket = CurrentRocket();
    if (!rocket) return;
    const float speed = ConfigHandler::Main()->rocket.move.speed * _speedFactor;
    // Speed is the divisor of the duration below, so zero or less gives no usable time.
    if (speed <= 0.f) {
        Log::Error("RocketFlyAway: the rocket's move speed times the factor is " + std::to_string(speed) +
                   "; it must be above 0 for the rocket to fly away");
        return;
    }
    Transform& root = rocket->transform();
    // Duration is distance over speed: with the default distance of 10 and a speed of 4, the rise
    // takes 2.5 seconds.
    Tween::MoveY(root, root.position().y + _distance, _distance / speed);
}

void RocketFall::OnLevelWin() { Log::Warning("RocketFall: this finish has no win behaviour; the rocket stays where it is"); }

void TestRocketFinish::Tilt() { Tween::Rotate(transform(), flyDawnAngle, duration); }

}  // namespace game
