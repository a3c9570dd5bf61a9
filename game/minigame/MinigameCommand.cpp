#include "game/minigame/MinigameCommand.h"

#include <algorithm>

#include "engine/assets/AssetReader.h"
#include "game/game_flow/LevelLogic.h"
#include "game/minigame/FuelMinigameProgress.h"
#include "game/rocket/Rocket.h"

namespace game {

void MinigameCommandBase::AddFuel() const {
    // Between levels there is no rocket to fill; the hit then only counts as progress.
    RocketBase* rocket = LevelLogic::Instance ? LevelLogic::Instance->Rocket() : nullptr;
    if (FuelStorage* tank = rocket ? rocket->Fuel() : nullptr) tank->AddFuel(std::max(_fuel, 0.f));
}

void MinigameCommandBase::UpdateProgress() const {
    if (FuelMinigameProgress* progress = FuelMinigameProgress::Instance()) progress->UpdateProgress(std::max(_progress, 0.f));
}

void RegisterMinigameAssetTypes() {
    PolyTypes<MinigameCommandBase>::Register<ClearCommand>("ClearCommand");
    // The penalty kinds (belt removal, rocket wobble, shake) join here as their subsystems land.
}

}  // namespace game
