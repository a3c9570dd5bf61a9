#pragma once
// The game's content: scenes and object templates, built by code.
#include <string>

#include "engine/core/Engine.h"

namespace content {

// Registers every scene and template with the engine and points the asset loader at `assetsDir`.
// Throws AssetError "<file>: <what is wrong>" when a configuration the game needs is bad.
void Install(engine::Engine& engine, const std::string& assetsDir);

}  // namespace content
