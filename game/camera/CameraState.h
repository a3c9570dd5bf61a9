#pragma once
// A way of holding the camera: its field of view, how fast it closes on its goal and where it
// sits from the target. The switcher owns the list and blends from one state into the next.
#include "engine/assets/Asset.h"
#include "game/common/Common.h"

namespace game {

class CameraStateSwitcher;

class CameraState : public Asset {
public:
    float smoothSpeed = 0.125f;  // fraction of the remaining way covered per tick, 0 … 1
    float transitionTime = 1.f;  // seconds to blend into this state, 0 … 5; 0 switches at once
    float fov = 70.f;            // degrees
    Vector3 positionOffset{0.f};
    Vector3 rotationOffset{0.f};            // kept with the state's data; the camera does not read it
    Vector3 aligningRotationToPlayer{0.f};  // kept with the state's data; the camera does not read it

    void Init(CameraStateSwitcher* controller) { _controller = controller; }
    virtual void OnActivate() {}
    virtual void OnUpdate(float delta) { (void)delta; }

    template <class V>
    void Fields(V& v) {
        v("smoothSpeed", smoothSpeed);
        v("transitionTime", transitionTime);
        v("fov", fov);
        v("positionOffset", positionOffset);
        v("rotationOffset", rotationOffset);
        v("aligningRotationToPlayer", aligningRotationToPlayer);
    }

protected:
    CameraStateSwitcher* Controller() const { return _controller; }

private:
    CameraStateSwitcher* _controller = nullptr;
};

// Follows the camera manager's target with the switcher's blended speed and offset, and may
// turn the camera to face a look target.
class FollowCameraState : public CameraState {
public:
    bool lookAt = false;
    Ref<Transform> lookAtTarget;

    void SetLookTarget(Transform* target) {
        lookAtTarget = target;
        lookAt = true;
    }
    void RemoveLookTarget() {
        lookAtTarget = nullptr;
        lookAt = false;
    }
    void OnUpdate(float delta) override;

    template <class V>
    void Fields(V& v) {
        CameraState::Fields(v);
        v("lookAt", lookAt);
    }
};

}  // namespace game
