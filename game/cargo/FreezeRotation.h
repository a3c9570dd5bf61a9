#pragma once
// Keeps its object's local rotation where it was before the first frame, whatever turns it
// in between (a parent's swing, a tween, a collision).
#include "game/common/Common.h"

namespace game {

class FreezeRotation : public Behaviour {
public:
    Vector3 _rotation{0.f};  // local Euler angles, taken before the first frame

    void OnFirstFrame() override { _rotation = transform().localEulerAngles(); }
    void OnFrame() override { transform().SetLocalEulerAngles(_rotation); }
};

}  // namespace game
