#pragma once
// The game scene's game objects (controller, states, level builder, camera, light, launch
// site, sky), the rocket template they build levels from, and the fuel gauge.
#include "engine/core/Engine.h"

namespace game {
class FuelEffects;
class FuelPresenter;
class PreparationState;
class FlightState;
}  // namespace game

namespace content {

// Each of the flight state's two launch phases (the belts tightening, then the lift-off), seconds.
inline constexpr float kFlightDelay = 1.5f;
// The rocket stays on its axis in flight: the scene sinks past it this many world units for
// every unit climbed, which is the pace the player sees the climb at.
inline constexpr float kClimbParallax = 4.f;

struct GameObjects {
    game::PreparationState* preparation = nullptr;
    game::FlightState* flight = nullptr;
};

void RegisterRocketTemplates(engine::Engine& engine);
GameObjects BuildGameObjects(engine::Scene& scene);
// The engine's flames in a child "Flames" of `bell` (whose opening faces its local -y): the
// one shown from half a tank up and the one shown below half, each with its heart and smoke.
game::FuelEffects& BuildEngineFlames(engine::GameObject& bell);
// The fuel gauge: a rounded tube that fills from the bottom, inside `parent`.
game::FuelPresenter* BuildFuelGauge(engine::Transform& parent);

}  // namespace content
