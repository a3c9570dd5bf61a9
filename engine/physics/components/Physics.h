#pragma once
// Physics: the world-wide settings and queries of the running engine's physics world.
//
//     Physics::IgnoreLayerCollision(kBeltLayer, kRocketLayer);
//     if (auto hit = Physics::Raycast(origin, Vec::Forward(), 10.f, 1u << kPlayerLayer))
//         Attach(hit->collider->gameObject());
//
// Queries see the world as the last physics step left it, plus every collider added, removed or
// changed through its component since; a transform written since the last step is seen after
// the next one, or at once after SyncTransforms().
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
class PhysicsWorld;

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, or null for a static collider
    Vector3 point{0.f};
    Vector3 normal{0.f};
    float distance = 0.f;
    Transform* transform() const;    // the body's transform, else the collider's
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static Vector3 gravity();
    static void SetGravity(const Vector3& gravity);

    // The layer collision matrix (layers 0..31, symmetric; every pair collides at first).
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // Nearest hit along the ray within maxDistance on the layers of `layerMask`; triggers only
    // when asked.
    static std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                             float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                                             bool queryTriggers = false);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                                              bool queryTriggers = false);
    // Colliders overlapping the volume, each once, in instance-id order.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask = kAllLayers,
                                                bool queryTriggers = false);
    static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& rotation = Quaternion(1.f, 0.f, 0.f, 0.f),
                                             uint32_t layerMask = kAllLayers, bool queryTriggers = false);

    // Brings the world in step with every transform now, as a physics step would before it
    // simulates.
    static void SyncTransforms();
    // A fresh world for a new level: solver and pair caches start clean at the next step, and
    // every body, collider and joint still alive is rebuilt from its component and transform
    // (velocities kept, contacts forgotten without exit events).
    static void ResetWorld();

    // The server under the components, for tests and tools.
    static PhysicsWorld& world();
};

}  // namespace engine
