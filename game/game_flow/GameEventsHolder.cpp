/*
 * Gives a shared static flag its starting value and pays a level's reward into the saved coin and
 * key balances.
 */
#include "game/game_flow/GameEventsHolder.h"

#include "game/game_flow/Progress.h"

namespace game {

bool GameEventsHolder::IsFirstOpen = true;

void RewardInGame::Complete() const {
    Economy::SetCoinsCount(Economy::CoinsCount() + static_cast<double>(static_cast<float>(coinsCount)));
    Economy::SetKeysCount(Economy::KeysCount() + keyCount);
}

}  // namespace game
