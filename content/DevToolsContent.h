#pragma once
// The testers' tools in a scene, built only when the program runs with --dev-tools: the F12
// screenshot key, and in the game scene the debug window with its hidden handle (a strip in
// the top left corner, above the pause button: three quick taps open the window).
#include "engine/core/Engine.h"

namespace content {

// Adds the screenshot key, and the debug window and handle when `canvas` is given; nothing
// without --dev-tools.
void BuildDevTools(engine::Transform* canvas);

}  // namespace content
