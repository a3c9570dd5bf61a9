#include "engine/render/GpuContext.h"

namespace engine::gpu {

namespace {
uint32_t g_current = 0;
uint32_t g_last = 0;
}  // namespace

uint32_t CurrentGeneration() { return g_current; }

uint32_t BeginGeneration() {
    g_current = ++g_last;
    return g_current;
}

void EndGeneration() { g_current = 0; }

}  // namespace engine::gpu
