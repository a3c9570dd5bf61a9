#pragma once
// The world's gravity over a level: none while the cargo is loaded, the configured pull from
// the launch, and a vertical part that fades with the height the rocket has covered.
#include "game/common/Common.h"
#include "game/flight/FlightParameters.h"

namespace game {

class GravityChanger : public Behaviour {
public:
    static GravityChanger* Instance;

    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    void OnPhysicsStep() override;

    void ClearGravity();
    void ApplyGravity();
    void EnableUpdating() { _isUpdatingEnabled = true; }
    void DisableUpdating() { _isUpdatingEnabled = false; }
    bool IsUpdatingEnabled() const { return _isUpdatingEnabled; }
    // Recomputes only the vertical part, from the configured value, never from the current
    // one, so the fade does not compound from step to step.
    void UpdateGravity(float height);

private:
    static const GravityParameters& Parameters();
    bool _isUpdatingEnabled = false;
};

// Sets, remembers and restores a gravity on request, for event lists bound in the scene.
class GravitySetter : public Behaviour {
public:
    void OnCreate() override;
    void Set(const Vector3& gravity);
    void SetAndChache(const Vector3& gravity);
    void ResetBack();
    const Vector3& InitialValue() const { return _initialValue; }

private:
    Vector3 _initialValue{0.f};
};

}  // namespace game
