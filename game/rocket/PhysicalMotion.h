#pragma once
// Moves the rocket's rigid body by the climb: a kinematic move, applied in the physics step,
// along the body's own up direction.
#include "engine/physics/components/Rigidbody.h"
#include "game/rocket/Rocket.h"

namespace game {

class PhysicalMotion : public MotionTypeBase {
public:
    Ref<Rigidbody> _body;

    void StartMotion() override {
        if (_body) _body->SetIsKinematic(false);
    }
    void ApplyMotion(float motion) override {
        if (!_body) return;
        _body->MovePosition(_body->position() + (_body->rotation() * Vec::Up()) * motion);
    }
};

}  // namespace game
