/*
 * Turns a key press into one step through the states of whichever camera manager is current that
 * frame; with both keys down, only the next-state step runs.
 */
#include "game/camera/CameraManagerDebug.h"

#include "game/camera/CameraManager.h"
#include "game/camera/CameraStateSwitcher.h"

namespace game {

void CameraManagerDebug::OnFrame() {
    CameraStateSwitcher* states = CameraManager::Instance ? CameraManager::Instance->States() : nullptr;
    if (!states) return;
    if (Input::GetKeyDown(_nextStateKey))
        states->SetNextState();
    else if (Input::GetKeyDown(_previousStateKey))
        states->SetPreviousState();
}

}  // namespace game
