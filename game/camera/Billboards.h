#pragma once
// Keep flat things readable from the camera.
#include "engine/scene/Camera.h"
#include "engine/scene/RenderComponent.h"
#include "engine/ui/Canvas.h"
#include "game/common/Common.h"

namespace game {

class BillboardBase : public Behaviour {
public:
    void Init(Transform* target) { _target = target; }

protected:
    Transform* Target() const { return _target.Get(); }
    virtual void LookAtTarget() = 0;

private:
    Ref<Transform> _target;
};

// Turns its object the way the camera looks.
class CameraBillboard : public BillboardBase {
public:
    Vector3 rotationOffset{0.f};

    void OnCreate() override {
        if (Camera* c = Camera::main()) Init(&c->transform());
    }
    void OnLateFrame() override { LookAtTarget(); }

protected:
    void LookAtTarget() override {
        if (Transform* t = Target()) transform().SetRotation(t->rotation() * Quat::Euler(rotationOffset));
    }
};

// A world-space panel floating above the object it was placed on, turning with the camera.
class UIBillboard : public BillboardBase, public VisibilityListener {
public:
    Ref<Canvas> _canvas;
    float _yOffset = 1.5f;

    void OnCreate() override;
    void OnLateFrame() override;
    void OnBecameVisible() override { SetEnabled(true); }
    void OnBecameInvisible() override { SetEnabled(false); }

protected:
    void LookAtTarget() override {}

private:
    Routine WatchCarrier();
    Ref<Camera> _camera;
};

// Holds its object at a fixed world orientation, in quarter turns per axis.
class DirectionBillboard : public Behaviour {
public:
    Vector3 _direction{0.f};
    void OnLateFrame() override { transform().SetEulerAngles(_direction * 90.f); }
};

}  // namespace game
