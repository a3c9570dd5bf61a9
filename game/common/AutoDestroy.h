#pragma once
// Removes its own object a moment after its first frame (puffs, floating texts).
#include "game/common/Common.h"

namespace game {

class AutoDestroy : public Behaviour {
public:
    float _delay = 0.4f;

    void OnFirstFrame() override { StartRoutine(DestroyLater()); }

private:
    Routine DestroyLater() {
        co_await Seconds{_delay};
        Destroy(gameObject());
    }
};

}  // namespace game
