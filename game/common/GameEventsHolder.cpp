/*
 * Defines the one static lifecycle flag, which starts out true.
 */
#include "game/common/GameEventsHolder.h"

namespace game {

bool GameEventsHolder::IsFirstOpen = true;

}  // namespace game
