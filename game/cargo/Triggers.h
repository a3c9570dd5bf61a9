#pragma once
// Trigger volumes that publish what enters them, and the solid-contact tracker.
// (This header is the contract other subsystems use; the trigger code fills in the rest.)
#include "game/game_flow/ExtendedMono.h"

namespace game {

class CollisionTracker : public Behaviour {
public:
    Event<Collider*> CollisionEntered, CollisionExited;
};

}  // namespace game
