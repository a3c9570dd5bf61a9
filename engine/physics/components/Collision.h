#pragma once
// What OnCollisionEnter/Exit receive: the other side of the contact, seen from the behaviour's
// own collider. Valid for the call only; keep a Ref to anything needed later.
#include <span>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the body it belongs to, or null for a static collider
    GameObject* gameObject = nullptr;  // the other body's object, else the other collider's
    Transform* transform = nullptr;    // that object's transform
    Collider* thisCollider = nullptr;  // the collider of the receiving side
    // Enter only: where the two touch, normals pointing from the other collider towards this one.
    std::span<const ContactPoint> contacts;
    // Enter only: this side's body velocity minus the other's as the step began.
    Vector3 relativeVelocity{0.f};

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

}  // namespace engine
