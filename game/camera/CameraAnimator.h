#pragma once
// Plays a scripted camera animation: the camera states stand still while it runs, and the
// animation's end event hands the camera back to them.
#include <string>

#include "engine/ui/Animator.h"
#include "game/common/Common.h"

namespace game {

class CameraAnimator : public Behaviour {
public:
    Ref<engine::Animator> _animator;  // the game scene's builder sets it
    bool _disableOnCompletion = true;

    void Play(const std::string& name, Callback endAction, bool needDisable);
    // Called by the animation's end event.
    void EndAnimation();

private:
    Callback _endAction;
};

}  // namespace game
