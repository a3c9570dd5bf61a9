#pragma once
// The level lifecycle: the flags every Part consults and the five events they subscribe to.
// Flags change before an event is raised, so subscribers already see the new state.
#include "game/common/Common.h"

namespace game {

class GameEventsHolder : public Behaviour {
public:
    bool IsPaused = false;
    bool IsStarted = false;
    static bool IsFirstOpen;  // true from program start until the first level starts

    Event<> Preparing, Started, Victory, Defeat, Ended;

    bool IsPlaying() const { return IsStarted && !IsPaused; }

    virtual void OnPreparing() { Preparing.Raise(); }
    virtual void OnStartLevel() {
        IsStarted = true;
        IsFirstOpen = false;
        Started.Raise();
    }
    virtual void OnEndLevel() {
        IsStarted = false;
        Ended.Raise();
    }
    virtual void OnVictory() {
        IsStarted = false;
        Victory.Raise();
    }
    virtual void OnDefeat() {
        IsStarted = false;
        Defeat.Raise();
    }
};
}  // namespace game
