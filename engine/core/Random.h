#pragma once
// The one shared, seeded random generator. Its own algorithm (xoshiro128**) rather than the
// standard library's distributions, so a seed gives the same game on every platform.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // [0, 1)
    float NextFloat() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }
    // [min, max) for ints (min when max <= min); [min, max] for floats.
    int Range(int min, int max);
    float Range(float min, float max);

private:
    uint32_t _s[4];
};

// Shortcuts on the current engine's generator.
namespace Random {
void InitState(uint64_t seed);
int Range(int min, int maxExclusive);
float Range(float min, float maxInclusive);
float value();  // [0, 1]
Vector3 onUnitSphere();
Vector3 insideUnitSphere();
Vector2 insideUnitCircle();
}  // namespace Random

}  // namespace engine
