#pragma once
// The level's lifecycle as the flight's feedback reads it: none without a game controller
// (a rocket or camera shown outside a level), so callers never dereference a missing holder.
#include "game/game_flow/GameLogic.h"

namespace game {

inline GameEventsHolder* CurrentLevelEvents() {
    GameLogic* logic = GameLogic::Instance;
    return logic && logic->_events ? logic->_events.Get() : nullptr;
}

inline bool IsLevelStarted() {
    GameEventsHolder* events = CurrentLevelEvents();
    return events && events->IsStarted;
}

}  // namespace game
