#pragma once
// The level's state as every behaviour asks it: is a level started, being played, paused; and
// the two verdicts. The game controller registers itself here while it lives, so a rocket, a
// minigame or a camera shown without one (a test, a menu, a frame before the controller is made
// or after it is gone) reads "no level" and its verdicts do nothing, instead of following a
// missing controller.
#include "game/common/GameEventsHolder.h"

namespace game {

// Why a level was lost: the tank ran dry, a belt was to come off and none held any more, or
// the last of the cargo was lost. `Unknown` is a verdict asked for without saying why.
enum class FailCause { Unknown, Fuel, Belts, Fell };

// The word for a cause as the program prints it ("fuel", "belts", "fell"; "" for Unknown).
const char* FailCauseName(FailCause cause);

// What the ground floor needs of the controller; the game controller implements it.
class ILevelController {
public:
    virtual ~ILevelController() = default;
    virtual GameEventsHolder* LevelEvents() const = 0;  // none until the scene's builder sets it
    virtual void LevelWin() = 0;
    virtual void LevelFail(FailCause cause) = 0;
};

namespace LevelState {

// The controller registers itself when it is created and leaves when it is destroyed; a
// controller leaving that is not the registered one changes nothing.
void SetController(ILevelController* controller);
void ClearController(ILevelController* controller);

GameEventsHolder* Events();  // none without a controller or before its events are set
bool IsStarted();
bool IsPaused();
bool IsPlaying();  // started and not paused
void Win();        // the controller's LevelWin; nothing without one
// The controller's LevelFail, saying why; nothing without one.
void Fail(FailCause cause = FailCause::Unknown);

}  // namespace LevelState
}  // namespace game
