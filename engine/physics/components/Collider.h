#pragma once
// Colliders: the shapes of the physics world. A collider belongs to the Rigidbody on its own
// object, else to the nearest Rigidbody above it (several such colliders make one compound
// body), else it is static and moves only when its transform is written. Sizes follow the
// object's scale; the layer is the object's.
//
// A trigger detects what enters it (OnTriggerEnter/Exit on the behaviours of both sides)
// without pushing it; a solid collider collides (OnCollisionEnter/Exit).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsModule;
class Rigidbody;
class Mesh;

class Collider : public Behaviour {
public:
    Collider() = default;
    Collider(const Collider& o);  // settings only
    Collider& operator=(const Collider&) = delete;
    ~Collider() override;

    bool isTrigger() const { return _trigger; }
    void SetIsTrigger(bool trigger);

    // The material it collides with: its own when one was set, else the default one
    // (friction 0.6, no bounce).
    const PhysicsMaterial& material() const { return _material; }
    bool hasMaterial() const { return _hasMaterial; }
    void SetMaterial(const PhysicsMaterial& material);
    // Null gives the collider the default material again.
    void SetMaterial(const PhysicsMaterial* material);
    void ClearMaterial() { SetMaterial(nullptr); }

    // The body this collider is a shape of, once it is in the world; null for a static one.
    Rigidbody* attachedRigidbody() const { return _owner; }
    // Whether the collider is in the physics world now.
    bool isInWorld() const { return !_shape.IsNull(); }
    ShapeId shapeId() const { return _shape; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The geometry at the given (absolute) scale of its object. Vertices may be written to
    // `scratch`, which outlives the call only until the next one.
    virtual ShapeGeometry Geometry(const Vector3& scale, std::vector<Vector3>& scratch) const = 0;
    // The shape's centre in the object's local space.
    virtual Vector3 Center() const { return Vector3(0.f); }
    // False keeps the collider out of the world (a mesh collider without a mesh).
    virtual bool HasGeometry() const { return true; }
    // Size or kind changed: rebuilt at the next step (or query).
    void GeometryChanged();
    // Logs an error naming the object: "<Kind> on 'Name': <what>".
    void ReportRejected(const char* kind, const char* what) const;

private:
    friend class PhysicsModule;
    PhysicsModule* Module() const;

    bool _trigger = false;
    bool _hasMaterial = false;
    PhysicsMaterial _material;

    // Kept by the physics module.
    PhysicsModule* _module = nullptr;
    ShapeId _shape;
    Rigidbody* _owner = nullptr;
    uint64_t _stamp = 0;
    uint32_t _slot = 0;  // in the module's collider table, part of the shape's user id
    int _layer = 0;      // as last given to the server
    Vector3 _sentCenter{0.f};
    Quaternion _sentRotation{1.f, 0.f, 0.f, 0.f};
    Vector3 _sentScale{1.f};
    bool _geometryDirty = false;
    bool _registered = false;
};

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(const BoxCollider&) = default;

    const Vector3& center() const { return _center; }
    void SetCenter(const Vector3& center);
    const Vector3& size() const { return _size; }  // full edge lengths
    void SetSize(const Vector3& size);

protected:
    ShapeGeometry Geometry(const Vector3& scale, std::vector<Vector3>& scratch) const override;
    Vector3 Center() const override { return _center; }

private:
    Vector3 _center{0.f};
    Vector3 _size{1.f};
};

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    SphereCollider(const SphereCollider&) = default;

    const Vector3& center() const { return _center; }
    void SetCenter(const Vector3& center);
    float radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    ShapeGeometry Geometry(const Vector3& scale, std::vector<Vector3>& scratch) const override;
    Vector3 Center() const override { return _center; }

private:
    Vector3 _center{0.f};
    float _radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    CapsuleCollider(const CapsuleCollider&) = default;

    const Vector3& center() const { return _center; }
    void SetCenter(const Vector3& center);
    float radius() const { return _radius; }
    void SetRadius(float radius);
    // Tip to tip, along `direction`; never less than the diameter.
    float height() const { return _height; }
    void SetHeight(float height);
    Axis direction() const { return _direction; }
    void SetDirection(Axis direction);

protected:
    ShapeGeometry Geometry(const Vector3& scale, std::vector<Vector3>& scratch) const override;
    Vector3 Center() const override { return _center; }

private:
    Vector3 _center{0.f};
    float _radius = 0.5f;
    float _height = 2.f;
    Axis _direction = Axis::Y;
};

// A collider from a mesh: its convex hull (usable on simulated bodies) or, when not convex, its
// triangles (static and kinematic bodies only). The mesh is copied; set a new one at any time.
class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider&) = default;

    bool convex() const { return _convex; }
    void SetConvex(bool convex);
    void SetMesh(std::span<const Vector3> vertices, std::span<const uint32_t> triangles);
    void SetMesh(const Mesh& mesh);
    const std::vector<Vector3>& vertices() const { return _vertices; }
    const std::vector<uint32_t>& triangles() const { return _triangles; }

protected:
    ShapeGeometry Geometry(const Vector3& scale, std::vector<Vector3>& scratch) const override;
    bool HasGeometry() const override;

private:
    bool _convex = false;
    std::vector<Vector3> _vertices;
    std::vector<uint32_t> _triangles;
};

}  // namespace engine
