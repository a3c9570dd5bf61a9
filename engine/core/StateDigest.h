#pragma once
// StateDigest: the running hash behind Engine::StateHash (FNV-1a over what is fed in). Each
// component adds what it shows that the transforms alone do not (a particle system its live
// particles, a camera its lens, an image its colour and fill), so two runs that end with equal
// hashes also end with equal pictures.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class StateDigest {
public:
    void Bytes(const void* data, size_t size) {
        auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            _h ^= b[i];
            _h *= 1099511628211ull;
        }
    }
    void Float(float f) {
        if (f == 0.f) f = 0.f;  // -0 and +0 hash alike
        Bytes(&f, sizeof f);
    }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    void Flag(bool b) { Int(b ? 1 : 0); }
    // Length first, so "ab" then "c" differs from "a" then "bc".
    void Text(std::string_view s) {
        Int(static_cast<int64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    void Vec(const Vector2& v) {
        Float(v.x);
        Float(v.y);
    }
    void Vec(const Vector3& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    void Rgba(const Color& c) {
        Float(c.r);
        Float(c.g);
        Float(c.b);
        Float(c.a);
    }

    uint64_t Value() const { return _h; }

private:
    uint64_t _h = 1469598103934665603ull;
};

}  // namespace engine
