#pragma once
// The boot screen: a bright title screen with the loading bar and its percentage, the boot
// scene's own GameScreen (the terms popup opens on it) and the loader that brings up the game.
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {
class GameScreen;
class MainLoader;
}  // namespace game

namespace content {

// The boot sky: day blue at the top of the screen, warm peach at the bottom.
inline constexpr engine::Color kBootSkyTop = engine::Color::Hex(0x4fb4ff);
inline constexpr engine::Color kBootSkyBottom = engine::Color::Hex(0xffc9a3);

struct BootScreen {
    game::GameScreen* screen = nullptr;
    game::MainLoader* loader = nullptr;
    engine::Image* bar = nullptr;      // the loader's fill bar
    engine::Text* percent = nullptr;   // the percentage on the bar
};

// Builds the boot screen and its loader into `scene`.
BootScreen BuildBootContent(engine::Scene& scene);

}  // namespace content
