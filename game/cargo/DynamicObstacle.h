#pragma once
// A scene obstacle that travels a fixed path on its own: a value from 0 to 1 advancing with
// time (back and forth, or over and over) is turned into a pose by a pluggable moving type, and
// the obstacle's kinematic body is moved there through the physics step, so it pushes the cargo
// without being pushed.
#include <memory>

#include "engine/physics/components/Rigidbody.h"
#include "game/common/Common.h"

namespace game {

// How a value from 0 to 1 becomes a pose of the handler's body.
class DynamicMovingType {
public:
    DynamicMovingType() = default;
    DynamicMovingType(const DynamicMovingType&) = default;
    virtual ~DynamicMovingType() = default;

    Rigidbody* Handler() const { return _handler.Get(); }
    void SetHandler(Rigidbody* handler) { _handler = handler; }

    virtual void Start(Transform&) {}
    virtual void Update(float normalValue) = 0;
    // A copy of the same kind, for a copied obstacle: each obstacle keeps its own.
    virtual std::unique_ptr<DynamicMovingType> Clone() const = 0;

protected:
    Ref<Rigidbody> _handler;
};

// Along a straight line between two offsets from where the obstacle started.
class Moving : public DynamicMovingType {
public:
    Vector3 _min{0.f};
    Vector3 _max{0.f};
    Vector3 _startPos{0.f};

    void Start(Transform& transform) override { _startPos = transform.position(); }
    void Update(float normalValue) override;
    std::unique_ptr<DynamicMovingType> Clone() const override { return std::make_unique<Moving>(*this); }
};

// Turning about its own axes: `_axis` is turns per unit of value about each axis.
class Rotating : public DynamicMovingType {
public:
    Vector3 _axis{0.f};
    Quaternion _startRotation{1.f, 0.f, 0.f, 0.f};

    void Start(Transform&) override;
    void Update(float normalValue) override;
    std::unique_ptr<DynamicMovingType> Clone() const override { return std::make_unique<Rotating>(*this); }
};

class DynamicObstacle : public Behaviour {
public:
    enum class AutoModeLoopType { PingPong = 0, Repeat = 1 };

    DynamicObstacle() = default;
    DynamicObstacle(const DynamicObstacle& o);

    // Set by the builder that adds the obstacle.
    std::unique_ptr<DynamicMovingType> _movingType;
    float _speed = 0.f;  // path cycles per second
    bool _autoMove = true;
    AutoModeLoopType _autoLoopType = AutoModeLoopType::PingPong;
    Ref<Rigidbody> Handler;

    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    float Value() const { return _value; }
    // Clamped to 0..1 and applied through the moving type; without one, reports it and changes
    // nothing.
    void SetValue(float value) { ApplyValue(value); }
    DynamicMovingType* MovingType() const { return _movingType.get(); }
    void SetMovingType(std::unique_ptr<DynamicMovingType> movingType) { _movingType = std::move(movingType); }
    AutoModeLoopType AutoLoopType() const { return _autoLoopType; }
    void SetAutoLoopType(AutoModeLoopType type) { _autoLoopType = type; }

    void OnPhysicsStep() override;

private:
    bool ApplyValue(float value);
    void Validate();

    float _value = 0.f;
    float _time = 0.f;
    bool _reportedNoHandler = false;
};

}  // namespace game
