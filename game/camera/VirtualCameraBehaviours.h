#pragma once
// Ties the virtual cameras to the level: one follows the level's rocket from its building to
// the verdict (then stops where it is, so the fly-away or the fall is seen), one goes back to
// where it started whenever a level is being prepared, and an extension holds a camera at a
// fixed height.
#include "engine/camera/VirtualCamera.h"
#include "game/common/Common.h"

namespace game {

class VirtualCameraTargetSetter : public Behaviour {
public:
    void OnCreate() override { _camera = gameObject().Get<VirtualCamera>(); }
    void OnFirstFrame() override;
    void OnDestroy() override { _subs.Clear(); }

    void SetTarget(engine::Transform* target);

private:
    Ref<VirtualCamera> _camera;
    SubscriptionBag _subs;
};

class VirtualCameraPositionResetter : public Behaviour {
public:
    void OnCreate() override { _camera = gameObject().Get<VirtualCamera>(); }
    void OnFirstFrame() override;
    // Leaves the level for good: it does not come back when the object is switched on again.
    void OnDisable() override { _subs.Clear(); }
    void OnDestroy() override { _subs.Clear(); }

    // At the start position with no turn, this frame, without the body's damping.
    void ResetPosition();

private:
    Vector3 _startPos{0.f};
    Ref<VirtualCamera> _camera;
    SubscriptionBag _subs;
};

// The body stage's height replaced by a fixed one; the aim and the noise then start from it.
class LockCameraY : public CameraExtension {
public:
    float YPosition = 10.f;

    void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage stage, engine::CameraState& state,
                                   float deltaTime) override;
};

}  // namespace game
