#pragma once
// The base of behaviours that run a callback later or once a condition holds. Both waits are
// routines of this object, so they end without calling back when it is deactivated, destroyed
// or stops its routines.
#include "game/common/Common.h"

namespace game {

class ExtendedMono : public Behaviour {
public:
    void InvokeAtTime(float time, Callback endAction);
    // `cond` is evaluated at once, inside this call, then once a frame until it holds.
    void InvokeAtCondition(Predicate cond, Callback endAction);
};

}  // namespace game
