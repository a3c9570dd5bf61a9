#pragma once
// What a hit in one of the fuel minigame's zones does. Every command first tops up the rocket's
// tank and the minigame's progress (which may win the level); the kinds differ only in the
// penalty that follows. Commands are plain values held by the main configuration, chosen per
// zone with a "$type", and keep no state of their own.
#include "game/common/Common.h"

namespace game {

class MinigameCommandBase {
public:
    virtual ~MinigameCommandBase() = default;

    float _fuel = 0.f;      // fuel added by one execution
    float _progress = 0.f;  // progress added by one execution

    virtual void Execute() = 0;

    template <class V>
    void Fields(V& v) {
        v("_fuel", _fuel);
        v("_progress", _progress);
    }

protected:
    // Both amounts are kept at 0 or above: a stray minus sign in the data neither drains the
    // tank nor takes progress back.
    void AddFuel() const;
    void UpdateProgress() const;
};

// Fuel and progress, no penalty: the zones a player aims for.
class ClearCommand : public MinigameCommandBase {
public:
    void Execute() override {
        AddFuel();
        UpdateProgress();
    }
};

// A random fastened belt comes off (and the cargo is shaken); with none left, the level is lost.
class RemoveBeltCommand : public MinigameCommandBase {
public:
    void Execute() override;
};

// The rocket wobbles by the angle, either way at random, then turns back.
class RotateRocketCommand : public MinigameCommandBase {
public:
    float _angle = 10.f;
    float _duration = 0.5f;
    void Execute() override;
    template <class V>
    void Fields(V& v) {
        MinigameCommandBase::Fields(v);
        v("_angle", _angle);
        v("_duration", _duration);
    }

protected:
    void Wobble() const;
};

// The camera, belts and cargo get a jolt of the given strength.
class ShakeCommand : public MinigameCommandBase {
public:
    float _multiplier = 1.f;
    void Execute() override;
    template <class V>
    void Fields(V& v) {
        MinigameCommandBase::Fields(v);
        v("_multiplier", _multiplier);
    }
};

// The wobble, then the jolt.
class RotateAndShakeCommand : public RotateRocketCommand {
public:
    float _shakeForceMultiplier = 1.f;
    void Execute() override;
    template <class V>
    void Fields(V& v) {
        RotateRocketCommand::Fields(v);
        v("_shakeForceMultiplier", _shakeForceMultiplier);
    }
};

// Registers the command kinds with the config loader.
void RegisterMinigameAssetTypes();

}  // namespace game
