#pragma once
// A second minigame kind planned for the end of a flight. It has no gameplay yet: binding it
// does no harm, and each call says in the log that there is nothing behind it.
#include "game/minigame/MinigameBase.h"

namespace game {

class FinishMinigame : public MinigameBase {
public:
    void Activate() override { Log::Warning("FinishMinigame.Activate is not implemented"); }
    void Deactivate() override { Log::Warning("FinishMinigame.Deactivate is not implemented"); }
};

}  // namespace game
