#include "game/minigame/FuelMinigameProgress.h"

#include "game/common/LevelState.h"
#include "game/game_flow/LevelLogic.h"

namespace game {

FuelMinigameProgress* FuelMinigameProgress::_instance = nullptr;

void FuelMinigameProgress::Init() {
    _progress = 0.f;
    if (!_visualizer) return;
    _visualizer->ResetFilling();
    _visualizer->Enable();
}

void FuelMinigameProgress::Disable() {
    if (_visualizer) _visualizer->Disable();
}

void FuelMinigameProgress::UpdateProgress(float value) {
    _progress += value;
    const LevelInfo* info = LevelLogic::Info();
    if (!info) return;  // no level is being played: nothing to fill towards
    const int hitsToWin = info->hitsToWin;
    // A level that asks for no hits is won by the first one: its bar shows full rather than
    // dividing by zero.
    const float filling = hitsToWin > 0 ? _progress / static_cast<float>(hitsToWin) : 1.f;
    if (_visualizer) _visualizer->UpdateFilling(filling);
    // LevelWin acts only while the level is started and ends it, so later hits never win twice.
    if (_progress >= static_cast<float>(hitsToWin)) LevelState::Win();
}

}  // namespace game
