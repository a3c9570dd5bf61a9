#include "game/minigame/MinigameCommand.h"

#include <algorithm>

#include "engine/assets/AssetReader.h"
#include "game/flight/Shake.h"
#include "game/common/LevelState.h"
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

// The penalties only bite while the level runs: a hit that has just won the level must not
// lose it again, nor shake what is already flying home.
namespace {
RocketBase* CurrentRocket() { return LevelLogic::Instance ? LevelLogic::Instance->Rocket() : nullptr; }

void Jolt(float multiplier) {
    if (MainShaker::Instance) MainShaker::Instance->Shake(multiplier);
}
}  // namespace

void RemoveBeltCommand::Execute() {
    AddFuel();
    UpdateProgress();
    if (!LevelState::IsStarted()) return;
    RocketBase* rocket = CurrentRocket();
    if (BeltsHandler* belts = rocket ? rocket->Belts() : nullptr) belts->TryRemoveRandom();
}

void RotateRocketCommand::Wobble() const {
    RocketBase* rocket = CurrentRocket();
    if (RocketRotation* rotation = rocket ? rocket->Rotation() : nullptr) rotation->RotateByAngle(_angle, _duration);
}

void RotateRocketCommand::Execute() {
    AddFuel();
    UpdateProgress();
    if (LevelState::IsStarted()) Wobble();
}

void ShakeCommand::Execute() {
    AddFuel();
    UpdateProgress();
    if (LevelState::IsStarted()) Jolt(_multiplier);
}

void RotateAndShakeCommand::Execute() {
    AddFuel();
    UpdateProgress();
    if (!LevelState::IsStarted()) return;
    Wobble();
    Jolt(_shakeForceMultiplier);
}

void RegisterMinigameAssetTypes() {
    PolyTypes<MinigameCommandBase>::Register<ClearCommand>("ClearCommand");
    PolyTypes<MinigameCommandBase>::Register<RemoveBeltCommand>("RemoveBeltCommand");
    PolyTypes<MinigameCommandBase>::Register<RotateRocketCommand>("RotateRocketCommand");
    PolyTypes<MinigameCommandBase>::Register<ShakeCommand>("ShakeCommand");
    PolyTypes<MinigameCommandBase>::Register<RotateAndShakeCommand>("RotateAndShakeCommand");
}

}  // namespace game
