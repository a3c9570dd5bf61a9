/*
 * Copies vectors, quaternions and poses by component and tests values for NaN or infinity, the
 * transform overloads building on the smaller ones.
 */
#pragma once
// Conversions between the engine's GLM types and Bullet's. Engine-internal.
#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"

namespace engine {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }
inline Vector3 ToGlm(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
// GLM's constructor takes w first, Bullet's takes it last; keeping Bullet's order here would
// scramble the rotation.
inline Quaternion ToGlm(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
inline bool IsFinite(const btTransform& t) {
    const btMatrix3x3& b = t.getBasis();
    // Indexing the basis gives its rows, so one bad number among the twelve returns false.
    return IsFinite(t.getOrigin()) && IsFinite(b[0]) && IsFinite(b[1]) && IsFinite(b[2]);
}

}  // namespace engine
