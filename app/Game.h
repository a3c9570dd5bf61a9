#pragma once
// Runs the game with parsed options; returns the process exit code.
#include <functional>
#include <string>

#include "app/CommandLine.h"
#include "engine/core/Engine.h"

namespace app {

// For a caller inside the process (the start-up benchmark): `started` runs once the first
// scene is loaded, just before the first frame.
struct RunHooks {
    std::function<void(engine::Engine&)> started;
};

int RunGame(const Options& options, const std::string& programPath, const RunHooks& hooks = {});
// Where the assets are: --assets, else next to the program, else the source tree.
std::string ResolveAssetsDir(const std::string& requested, const std::string& programPath);

}  // namespace app
