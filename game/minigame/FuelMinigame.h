#pragma once
// The fuel minigame: while it is active, a tap stops the swinging arrow for a moment and runs
// the command of the zone under it. Taps are read from the primary pointer as a finger gives
// them, but only while the level is being played and only when the finger did not land on an
// interface control: the pause button and popup buttons take their own taps.
#include "game/minigame/FuelMinigameProgress.h"
#include "game/minigame/MinigameBase.h"
#include "game/minigame/Pendulum.h"
#include "game/minigame/RangeHandler.h"
#include "game/rocket/Fuel.h"

namespace game {

class FuelMinigame : public MinigameBase {
public:
    Ref<RangeHandler> _ranges;
    Ref<Pendulum> _pendulum;
    Ref<FuelPresenter> _fuelPresenter;
    Ref<FuelMinigameProgress> _progress;
    EventList<> _onTap;  // raised on every accepted tap

    bool IsPaused() const { return _isPaused; }

    void Activate() override;
    void Deactivate() override;
    // The per-frame input check.
    void OnUpdate() override;
    // One accepted tap.
    using Behaviour::OnPointerDown;
    void OnPointerDown();

    void OnCreate() override;
    void OnFrame() override { OnUpdate(); }
    void OnDestroy() override;

    // Whether this frame's press landed on the interface outside the minigame (a button, a
    // popup, its dimmed panel). The minigame's own elements are its tap area, never a control.
    bool PressIsOnInterface() const;

private:
    void Restart();

    bool _isPaused = false;
    Tween _restartTimer;
};

}  // namespace game
