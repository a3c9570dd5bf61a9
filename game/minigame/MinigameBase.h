#pragma once
// The base of the minigames played during flight. The scene binds Activate and Deactivate to
// the flight state's entry and exit; onStarted and onCompleted tell the rest of the scene.
#include "game/common/ExtendedMono.h"

namespace game {

class MinigameBase : public ExtendedMono {
public:
    EventList<> onStarted, onCompleted;

    float Value() const { return _value; }
    bool IsActive() const { return _isActive; }

    // Adds run-time listeners to onStarted and onCompleted, each only if given.
    void Init(Callback started, Callback completed);

    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void OnUpdate() {}

    void OnDestroy() override;

protected:
    void SetValue(float value) { _value = value; }
    void SetIsActive(bool value) { _isActive = value; }

private:
    float _value = 0.f;
    bool _isActive = false;
};

}  // namespace game
