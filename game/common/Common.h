#pragma once
// Game code speaks the engine's types directly.
#include "engine/core/Core.h"

namespace game {
using namespace engine;
using Callback = std::function<void()>;
using Predicate = std::function<bool()>;
}  // namespace game
