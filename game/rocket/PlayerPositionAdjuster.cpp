#include "game/rocket/PlayerPositionAdjuster.h"

#include "game/cargo/Shipment.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/GameState.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"

namespace game {

void PlayerPositionAdjuster::OnPhysicsStep() {
    // Only while the cargo is being placed. After a defeat the cargo left behind on the ground
    // must not be pulled up after the departing rocket; and in flight the belts alone hold it,
    // so cargo that a penalty frees can fall off into the game-over volume.
    if (GameLogic* logic = GameLogic::Instance) {
        if (!LevelState::IsStarted()) return;
        if (logic->_states && !dynamic_cast<PreparationState*>(logic->States().CurrentState())) return;
    }
    std::vector<Transform*> shipments;
    if (_shipments) shipments = _shipments();
    else if (ShipmentHandler::Instance) shipments = ShipmentHandler::Instance->ShipmentTransforms();
    RocketBase* rocket = LevelLogic::Instance ? LevelLogic::Instance->Rocket() : nullptr;
    if (shipments.empty() || !rocket || !rocket->Points() || !rocket->Points()->Main()) return;
    Vector3 c = rocket->Points()->Main()->position() + _offset;
    Vector2 half = _moveRect * 0.5f;
    for (Transform* s : shipments) {
        if (!s) continue;
        Vector3 p = s->position();
        p.x = Mathf::Clamp(p.x, c.x - half.x, c.x + half.x);
        p.y = Mathf::Clamp(p.y, c.y - half.y, c.y + half.y);
        p.z = c.z;
        if (p != s->position()) s->SetPosition(p);  // an unchanged write would still wake the body
    }
}

}  // namespace game
