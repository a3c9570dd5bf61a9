#include "game/rocket/PlayerPositionAdjuster.h"

#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"

namespace game {

void PlayerPositionAdjuster::OnPhysicsStep() {
    if (!_shipments) return;
    std::vector<Transform*> shipments = _shipments();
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
        s->SetPosition(p);
    }
}

}  // namespace game
