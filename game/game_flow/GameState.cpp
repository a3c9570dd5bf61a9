#include "game/game_flow/GameState.h"

#include "game/game_flow/GameLogic.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"
#include "game/sound/SoundPlayer.h"

namespace game {

IState* GameState::ProcessTransition() {
    if (_transitions.empty()) return nullptr;
    return _transitions.front().NextState();
}

// The steps into the gravity, cargo, belts and camera are added here as those subsystems land.
void PreparationState::Enter() { onEnter.Invoke(); }

void PreparationState::Exit() { onExit.Invoke(); }

void FlightState::Enter() { InvokeAtTime(_delay, [this] { FlyRocket(); }); }

namespace {
RocketBase* CurrentRocket() { return LevelLogic::Instance ? LevelLogic::Instance->Rocket() : nullptr; }
}  // namespace

void FlightState::FlyRocket() {
    if (RocketBase* rocket = CurrentRocket()) {
        rocket->OnFlyStarting();
        rocket->StartFly();
    }
    SoundPlayer::PlaySoundFx("StartFly");
    InvokeAtTime(_delay, [this] { EnableLogic(); });
}

void FlightState::EnableLogic() {
    if (RocketBase* rocket = CurrentRocket()) {
        rocket->OnFlyStarted();
        rocket->EnableLogic();  // the fuel starts to burn
    }
    SoundPlayer::PlayLoopFX("Fly");
    onEnter.Invoke();
}

void FlightState::Exit() {
    SoundPlayer::StopLoopFX("Fly");
    SoundPlayer::PlaySoundFx("StopFly");
    StopAllRoutines();  // a pending lift-off or flight start does not run after the level ended
    onExit.Invoke();
}

StateMachine& GameStateHandler::Machine() {
    if (!_stateMachine) _stateMachine = std::make_unique<StateMachine>(_startingState.Get());
    return *_stateMachine;
}

void GameStateHandler::OnFirstFrame() {
    _subs.Add(GameLogic::Instance->Events().Ended.Subscribe([this] {
        if (_stateMachine) _stateMachine->ChangeState(nullptr);  // leave the current state
    }));
}

}  // namespace game
