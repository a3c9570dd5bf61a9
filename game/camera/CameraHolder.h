#pragma once
// Holds the game's main camera for whoever casts rays through the screen (the touch handlers,
// the dragging) or tweens its field of view (the camera states).
#include "engine/scene/Camera.h"
#include "game/common/Common.h"

namespace game {

class CameraHolder : public Behaviour {
public:
    static CameraHolder* Instance;
    Ref<Camera> _mainCamera;  // set by the game scene's builder

    Camera* MainCamera() const { return _mainCamera.Get(); }

    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

}  // namespace game
