#pragma once
// Keeps the cargo inside a rectangle around the rocket's main placement point, every physics
// step (a piece dragged too far is put back at the edge; every piece stays in the rocket's
// plane).
#include <functional>
#include <vector>

#include "game/common/Common.h"

namespace game {

class PlayerPositionAdjuster : public Behaviour {
public:
    Vector2 _moveRect{2.f, 3.f};
    Vector3 _offset{0.f};
    // The shipments to keep in place; by default those on board in the shipment handler.
    std::function<std::vector<Transform*>()> _shipments;

    void OnPhysicsStep() override;
};

}  // namespace game
