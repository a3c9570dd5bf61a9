#pragma once
// Belts strap the cargo to the rocket: a chain of small points between two buckles, previewed
// as a dotted line, tightened over the cargo at the flight, each point then holding the bone
// in front of it. The handler on the rocket pairs, lays, fastens and removes them.
// (This header is the contract other subsystems use; the belt code fills in the rest.)
#include <memory>
#include <vector>

#include "game/game_flow/ExtendedMono.h"

namespace game {

class Belt;

class BeltsHandler : public Behaviour {
public:
    std::vector<Ref<Belt>> _belts;
    const std::vector<Ref<Belt>>& Belts() const { return _belts; }

    void Setup();
    void DisableCollisionForConnectors();
    void EnableCollisionForConnectors();
    void Fasten(float duration);
    // One random filled and holding belt off, then a shake; with none holding, the level fails.
    // Does nothing once the level is no longer started.
    void TryRemoveRandom();
    void RemoveAll();
};

class Belt : public ExtendedMono {
public:
    bool IsHolding = false;
    bool IsFilled() const;
    void Disconnect();
    void StartConnect();
    void Unset();
};

}  // namespace game
