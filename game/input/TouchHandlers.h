#pragma once
// The world's touch handlers: the primary pointer turned into three observable values — whether
// it is down, where it went down, and which world object it went down on (found by a ray from
// the main camera against the handler's layers). One scene object polls them every frame while
// a level is being played.
#include <vector>

#include "engine/ui/PointerEvent.h"
#include "game/common/Common.h"

namespace engine {
class Camera;
}

namespace game {

enum class CurrentTouchType { DragElement = 0, ChainElement = 1 };

class TouchHandler {
public:
    uint32_t touchMask = 0;  // nothing is hit until the layers are set
    CurrentTouchType touchType = CurrentTouchType::DragElement;
    Observable<bool> isDown{false};
    // At the last touch-down that hit something: pixels, z = 0.
    Observable<Vector3> mousePosition{Vector3(0.f)};
    Observable<Ref<GameObject>> touchObject;

    static constexpr float kRayLength = 999.f;

    // Once a frame: a touch-down seen this frame, then a release seen this frame.
    void UpdateHandler();

private:
    void OnPointerDown();
    void OnPointerUp() { isDown = false; }
    static Camera* RayCamera();
};

class TouchHandlersUpdater : public Behaviour {
public:
    static TouchHandlersUpdater* Instance;
    // Set up by the game scene's builder before anything subscribes: a handler copied (the list growing)
    // starts without subscribers.
    std::vector<TouchHandler> handlers = std::vector<TouchHandler>(1);

    // The first handler of a kind, or null.
    TouchHandler* Find(CurrentTouchType type);

    void OnCreate() override { Instance = this; }
    // Cleared with its scene, so the next scene's shipments never reach a handler that is gone.
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    void OnFrame() override;
};

// An interface element that notes whether it is being pressed.
class TouchPanel : public Behaviour, public PointerDownHandler, public PointerUpHandler {
public:
    bool isDown = false;
    void OnPointerDown(const PointerEvent&) override { isDown = true; }
    void OnPointerUp(const PointerEvent&) override {
        if (isDown) isDown = false;
    }
};

}  // namespace game
