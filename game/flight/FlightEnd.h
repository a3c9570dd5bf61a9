#pragma once
// How the rocket closes a level: flying away (cargo held on a win, belts off on a loss), a
// fall that leaves everything to the physics, and a tilt used while tuning.
#include "game/rocket/Rocket.h"

namespace game {

class RocketFlyAway : public RocketFinishBase {
public:
    float _distance = 10.f;  // how far the rocket rises, in world units
    // The rise's speed as a multiple of the rocket's move speed (the rocket template's builder
    // sets it): where the scene shows the climb faster than the rocket's own speed (the world
    // dropping away past a rocket that stays put), the fly-away keeps the pace the player saw.
    float _speedFactor = 1.f;

    void OnLevelWin() override;
    void OnLevelFailure() override;

private:
    // The rise lasts distance / (the rocket's move speed x the factor); nobody stops it, the rocket goes
    // with the level when the next one is built.
    void FlyAway();
};

// The rocket stays as the physics leave it. Nothing in it is meant to be won with: a win only
// warns, so a rocket wrongly given this finish still ends its level.
class RocketFall : public RocketFinishBase {
public:
    void OnLevelWin() override;
    void OnLevelFailure() override {}
};

// Tilts the rocket to fixed angles, whatever the outcome.
class TestRocketFinish : public RocketFinishBase {
public:
    Vector3 flyDawnAngle{10.f, -5.f, -20.f};  // world angles in degrees
    float duration = 1.f;

    void OnLevelWin() override { Tilt(); }
    void OnLevelFailure() override { Tilt(); }

private:
    void Tilt();
};

}  // namespace game
