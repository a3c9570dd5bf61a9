#include "game/input/TouchHandlers.h"

#include "engine/physics/components/Physics.h"
#include "engine/physics/components/Collider.h"
#include "engine/scene/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/camera/CameraHolder.h"
#include "game/common/LevelState.h"

namespace game {

TouchHandlersUpdater* TouchHandlersUpdater::Instance = nullptr;

Camera* TouchHandler::RayCamera() { return CameraHolder::Instance ? CameraHolder::Instance->MainCamera() : nullptr; }

void TouchHandler::UpdateHandler() {
    if (Input::GetMouseButtonDown(0)) OnPointerDown();
    if (Input::GetMouseButtonUp(0)) OnPointerUp();
}

void TouchHandler::OnPointerDown() {
    // A press on the interface (a button, a popup) belongs to it, never to the world below.
    if (EventSystem::IsPointerOverUI()) return;
    Camera* camera = RayCamera();
    if (!camera) return;
    Vector2 screen = Input::mousePosition();
    Ray ray = camera->ScreenPointToRay(screen);
    // Triggers count: drag handles are triggers, so they can be touched without pushing anything.
    auto hit = Physics::Raycast(ray.origin, ray.direction, kRayLength, touchMask, true);
    if (!hit || !hit->collider) return;
    // Subscribers see the object before they hear that the pointer is down.
    touchObject = Ref<GameObject>(&hit->collider->gameObject());
    mousePosition = Vector3(screen.x, screen.y, 0.f);
    isDown = true;
}

TouchHandler* TouchHandlersUpdater::Find(CurrentTouchType type) {
    for (TouchHandler& h : handlers)
        if (h.touchType == type) return &h;
    return nullptr;
}

void TouchHandlersUpdater::OnFrame() {
    if (!LevelState::IsStarted()) return;
    for (TouchHandler& h : handlers) h.UpdateHandler();
}

}  // namespace game
