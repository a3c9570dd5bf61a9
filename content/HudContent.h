#pragma once
// The game screen's interface: the screen canvas with the GameScreen and the parent its popups
// open under, the pause button, the launch button of the preparation phase, and the places
// of the fuel gauge and the minigame, which their own builders fill.
//
//   ScreenInterface hud = BuildScreenInterface(scene);
//   ... the states are built ...
//   BindLaunchButton(*hud.launchButton, preparationState);
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace game {
class GameScreen;
class GameState;
class StartGameButton;
}  // namespace game

namespace content {

namespace look {
class LiveText;
}

struct ScreenInterface {
    engine::Canvas* canvas = nullptr;             // "ScreenCanvas"
    game::GameScreen* screen = nullptr;           // on the canvas
    engine::RectTransform* popupsParent = nullptr;  // "Popups": above everything, the screen's PopupsParentToScale
    // Empty parents laid out where their parts belong (1080 x 1920 design units):
    // "FuelGauge": 130 x 760 at the right edge, centred 60 above the middle;
    // "Minigame": 1000 x 660, bottom centre, 80 above the bottom edge.
    engine::Transform* fuelGauge = nullptr;
    engine::Transform* minigame = nullptr;
    game::StartGameButton* launchButton = nullptr;  // hidden until the preparation state is entered
    look::LiveText* levelText = nullptr;                 // "Level/Value" top centre: "LEVEL 7"
    look::LiveText* coinsText = nullptr;                 // "Coins/Value" top right: the coins saved
    engine::Button* pauseButton = nullptr;          // pauses a running level
};

// Builds the interface into the scene being built.
ScreenInterface BuildScreenInterface(engine::Scene& scene);

// Shows the launch button each time the preparation state is entered and hides it when the
// state is left (a restart during preparation leaves no stale button under the start popup).
void BindLaunchButton(game::StartGameButton& button, game::GameState& preparation);
// The same for the scene's preparation state, when the scene has one by now; false if not.
bool BindLaunchButton(engine::Scene& scene, const ScreenInterface& hud);

}  // namespace content
