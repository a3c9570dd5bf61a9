/*
 * Each tick passes the manager's target, shifted by the switcher's blended offset, to the mover,
 * then the look target to the rotator.
 */
#include "game/camera/CameraState.h"

#include "game/camera/CameraManager.h"
#include "game/camera/CameraMover.h"
#include "game/camera/CameraRotator.h"
#include "game/camera/CameraStateSwitcher.h"

namespace game {

void FollowCameraState::OnUpdate(float delta) {
    CameraManager* manager = CameraManager::Instance;
    CameraStateSwitcher* switcher = Controller();
    if (!manager || !switcher) return;
    // The tick's length is the tween's duration, so it ends about when the next begins.
    if (CameraMover* mover = manager->Mover())
        mover->MoveTowards(manager->GetTargetPosition() + switcher->SmoothedPositionOffset(), switcher->SmoothSpeed(), delta);
    if (lookAt && lookAtTarget)
        if (CameraRotator* rotator = manager->Rotator()) rotator->TurnTowards(lookAtTarget->position());
}

}  // namespace game
