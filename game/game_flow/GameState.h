#pragma once
// The two phases of a running level, preparation and flight, as state objects of the scene.
#include <memory>
#include <vector>

#include "game/common/ExtendedMono.h"
#include "game/common/StateMachine.h"

namespace game {

class GameState;

class GameStateConditionBase : public ICondition {
public:
    bool IsMet() const override = 0;
};

struct GameStateTransition {
    Ref<GameState> _nextState;
    std::vector<std::shared_ptr<GameStateConditionBase>> _conditions;

    GameState* NextState() const { return _nextState.Get(); }
    bool ShouldTransition() const {
        for (auto& c : _conditions)
            if (c && !c->IsMet()) return false;
        return true;
    }
};

class GameState : public ExtendedMono, public IState {
public:
    std::vector<GameStateTransition> _transitions;
    EventList<> onEnter, onExit;

    // The first transition's state, whatever its conditions say: the launch is the request.
    IState* ProcessTransition() override;
    void OnDestroy() override {
        onEnter.RemoveAllListeners();
        onExit.RemoveAllListeners();
    }
};

class PreparationState : public GameState {
public:
    void Enter() override;
    void Exit() override;
};

class FlightState : public GameState {
public:
    float _delay = 3.f;

    void Enter() override;
    void Exit() override;

private:
    void FlyRocket();
    void EnableLogic();
};

class GameStateHandler : public Behaviour {
public:
    Ref<GameState> _startingState;  // the preparation state, set by the game scene's builder
    Ref<GameState> _activeState;    // kept for the data; not used

    void ChangeState(GameState* state) { Machine().ChangeState(state); }
    void SetFirstState() { ChangeState(_startingState.Get()); }
    // The launch: advance along the current state's first transition.
    void TrySetNextState() { Machine().Tick(); }
    IState* CurrentState() { return _stateMachine ? _stateMachine->CurrentState() : nullptr; }

    void OnFirstFrame() override;
    void OnDestroy() override { _subs.Clear(); }

private:
    StateMachine& Machine();
    std::unique_ptr<StateMachine> _stateMachine;
    SubscriptionBag _subs;
};

}  // namespace game
