#pragma once
// Helpers shared by the physics components' own files (not for game code).
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine::physics_detail {

// "<Kind> on 'Name' rejected <what>", so every refusal names the object it came from.
inline void ReportRejected(const Component& c, const char* kind, const std::string& what) {
    Log::Error(std::string(kind) + " on '" + c.gameObject().name + "' rejected " + what);
}

inline std::string Number(float v) { return std::to_string(v); }

// The object's scale in the world as the product of the local scales up the hierarchy. Unlike
// a scale taken from the world matrix it reads back the same bits every time, so a collider
// whose object only moved is never rebuilt.
inline Vector3 ScaleChain(const Transform& t) {
    Vector3 s(1.f);
    for (const Transform* p = &t; p; p = p->parent()) s *= p->localScale();
    return s;
}

inline int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

inline bool FiniteNonNegative(float v) { return std::isfinite(v) && v >= 0.f; }

}  // namespace engine::physics_detail
