#pragma once
// The game controller, its two states and the level builder on one object, wired as the game
// scene wires them, for tests that play a level without the shipped content. Built inactive and
// switched on at the end, so every part exists before any of them sees its first hook.
#include "engine/core/Core.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/GameState.h"
#include "game/game_flow/LevelLogic.h"

namespace gametest {

struct GameFlowRig {
    game::LevelLogic* level = nullptr;
    game::PreparationState* preparation = nullptr;
    game::FlightState* flight = nullptr;
    game::GameEventsHolder* events = nullptr;
    game::GameStateHandler* states = nullptr;
    game::GameLogic* logic = nullptr;
};

inline GameFlowRig BuildGameFlow(engine::Engine& engine, float flightDelay = 3.f) {
    using namespace game;
    GameFlowRig rig;
    engine::GameObject& flow = engine.CreateObject("Flow");
    flow.SetActive(false);
    rig.level = &flow.Add<LevelLogic>();
    rig.preparation = &flow.CreateChild("Preparation").Add<PreparationState>();
    rig.flight = &flow.CreateChild("Flight").Add<FlightState>();
    rig.flight->_delay = flightDelay;
    GameStateTransition toFlight;
    toFlight._nextState = rig.flight;
    rig.preparation->_transitions.push_back(toFlight);
    rig.events = &flow.Add<GameEventsHolder>();
    rig.states = &flow.Add<GameStateHandler>();
    rig.states->_startingState = rig.preparation;
    rig.logic = &flow.Add<GameLogic>();
    rig.logic->_events = rig.events;
    rig.logic->_states = rig.states;
    flow.SetActive(true);
    return rig;
}

}  // namespace gametest
