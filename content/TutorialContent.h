#pragma once
// The tutorial: its popup template ("Tutorial") with the prompt for tap controls, and the
// placer that puts a copy into the game screen's popups once a tutorial level has started
// (after PLAY), so the first touch it waits for is a touch of the level.
#include "engine/core/Engine.h"

namespace content {

inline constexpr const char* kTutorialTemplate = "Tutorial";

void RegisterTutorialTemplate(engine::Engine& engine);
// The placer, under `popupsParent`; made before the game controller, whose first frame
// starts the first level.
void BuildTutorialPlacer(engine::Transform& popupsParent);

}  // namespace content
