#pragma once
// The camera rig's root: holds the camera's target and ticks the current camera state, after
// every frame or every physics step as the mode says (never both), unless the game is paused.
#include "engine/physics/components/Rigidbody.h"
#include "game/common/Common.h"

namespace game {

class CameraHolder;
class CameraStateSwitcher;
class CameraMover;
class CameraRotator;
class CameraAnimator;

class CameraManager : public Behaviour {
public:
    enum class CameraMode { Transform = 0, PhysicsBody = 1 };

    static CameraManager* Instance;
    // The game scene's builder sets these (Reset fills the first five from the rig).
    Ref<CameraHolder> _holder;
    Ref<CameraStateSwitcher> _states;
    Ref<CameraMover> _mover;
    Ref<CameraRotator> _rotator;
    Ref<CameraAnimator> _animator;
    CameraMode _mode = CameraMode::Transform;

    CameraHolder* Holder() const;
    CameraStateSwitcher* States() const;
    CameraMover* Mover() const;
    CameraRotator* Rotator() const;
    CameraAnimator* Animator() const;
    CameraMode Mode() const { return _mode; }

    // Takes the first holder, switcher, mover, rotator and animator on the rig's object or
    // below it, for a builder that puts the rig together.
    void Reset();

    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    void OnLateFrame() override;
    void OnPhysicsStep() override;

    // Entry points for the scene's event lists: a body is followed as a body only in the
    // physics mode, otherwise through its transform.
    void SetTarget(engine::Transform* target);
    void SetTarget(Rigidbody* target);
    void ResetTarget();
    // Without a target: the world origin, where the level's rocket stands.
    Vector3 GetTargetPosition() const;

private:
    void Tick(CameraMode skipped, float delta);
    Ref<engine::Transform> _targetTransform;
    Ref<Rigidbody> _targetBody;
};

}  // namespace game
