/*
 * Carries a running level from preparation to flight by switching belts, cargo dragging, gravity,
 * camera shake and sounds as each state is entered and left. The states keep no pointers of their
 * own: they reach the rocket, cargo and ground through scene singletons, and skip whatever is
 * absent. Flight unfolds in timed steps, and a subscription to the level's Ended event takes the
 * machine out of its current state.
 */
#include "game/game_flow/GameState.h"

#include "game/belts/Belts.h"
#include "game/cargo/Shipment.h"
#include "game/flight/Gravity.h"
#include "game/flight/Ground.h"
#include "game/flight/Shake.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"
#include "game/sound/SoundPlayer.h"

namespace game {

IState* GameState::ProcessTransition() {
    if (_transitions.empty()) return nullptr;
    return _transitions.front().NextState();
}

namespace {
// Looked up afresh at each call, because LevelLogic builds a new rocket at every preparation and a
// kept pointer would outlive the old one.
RocketBase* CurrentRocket() { return LevelLogic::Instance ? LevelLogic::Instance->Rocket() : nullptr; }
BeltsHandler* CurrentBelts() {
    RocketBase* rocket = CurrentRocket();
    return rocket ? rocket->Belts() : nullptr;
}
}  // namespace

void PreparationState::Enter() {
    if (GravityChanger::Instance) GravityChanger::Instance->ClearGravity();
    if (ShipmentHandler* shipments = ShipmentHandler::Instance) {
        shipments->SetDragParameters();
        shipments->EnableDrag();
    }
    if (BeltsHandler* belts = CurrentBelts()) {
        belts->Setup();
        // Holds for preparation only; Exit turns these collisions back on before the flight.
        belts->DisableCollisionForConnectors();
    }
    onEnter.Invoke();
}

void PreparationState::Exit() {
    if (BeltsHandler* belts = CurrentBelts()) belts->EnableCollisionForConnectors();
    onExit.Invoke();
}

void FlightState::Enter() {
    if (BeltsHandler* belts = CurrentBelts()) belts->Fasten(_delay);
    if (ShipmentHandler* shipments = ShipmentHandler::Instance) {
        shipments->DisableDrag();
        shipments->EnableRagdoll();
        shipments->DampForFastening();
    }
    // Lift-off waits one _delay after entry and EnableLogic a second one, so with the default of 3
    // they run at 3 and 6.
    InvokeAtTime(_delay, [this] { FlyRocket(); });
}

void FlightState::FlyRocket() {
    if (MainShaker::Instance) MainShaker::Instance->ShakeCamera(_delay);
    if (RocketBase* rocket = CurrentRocket()) {
        rocket->OnFlyStarting();
        rocket->StartFly();
    }
    if (LevelLogic::Instance)
        if (GroundMover* ground = LevelLogic::Instance->Ground()) ground->MoveDownWithDelay();
    if (ShipmentHandler::Instance) ShipmentHandler::Instance->SetFlyParameters();
    if (GravityChanger::Instance) GravityChanger::Instance->ApplyGravity();
    SoundPlayer::PlaySoundFx("StartFly");
    InvokeAtTime(_delay, [this] { EnableLogic(); });
}

void FlightState::EnableLogic() {
    if (RocketBase* rocket = CurrentRocket()) {
        rocket->OnFlyStarted();
        rocket->EnableLogic();  // the fuel starts to burn
    }
    if (GravityChanger::Instance) GravityChanger::Instance->EnableUpdating();
    if (MainShaker::Instance) MainShaker::Instance->StartEndlessShake();
    SoundPlayer::PlayLoopFX("Fly");
    // Raised here and not in Enter, so listeners hear of the flight only once the fuel burns.
    onEnter.Invoke();
}

void FlightState::Exit() {
    if (GravityChanger::Instance) GravityChanger::Instance->DisableUpdating();
    SoundPlayer::StopLoopFX("Fly");
    SoundPlayer::PlaySoundFx("StopFly");
    StopAllRoutines();  // a pending lift-off or flight start does not run after the level ended
    // Raised even when the level ends before EnableLogic ran, so a listener may get onExit without
    // an earlier onEnter.
    onExit.Invoke();
}

StateMachine& GameStateHandler::Machine() {
    // Created at first use, so _startingState must be set by then.
    if (!_stateMachine) _stateMachine = std::make_unique<StateMachine>(_startingState.Get());
    return *_stateMachine;
}

void GameStateHandler::OnFirstFrame() {
    GameEventsHolder* events = LevelState::Events();
    if (!events) {
        Log::Warning("GameStateHandler: no game controller with events; the states are not left at a level's end");
        return;
    }
    // The callback captures this; _subs holds the subscription so that OnDestroy can drop it along
    // with the handler.
    _subs.Add(events->Ended.Subscribe([this] {
        if (_stateMachine) _stateMachine->ChangeState(nullptr);  // leave the current state
    }));
}

}  // namespace game
