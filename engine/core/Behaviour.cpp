/*
 * Connects a behaviour to the current engine for unregistering, enabling, routines and hook flags,
 * tolerating a missing engine except when starting a routine.
 */
#include "engine/core/Engine.h"

namespace engine {

Behaviour::~Behaviour() {
    if (Engine::HasCurrent()) Engine::Current().UnregisterBehaviour(this);
}

void Behaviour::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    if (gameObject().scene() && Engine::HasCurrent()) {
        Engine& e = Engine::Current();
        // Objects still awaiting activation only record the flag; their activation reads it later.
        if (e.IsLive(gameObject())) e.RefreshBehaviour(*this);
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) { return Engine::Current().routines().Start(std::move(routine), this); }

void Behaviour::StopAllRoutines() { ++_routineEpoch; }

void Behaviour::OptOut(uint32_t hookBit) {
    if (Engine::HasCurrent())
        Engine::Current().ClearBits(*this, hookBit);
    else
        _state &= ~hookBit;
}

}  // namespace engine
