#pragma once
// Parts a level asset can add to its rocket (its "rocketParts"): moving and turning obstacles
// beside the cargo, jelly cushions that wobble when the cargo is thrown against them, and tin
// bumpers that keep the dents it leaves. Each template is built as a child of the level's rocket,
// placed in the rocket's own frame, so it goes with the rocket at the next preparation.
#include <array>

#include "engine/core/Engine.h"

namespace content {

inline constexpr std::array<const char*, 5> kRocketPartTemplates = {"Spinners", "LowerShuttle", "UpperShuttle",
                                                                    "JellyPads", "TinBumpers"};

void RegisterRocketPartTemplates(engine::Engine& engine);

}  // namespace content
