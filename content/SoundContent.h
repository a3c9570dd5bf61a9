#pragma once
// The game's sound: the effect template, the background music object and the sound system
// with its catalogue. Both objects live for the rest of the run once made, so every scene
// hears the same music without a restart and the same catalogue serves every scene.
#include "engine/core/Engine.h"

namespace content {

inline constexpr const char* kSoundFxTemplate = "SoundFx";
// The catalogue assets, in the order their entries pool under shared names.
inline constexpr const char* kSoundCatalogue[] = {"Configs/SoundEffects", "Configs/SoundMusic"};

// Registers the effect template once per engine.
void RegisterSoundTemplates(engine::Engine& engine);
// Builds the music object and then the sound system into `scene`, unless a sound system
// already runs (the scene was reached before, or another scene made it).
void BuildSoundContent(engine::Scene& scene);

}  // namespace content
