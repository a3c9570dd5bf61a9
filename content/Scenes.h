#pragma once
#include "engine/core/Engine.h"

namespace content {

inline constexpr int kBootScene = 0;
inline constexpr int kGameScene = 1;

void RegisterScenes(engine::Engine& engine);
void BuildBootScene(engine::Scene& scene);
void BuildGameScene(engine::Scene& scene);

}  // namespace content
