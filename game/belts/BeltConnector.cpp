/*
 * Switches a buckle's colliders together, acting only on those in _colliders and passing over
 * destroyed ones.
 */
#include "game/belts/BeltConnector.h"

namespace game {

void BeltConnectorPhysics::Enable() {
    for (auto& c : _colliders)
        if (Collider* collider = c.Get()) collider->SetEnabled(true);
}

void BeltConnectorPhysics::Disable() {
    for (auto& c : _colliders)
        if (Collider* collider = c.Get()) collider->SetEnabled(false);
}

void BeltConnectorPhysics::Reset() {
    // Emptied first, so a repeated call lists no collider twice.
    _colliders.clear();
    for (Collider* c : gameObject().GetAllInChildren<Collider>(true)) _colliders.emplace_back(c);
}

}  // namespace game
