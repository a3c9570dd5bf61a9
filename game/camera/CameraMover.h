#pragma once
// Moves the camera object smoothly: each call covers the fraction `speed` of the way to the
// goal over `time` seconds, so calling it every tick gives an exponential follow.
#include "game/common/Common.h"

namespace game {

class CameraMover : public Behaviour {
public:
    // Per-axis factor on every goal; 0 pins that axis towards 0 (the game scene's builder sets it).
    Vector3 _availableDirections{1.f, 1.f, 1.f};
    Ease _ease = Ease::Linear;

    // A goal that leaves the camera where it is changes nothing: the running move goes on and
    // `onComplete` is not called.
    void MoveTowards(const Vector3& target, float speed, float time, Callback onComplete = nullptr);

    void OnDestroy() override { _moveTween.Kill(); }

private:
    Tween _moveTween;
};

}  // namespace game
