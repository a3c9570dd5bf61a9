#pragma once
// The game scene's game objects (controller, states, level builder, camera, light, launch
// site, sky), the rocket template they build levels from, and the fuel gauge.
#include "engine/core/Engine.h"

namespace game {
class FuelPresenter;
class PreparationState;
class FlightState;
}  // namespace game

namespace content {

// Each of the flight state's two launch phases (the belts tightening, then the lift-off), seconds.
inline constexpr float kFlightDelay = 1.5f;

struct GameObjects {
    game::PreparationState* preparation = nullptr;
    game::FlightState* flight = nullptr;
};

void RegisterRocketTemplates(engine::Engine& engine);
GameObjects BuildGameObjects(engine::Scene& scene);
// The fuel gauge: a rounded tube that fills from the bottom, inside `parent`.
game::FuelPresenter* BuildFuelGauge(engine::Transform& parent);

}  // namespace content
