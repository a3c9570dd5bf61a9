/*
 * Draws pseudo-random integers, floats and vectors from four 32-bit words of state. Seed fills the
 * state, NextU32 steps it, and both Range overloads map its output onto an interval. The free
 * functions use the current engine's generator, so they share one sequence and an added draw
 * shifts all later results.
 */
#include "engine/core/Random.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    _s[0] = static_cast<uint32_t>(a);
    _s[1] = static_cast<uint32_t>(a >> 32);
    _s[2] = static_cast<uint32_t>(b);
    _s[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would never leave zero, because a step only shifts, rotates and XORs the
    // words.
    if ((_s[0] | _s[1] | _s[2] | _s[3]) == 0) _s[0] = 1;
}

uint32_t RandomGenerator::NextU32() {
    uint32_t result = Rotl(_s[1] * 5, 7) * 9;
    uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 11);
    return result;
}

int RandomGenerator::Range(int min, int max) {
    // An empty or reversed interval draws nothing, so the sequence does not advance.
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps the draw uniform for every span.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    // With span 6, 2^32 % 6 is 4, so the top 4 values are redrawn and every remainder is equally
    // likely.
    uint64_t r;
    do r = NextU32();
    while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float RandomGenerator::Range(float min, float max) {
    float t = static_cast<float>(NextU32()) * (1.0f / 4294967295.0f);  // [0, 1] inclusive
    return min + (max - min) * t;
}

namespace Random {
static RandomGenerator& G() { return Engine::Current().random(); }
void InitState(uint64_t seed) { G().Seed(seed); }
int Range(int min, int maxExclusive) { return G().Range(min, maxExclusive); }
float Range(float min, float maxInclusive) { return G().Range(min, maxInclusive); }
float value() { return G().Range(0.f, 1.f); }
Vector3 onUnitSphere() {
    // Uniform on the sphere: z uniform in [-1, 1], angle uniform.
    float z = G().Range(-1.f, 1.f);
    float a = G().Range(0.f, 2.f * Mathf::PI);
    float r = std::sqrt(std::max(0.f, 1.f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}
// Volume grows with the cube of the radius, so the cube root spreads points evenly: a draw of
// 0.125 gives radius 0.5.
Vector3 insideUnitSphere() { return onUnitSphere() * std::cbrt(G().Range(0.f, 1.f)); }
Vector2 insideUnitCircle() {
    float a = G().Range(0.f, 2.f * Mathf::PI);
    // Area grows with the square of the radius, hence the root: 0.25 gives 0.5.
    float r = std::sqrt(G().Range(0.f, 1.f));
    return {r * std::cos(a), r * std::sin(a)};
}
}  // namespace Random

}  // namespace engine
