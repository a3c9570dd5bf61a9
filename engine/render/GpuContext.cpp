/*
 * Numbers contexts and objects; g_last outlives EndGeneration, so begin, end, begin yields 1, 0, 2
 * and old handles stay dead.
 */
#include "engine/render/GpuContext.h"

#include <atomic>

namespace engine::gpu {

namespace {
uint32_t g_current = 0;
uint32_t g_last = 0;
std::atomic<uint64_t> g_serial{0};
}  // namespace

uint32_t CurrentGeneration() { return g_current; }

uint32_t BeginGeneration() {
    g_current = ++g_last;
    return g_current;
}

void EndGeneration() { g_current = 0; }

uint64_t NextSerial() { return ++g_serial; }

}  // namespace engine::gpu
