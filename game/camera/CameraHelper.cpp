/*
 * Switches both camera objects on when a drag starts; when it ends, the belt one goes off only if
 * observers exist.
 */
#include "game/camera/CameraHelper.h"

#include "game/skins/SkinHandlers.h"

namespace game {

void CameraHelper::OnDragStarted() {
    if (_dragCamera) _dragCamera->SetActive(true);
    if (_beltCamera) _beltCamera->SetActive(true);
}

void CameraHelper::OnDragEnded() {
    if (_dragCamera) _dragCamera->SetActive(false);
    if (_beltCamera && !PlayerSkinHandler::Observers().empty()) _beltCamera->SetActive(false);
}

}  // namespace game
