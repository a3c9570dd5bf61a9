/*
 * Scene behaviours that run themselves once their object is live, apart from the punch and the
 * material swap, which wait for a call. The tweened ones kill their tweens on being disabled or
 * destroyed, because a completion callback that starts the next leg holds a bare pointer to its
 * behaviour.
 */
#pragma once
// Small decorations of scene objects: pulsing, punching, spinning, bobbing, moving to a point,
// material swaps, and debug drawing aids (which hold their settings and draw nothing).
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/RenderComponent.h"
#include "game/common/Common.h"
#include "game/common/ExtendedMono.h"

namespace game {

class AnimationScaler : public Behaviour {
public:
    float animationScaleTo = 1.2f;
    float animationReturnTo = 1.f;
    // Seconds for a whole pulse: the first frame halves it, so 1 gives 0.5 s up and 0.5 s back.
    float animationDuration = 1.f;

    void OnFirstFrame() override;
    void OnDestroy() override { Tween::KillTweensOf(transform()); }

private:
    void ScaleTo(bool up);
    float animationScalingTime = 0.f;
};

class PunchScaler : public Behaviour {
public:
    Ref<Component> _target;
    Vector2 _strength{0.5f, 0.5f};
    float _animationDuration = 0.2f;

    void OnFirstFrame() override;
    void Scale();
    void OnDestroy() override { _scaleTween.Kill(); }

private:
    Transform& TargetTransform() { return _target ? _target->transform() : transform(); }
    // Taken from the target on the first frame and put back before each punch, so a punch cut
    // short leaves no lasting change of size.
    Vector3 _initialScale{1.f};
    Tween _scaleTween;
};

class Rotatable : public Behaviour {
public:
    // Loops a second, each adding `_direction`: 0.2 makes one loop last 1 / 0.2 = 5 s.
    float _speed = 0.2f;
    Vector3 _direction{0.f, 360.f, 0.f};

    void OnEnable() override;
    void OnDisable() override { Tween::KillTweensOf(transform()); }
};

class UpDownMovement : public ExtendedMono {
public:
    enum class Direction { Up = 0, Down = 1 };
    float _offset = 1.f;
    float _speed = 1.f;
    bool _randomDelay = true;
    float _maxDelay = 3.f;
    Direction _startDirection = Direction::Up;
    Ease _ease = Ease::Linear;

    void OnEnable() override;
    void OnDisable() override { Tween::KillTweensOf(transform()); }

private:
    void Move(Direction d);
    // The middle of the bob, read anew at every enabling. From 2 with an offset of 1 and a speed
    // of 1, the first leg to 3 takes 1 s and each later one, between 3 and 1, takes 2 s.
    float _initialPositionY = 0.f;
};

class MoveToPoint : public Behaviour {
public:
    Vector3 initPosition{0.f};
    Vector3 movePoint{0.f};
    float speed = 5.f;
    // The first frame clears this if `movePoint` is not zero; a move to the exact origin has to
    // come through StartMoveToPoint.
    bool isFinished = true;
    bool isNeedUseLocalCoords = true;

    void OnFirstFrame() override;
    void OnFrame() override;
    void StartMoveToPoint(const Vector3& point, float moveSpeed, bool useLocalCoords);
    // The start was stored as a local position, hence the local move.
    void ReturnBack(float moveSpeed) { StartMoveToPoint(initPosition, moveSpeed, true); }
};

class MaterialSetter : public Behaviour {
public:
    std::shared_ptr<Material> _material;
    std::vector<Ref<RenderComponent>> _renderers;
    void SetMaterial() {
        for (auto& r : _renderers)
            if (r) r->SetSharedMaterial(_material);
    }
};

// Debug drawing aids: fields only, nothing draws them.
class GizmosCube : public Behaviour {
public:
    Color gizmosColor = Color::White();
    Vector3 gizmosSize{1.f};
};
class GizmosForward : public Behaviour {
public:
    Color gizmosColor = Color(1, 0, 1, 1);
};
class GizmosSphere : public Behaviour {
public:
    float radius = 0.1f;
    Color gizmosColor = Color::Red();
};
class DebugLine : public Behaviour {};

}  // namespace game
