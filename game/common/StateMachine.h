#pragma once
// A small general-purpose state machine: the current state, entered and left on changes.
#include <vector>

namespace game {

class IState {
public:
    virtual ~IState() = default;
    virtual IState* ProcessTransition() = 0;  // the state to go to, or none
    virtual void Enter() = 0;
    virtual void Exit() = 0;
};

class ICondition {
public:
    virtual ~ICondition() = default;
    virtual bool IsMet() const = 0;
};

class StateMachine {
public:
    explicit StateMachine(IState* startingState) { ChangeState(startingState); }

    IState* CurrentState() const { return _currentState; }

    void ChangeState(IState* state) {
        if (state == _currentState) return;
        IState* previous = _currentState;
        if (previous) previous->Exit();
        _currentState = state;
        if (state) state->Enter();
    }
    void Tick() {
        if (!_currentState) return;
        if (IState* next = _currentState->ProcessTransition()) ChangeState(next);
    }

private:
    IState* _currentState = nullptr;
};

class ConditionExtensions {
public:
    // True when every condition holds, tested in order, stopping at the first false.
    template <class C>
    static bool AreMet(const std::vector<C*>& conditions) {
        for (auto* c : conditions)
            if (c && !c->IsMet()) return false;
        return true;
    }
};

}  // namespace game
