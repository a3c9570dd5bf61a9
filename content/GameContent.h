#pragma once
// The game scene's game objects (controller, states, level builder, camera, light, launch
// site, sky) and the rocket template they build levels from.
#include "engine/core/Engine.h"

namespace content {

void RegisterRocketTemplates(engine::Engine& engine);
void BuildGameObjects(engine::Scene& scene);

}  // namespace content
