#pragma once
// The rocket: the hub that gives the game its parts (placement points, movement, rotation,
// fuel, view) and runs the flight-phase steps the flight state asks for.
#include <memory>
#include <vector>

#include "game/common/Common.h"
#include "game/belts/Belts.h"
#include "game/rocket/Fuel.h"

namespace game {


// How the climb is applied to the world.
class MotionTypeBase {
public:
    virtual ~MotionTypeBase() = default;
    virtual void StartMotion() {}
    virtual void ApplyMotion(float motion) = 0;
};

// Moves nothing: the rocket stays, the ground and sky make the impression of flight.
class FakeMotion : public MotionTypeBase {
public:
    void ApplyMotion(float) override {}
};

class RocketMovement : public Behaviour {
public:
    std::shared_ptr<MotionTypeBase> _motion;

    bool IsFly() const { return _isFly; }
    float CoveredDistance() const { return _coveredDistance; }
    float Acceleration() const { return _acceleration; }

    virtual void StartMoveUp();
    virtual void Stop();
    void OnFirstFrame() override { ResetTransform(); }
    void OnPhysicsStep() override;

private:
    void ResetTransform();
    Routine SpeedStart();
    Routine SpeedMoveDown();
    bool _isFly = false;
    float _coveredDistance = 0.f;
    float _acceleration = 0.f;
};

class PlacementPointProvider : public Behaviour {
public:
    Ref<Transform> _mainPoint;
    std::vector<Ref<Transform>> _additionalPoints;

    Transform* Main() const { return _mainPoint.Get(); }
    // A free additional point (one with no child), chosen at random; none when all are taken.
    Transform* Random() const;
};

class RocketRotation : public Behaviour {
public:
    void OnFirstFrame() override;
    void RotateByAngle(float angle, float duration);
    void ResetRotation(float duration);

private:
    Vector3 _initialEulerAngles{0.f};
    Tween _rotateTween;
};

class RocketView : public Behaviour {
public:
    Ref<FuelEffects> _fireEffects;
    void OnMoveStarted() {
        if (!_fireEffects) return;
        _fireEffects->EmitFire(1.f);
        _fireEffects->Enable();
    }
    void OnMoveEnded() {
        if (_fireEffects) _fireEffects->Disable();
    }
};

// What the rocket does when the level is won or lost.
class RocketFinishBase : public Behaviour {
public:
    virtual void OnLevelWin() = 0;
    virtual void OnLevelFailure() = 0;
};

class RocketBase : public Behaviour {
public:
    bool isStartFly = false;
    Ref<PlacementPointProvider> _points;
    Ref<RocketMovement> _movement;
    Ref<RocketRotation> _rotation;
    Ref<FuelStorage> _fuel;
    Ref<RocketView> _view;
    Ref<BeltsHandler> _belts;

    PlacementPointProvider* Points() const { return _points.Get(); }
    RocketMovement* Movement() const { return _movement.Get(); }
    RocketRotation* Rotation() const { return _rotation.Get(); }
    FuelStorage* Fuel() const { return _fuel.Get(); }
    RocketView* View() const { return _view.Get(); }
    BeltsHandler* Belts() const { return _belts.Get(); }

    virtual void StartFly() = 0;
    virtual void StopFly() = 0;
    virtual void EnableLogic() {}
    virtual void OnFlyStarted() {}
    virtual void OnFlyStarting() {}
};

class Rocket : public RocketBase {
public:
    Ref<RocketFinishBase> _finish;
    RocketFinishBase* Finish() const { return _finish.Get(); }
    EventList<> _onFlyStarting, _onFlyStarted;

    void StartFly() override;
    void StopFly() override;
    void EnableLogic() override {
        if (Fuel()) Fuel()->StartDecreasing();
    }
    void OnFlyStarting() override { _onFlyStarting.Invoke(); }
    void OnFlyStarted() override { _onFlyStarted.Invoke(); }

    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    SubscriptionBag _subs;
};

}  // namespace game
