#pragma once
// GPU objects are made lazily, the first time something is drawn with them, so meshes,
// textures and fonts exist (and can be edited) in headless runs that never make a GL context.
// Each handle remembers the context generation it was made in: a handle from a context that is
// gone is simply remade, and never deleted through a context that does not own it.
#include <cstdint>

namespace engine::gpu {

// The generation of the renderer's live context; 0 while there is none.
uint32_t CurrentGeneration();
// Called by the renderer when it starts on a context and when it shuts down.
uint32_t BeginGeneration();
void EndGeneration();

// True if a handle made in `generation` still lives in the current context.
inline bool IsLive(uint32_t generation) { return generation != 0 && generation == CurrentGeneration(); }

// A fresh number for each mesh and texture made, in the order they are made. The renderer
// sorts its batches by these, never by address: the heap lies elsewhere in every run, and an
// order taken from it changes which of two equally deep surfaces is drawn last.
uint64_t NextSerial();

}  // namespace engine::gpu
