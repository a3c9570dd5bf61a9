#pragma once
// `--level N`: the game starts at the player's level number N (LEVELNUM, as the autoplay bot
// prints it), with the saved counters that choose the level set as a player who won every level
// before it would have them.
#include <cstdint>

namespace app {

// Needs the configurations (the levels' lists) and the store in use; runs before the first
// scene, which reads the counters. `seed` draws the levels past the first main one when the
// levels' configuration plays them in random order (a generator of its own, so the game's
// shared sequence is the same as without the option).
void WriteStartLevel(int levelNumber, uint64_t seed);

}  // namespace app
