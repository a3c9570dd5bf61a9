/*
 * Answers questions about the level and forwards verdicts through one registered controller
 * pointer, looked up afresh on every call. The three queries go through Events, so a missing
 * controller and a controller whose events are not set yet both read as false.
 */
#include "game/common/LevelState.h"

namespace game {
namespace {
// Reset with every fresh engine, like the scene singletons.
ILevelController*& Controller() {
    static PerEngine<ILevelController*> controller;
    return controller.Get();
}
}  // namespace

const char* FailCauseName(FailCause cause) {
    switch (cause) {
        case FailCause::Fuel: return "fuel";
        case FailCause::Belts: return "belts";
        case FailCause::Fell: return "fell";
        // Leaves the switch for the shared return below, which also serves a value outside the
        // enumerators.
        case FailCause::Unknown: break;
    }
    return "";
}

namespace LevelState {

void SetController(ILevelController* controller) { Controller() = controller; }
void ClearController(ILevelController* controller) {
    // The comparison matters when a new controller registers before the old one leaves.
    if (Controller() == controller) Controller() = nullptr;
}

GameEventsHolder* Events() {
    ILevelController* controller = Controller();
    return controller ? controller->LevelEvents() : nullptr;
}

bool IsStarted() {
    GameEventsHolder* events = Events();
    return events && events->IsStarted;
}

bool IsPaused() {
    GameEventsHolder* events = Events();
    return events && events->IsPaused;
}

bool IsPlaying() {
    GameEventsHolder* events = Events();
    return events && events->IsPlaying();
}

void Win() {
    if (ILevelController* controller = Controller()) controller->LevelWin();
}

void Fail(FailCause cause) {
    if (ILevelController* controller = Controller()) controller->LevelFail(cause);
}

}  // namespace LevelState
}  // namespace game
