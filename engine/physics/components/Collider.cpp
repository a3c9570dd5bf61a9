/*
 * Turns collider settings into shape descriptions for the physics module and tells it when they
 * change. Setters check and store a value, then either mark the geometry dirty, which leaves the
 * rebuilding to the module, or push the value straight to a live shape, as the trigger flag and
 * material do. The virtual Geometry() of each kind applies the object's scale and clamps
 * degenerate sizes, so the stored settings stay unscaled and exactly as given. OnEnable must have
 * registered the collider before any of this reaches a world; until then setters only store.
 */
#include "engine/physics/components/Collider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/components/ComponentSupport.h"
#include "engine/physics/components/PhysicsModule.h"
#include "engine/render/Mesh.h"

namespace engine {

using physics_detail::Number;

namespace {
// Bullet refuses shapes without extent; an object scaled to nothing keeps a speck of one.
constexpr float kMinExtent = 1e-4f;

std::string Text(const Vector3& v) { return "(" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ")"; }
}  // namespace

// The module's bookkeeping keeps its default values, so a copy starts unregistered and without a
// shape instead of sharing the original's handle.
Collider::Collider(const Collider& o)
    : Behaviour(o), _trigger(o._trigger), _hasMaterial(o._hasMaterial), _material(o._material) {}

Collider::~Collider() {
    if (_module) _module->Unregister(*this);
}

// Register must leave _module set, since the next line uses it untested. OnDisable keeps the
// registration, so a second enable calls Register again on a collider that already has its module.
void Collider::OnEnable() {
    PhysicsModule::Get().Register(*this);
    _module->MarkChanged();
}

// Only flags the change; Unregister is left to the destructor.
void Collider::OnDisable() {
    if (_module) _module->MarkChanged();
}

PhysicsModule* Collider::Module() const { return _module; }

void Collider::ReportRejected(const char* kind, const char* what) const {
    physics_detail::ReportRejected(*this, kind, what);
}

void Collider::GeometryChanged() {
    _geometryDirty = true;
    if (_module) _module->MarkChanged();
}

void Collider::SetIsTrigger(bool trigger) {
    if (_trigger == trigger) return;
    // Stored even without a shape. Here and in SetMaterial a set _shape has to imply a set
    // _module, which is used without a test of its own.
    _trigger = trigger;
    // The pair, if touching, ends and begins again as the other kind at the next step.
    if (_shape) _module->world().SetTrigger(_shape, trigger);
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
    // The finite test on bounciness is needed besides the range: NaN compares false with both 0
    // and 1 and would otherwise pass.
    if (!physics_detail::FiniteNonNegative(material.friction) || !std::isfinite(material.bounciness) ||
        material.bounciness < 0.f || material.bounciness > 1.f) {
        ReportRejected("Collider", ("a material with friction " + Number(material.friction) + " and bounciness " +
                                    Number(material.bounciness) + " (friction from 0, bounciness 0 to 1)")
                                       .c_str());
        return;
    }
    _material = material;
    _hasMaterial = true;
    if (_shape) _module->world().SetMaterial(_shape, _material);
}

// Resets the stored material as well as the flag, so material() reads the defaults again and a
// live shape gets them without being rebuilt.
void Collider::SetMaterial(const PhysicsMaterial* material) {
    if (material) return SetMaterial(*material);
    _material = PhysicsMaterial{};
    _hasMaterial = false;
    if (_shape) _module->world().SetMaterial(_shape, _material);
}

// ---- box ----

void BoxCollider::SetCenter(const Vector3& center) {
    // Geometry() does not use the centre, which is read through Center(), yet a change takes the
    // same dirty path as a size.
    if (!Vec::IsFinite(center)) return ReportRejected("BoxCollider", ("a centre " + Text(center)).c_str());
    _center = center;
    GeometryChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    // Negative edges are accepted and read back with their sign; Geometry() takes the absolute
    // value.
    if (!Vec::IsFinite(size)) return ReportRejected("BoxCollider", ("a size " + Text(size)).c_str());
    _size = size;
    GeometryChanged();
}

ShapeGeometry BoxCollider::Geometry(const Vector3& scale, std::vector<Vector3>&) const {
    // Box takes half extents. Size (2, -4, 0) at scale (1, 1, 3) gives (1, 2, 0), and the flat
    // axis is then raised to 0.0001.
    return ShapeGeometry::Box(glm::max(glm::abs(_size) * scale * 0.5f, Vector3(kMinExtent)));
}

// ---- sphere ----

void SphereCollider::SetCenter(const Vector3& center) {
    if (!Vec::IsFinite(center)) return ReportRejected("SphereCollider", ("a centre " + Text(center)).c_str());
    _center = center;
    GeometryChanged();
}

void SphereCollider::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0.f)
        return ReportRejected("SphereCollider", ("radius " + Number(radius) + " (must be zero or more)").c_str());
    _radius = radius;
    GeometryChanged();
}

ShapeGeometry SphereCollider::Geometry(const Vector3& scale, std::vector<Vector3>&) const {
    // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 3, 2) becomes
    // 1.5.
    const float s = std::max({scale.x, scale.y, scale.z});
    return ShapeGeometry::Sphere(std::max(_radius * s, kMinExtent));
}

// ---- capsule ----

void CapsuleCollider::SetCenter(const Vector3& center) {
    if (!Vec::IsFinite(center)) return ReportRejected("CapsuleCollider", ("a centre " + Text(center)).c_str());
    _center = center;
    GeometryChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0.f)
        return ReportRejected("CapsuleCollider", ("radius " + Number(radius) + " (must be zero or more)").c_str());
    _radius = radius;
    GeometryChanged();
}

void CapsuleCollider::SetHeight(float height) {
    // A height below the diameter is stored as given. The clamp waits for Geometry(), so radius
    // and height can be set in either order.
    if (!std::isfinite(height) || height < 0.f)
        return ReportRejected("CapsuleCollider", ("height " + Number(height) + " (must be zero or more)").c_str());
    _height = height;
    GeometryChanged();
}

void CapsuleCollider::SetDirection(Axis direction) {
    _direction = direction;
    GeometryChanged();
}

ShapeGeometry CapsuleCollider::Geometry(const Vector3& scale, std::vector<Vector3>&) const {
    const int along = int(_direction);
    const float axial = scale[along];
    // The modulo picks the two axes across the capsule: for along = 1 they are 2 and 0. The larger
    // one scales the radius.
    const float radial = std::max(scale[(along + 1) % 3], scale[(along + 2) % 3]);
    const float radius = std::max(_radius * radial, kMinExtent);
    // Height is tip to tip, so it cannot be under two radii. Radius 0.5 and height 2, scaled by 3
    // across and 1 along, give radius 1.5 and height max(2, 3) = 3, which is a plain sphere.
    return ShapeGeometry::Capsule(radius, std::max(_height * axial, 2.f * radius), _direction);
}

// ---- mesh ----

void MeshCollider::SetConvex(bool convex) {
    if (_convex == convex) return;
    _convex = convex;
    GeometryChanged();
}

void MeshCollider::SetMesh(std::span<const Vector3> vertices, std::span<const uint32_t> triangles) {
    // All checks come before the first assignment, so a rejected mesh leaves the previous one in
    // place. Two empty spans pass and clear the mesh, after which HasGeometry() is false.
    for (const Vector3& v : vertices)
        if (!Vec::IsFinite(v)) return ReportRejected("MeshCollider", "a mesh with a vertex that is not finite");
    if (triangles.size() % 3 != 0)
        return ReportRejected("MeshCollider", "a mesh whose triangle list is not a whole number of triangles");
    for (uint32_t i : triangles)
        if (i >= vertices.size()) return ReportRejected("MeshCollider", "a mesh with a triangle index out of range");
    _vertices.assign(vertices.begin(), vertices.end());
    _triangles.assign(triangles.begin(), triangles.end());
    GeometryChanged();
}

void MeshCollider::SetMesh(const Mesh& mesh) { SetMesh(mesh.Vertices(), mesh.Triangles()); }

bool MeshCollider::HasGeometry() const {
    // A hull needs four points to enclose a volume and ignores the triangle list; a triangle mesh
    // needs at least one triangle. Three vertices with one triangle therefore count only while not
    // convex.
    return _convex ? _vertices.size() >= 4 : (_vertices.size() >= 3 && _triangles.size() >= 3);
}

ShapeGeometry MeshCollider::Geometry(const Vector3& scale, std::vector<Vector3>& scratch) const {
    scratch.resize(_vertices.size());
    // Scales into the scratch buffer and leaves _vertices alone, so a later rebuild at another
    // scale starts from the original points and scales do not compound.
    for (size_t i = 0; i < _vertices.size(); ++i) scratch[i] = _vertices[i] * scale;
    if (_convex) return ShapeGeometry::ConvexHull(scratch);
    return ShapeGeometry::TriangleMesh(scratch, _triangles);
}

}  // namespace engine
