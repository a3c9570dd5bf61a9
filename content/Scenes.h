#pragma once
#include <vector>

#include "engine/core/Engine.h"

namespace content {

inline constexpr int kBootScene = 0;
inline constexpr int kGameScene = 1;

void RegisterScenes(engine::Engine& engine);
void BuildBootScene(engine::Scene& scene);
// The game scene's build, in the steps an asynchronous load takes one a frame.
std::vector<engine::SceneBuilder> GameSceneSteps();
// All of them at once.
void BuildGameScene(engine::Scene& scene);

}  // namespace content
