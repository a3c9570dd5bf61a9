#pragma once
// Physical feedback: the camera's shake and the single entry for a jolt, which shakes the
// camera, makes the cargo and belts react and vibrates the device.
// (This header is the contract other subsystems use; the shake code fills in the rest.)
#include "game/game_flow/ExtendedMono.h"

namespace game {

class MainShaker : public ExtendedMono {
public:
    static MainShaker* Instance;
    // Does nothing once the level is no longer started.
    void Shake(float multiplier);
    void ShakeCamera(float duration);
    void EndShake();
    void StartEndlessShake();
};

}  // namespace game
