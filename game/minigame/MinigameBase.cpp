/*
 * Adds the given start and completion callbacks as listeners, skipping empty ones, and drops all
 * listeners on destruction.
 */
#include "game/minigame/MinigameBase.h"

namespace game {

void MinigameBase::Init(Callback started, Callback completed) {
    if (started) onStarted.AddListener(std::move(started));
    if (completed) onCompleted.AddListener(std::move(completed));
}

void MinigameBase::OnDestroy() {
    onStarted.RemoveAllListeners();
    onCompleted.RemoveAllListeners();
}

}  // namespace game
