#pragma once
// Runs the game with parsed options; returns the process exit code.
#include <string>

#include "app/CommandLine.h"

namespace app {

int RunGame(const Options& options, const std::string& programPath);
// Where the assets are: --assets, else next to the program, else the source tree.
std::string ResolveAssetsDir(const std::string& requested, const std::string& programPath);

}  // namespace app
