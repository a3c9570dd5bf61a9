#pragma once
// The fuel minigame's interface: a half dial of nested coloured zones (the configured colours,
// green in the middle through yellow and orange to red at the ends) with a white needle that
// always reads over them, and the level's progress bar above it with a goal star.
//
//   FuelMinigameUi ui = BuildFuelMinigameUi(*hud.minigame, presenter);
//   BindMinigame(*ui.minigame, flightState);   // active from the flight state's entry to its exit
//
// Everything is laid out for 1080 x 1920 inside `parent`, meant for the screen's "Minigame"
// place (1000 x 660 at the bottom centre): the dial stands on the parent's bottom edge, the
// bar along its top. Nothing of it takes touches, so taps anywhere outside the controls reach
// the minigame, and the dial and bar show only while the minigame is active.
#include "engine/core/Engine.h"

namespace game {
class FuelMinigame;
class FuelMinigameProgress;
class FuelPresenter;
class GameState;
class MinigameBase;
class Pendulum;
class RangeHandler;
}  // namespace game

namespace content {

// The template one zone of the dial is copied from.
inline constexpr const char* kMinigameZoneTemplate = "FuelMinigameZone";

struct FuelMinigameUi {
    game::FuelMinigame* minigame = nullptr;  // Activate / Deactivate: the flight state's entry / exit
    game::FuelMinigameProgress* progress = nullptr;
    game::Pendulum* pendulum = nullptr;
    game::RangeHandler* ranges = nullptr;
};

// Builds the minigame under `parent` (in the scene being built, or a live one). The fuel gauge
// it shows and hides with itself may be given now or set later on `minigame->_fuelPresenter`.
// Registers the zone template with the current engine when it is not there yet.
FuelMinigameUi BuildFuelMinigameUi(engine::Transform& parent, game::FuelPresenter* fuelPresenter = nullptr);

// Activates the minigame each time `state` is entered and deactivates it when it is left.
void BindMinigame(game::MinigameBase& minigame, game::GameState& state);

}  // namespace content
