// Shapes: geometry, where each shape lives in Bullet, and the body rebuild that keeps a body's
// collision shape, centre of mass and inertia in step with its shapes.
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Why a geometry was refused, or empty when it is usable.
std::string CheckGeometry(const ShapeGeometry& g) {
    // The checks are in terms of plain numbers, so they run before any Bullet object is made.
    // BuildGeometry answers a refusal with a small box, while SetShapeGeometry answers it by
    // keeping the old geometry.
    switch (g.type) {
        case ShapeType::Box:
            if (!Vec::IsFinite(g.halfExtents) || g.halfExtents.x <= 0.f || g.halfExtents.y <= 0.f || g.halfExtents.z <= 0.f)
                return "a box needs positive, finite half extents";
            return {};
        case ShapeType::Sphere:
            if (!std::isfinite(g.radius) || g.radius <= 0.f) return "a sphere needs a positive, finite radius";
            return {};
        case ShapeType::Capsule:
            // The height may be any finite number, even below twice the radius or negative,
            // because BuildGeometry raises it to the shortest possible capsule.
            if (!std::isfinite(g.radius) || g.radius <= 0.f || !std::isfinite(g.height))
                return "a capsule needs a positive, finite radius and a finite height";
            return {};
        case ShapeType::ConvexHull:
            if (g.vertices.size() < 4) return "a convex hull needs at least four points";
            for (const Vector3& v : g.vertices)
                if (!Vec::IsFinite(v)) return "a convex hull point is not finite";
            return {};
        case ShapeType::TriangleMesh:
            if (g.vertices.size() < 3 || g.indices.size() < 3 || g.indices.size() % 3 != 0)
                return "a triangle mesh needs vertices and a whole number of triangles";
            for (const Vector3& v : g.vertices)
                if (!Vec::IsFinite(v)) return "a triangle mesh vertex is not finite";
            // Bullet follows these indices straight into the vertex array, so with 3 vertices the
            // index 3 is already refused.
            for (uint32_t i : g.indices)
                if (i >= g.vertices.size()) return "a triangle mesh index is out of range";
            return {};
    }
    return "unknown shape type";
}

// The span must not be empty, since the first point seeds both corners. CheckGeometry guarantees
// that for the callers: four points for a hull, three for a mesh.
void AabbOf(std::span<const Vector3> points, Vector3& lo, Vector3& hi) {
    lo = hi = points[0];
    for (const Vector3& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl helpers

void PhysicsWorldImpl::BuildGeometry(ShapeRecord& s, const ShapeGeometry& g, const char* owner) {
    // Work on a copy so that a refused geometry can be swapped for the fallback box. The record
    // therefore ends up with a usable shape either way, and callers need no failure path.
    ShapeGeometry geometry = g;
    const std::string problem = CheckGeometry(g);
    if (!problem.empty()) {
        Log::Error(std::string("Physics: shape on ") + owner + " rejected its geometry (" + problem +
                   "); using a box of half size 0.05");
        geometry = ShapeGeometry::Box(Vector3(0.05f));
    }
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<MeshData> mesh;
    s.type = geometry.type;
    switch (geometry.type) {
        case ShapeType::Box: {
            s.halfExtents = geometry.halfExtents;
            shape = std::make_unique<btBoxShape>(ToBt(geometry.halfExtents));
            const Vector3& h = geometry.halfExtents;
            // Half extents of (0.5, 1, 2) give a volume of 8 and an inner radius of 0.5.
            // RebuildBody uses the volume as the shape's share of the body's mass.
            s.volume = 8.f * h.x * h.y * h.z;
            s.innerRadius = std::min({h.x, h.y, h.z});
            break;
        }
        case ShapeType::Sphere:
            s.radius = geometry.radius;
            shape = std::make_unique<btSphereShape>(geometry.radius);
            s.volume = 4.f / 3.f * kPi * s.radius * s.radius * s.radius;
            s.innerRadius = s.radius;
            break;
        case ShapeType::Capsule: {
            s.radius = geometry.radius;
            // Height is measured tip to tip, while Bullet wants just the cylinder between the
            // caps. Radius 0.5 and height 2 give a cylinder of 1; height 0.6 is raised to 1, which
            // leaves a cylinder of 0, in effect a sphere.
            s.height = std::max(geometry.height, 2.f * geometry.radius);
            s.axis = geometry.axis;
            const float cylinder = s.height - 2.f * s.radius;
            if (s.axis == Axis::X) shape = std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
            else if (s.axis == Axis::Z) shape = std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
            else shape = std::make_unique<btCapsuleShape>(s.radius, cylinder);
            s.volume = kPi * s.radius * s.radius * cylinder + 4.f / 3.f * kPi * s.radius * s.radius * s.radius;
            s.innerRadius = s.radius;
            break;
        }
        case ShapeType::ConvexHull: {
            auto hull = std::make_unique<btConvexHullShape>();
            // Passing false puts off the bounds update, which would otherwise run once per point;
            // recalcLocalAabb then does it once, after the last point.
            for (const Vector3& v : geometry.vertices) hull->addPoint(ToBt(v), false);
            hull->recalcLocalAabb();
            hull->optimizeConvexHull();
            Vector3 lo, hi;
            AabbOf(geometry.vertices, lo, hi);
            // The half sizes of the bounding box drive the margin, volume and inner radius. Half
            // sizes of (1, 0.5, 0.1) give a margin of 0.005, a volume of 0.4 and an inner radius
            // of 0.05.
            const Vector3 half = (hi - lo) * 0.5f;
            // Bullet grows hulls by their margin; keep it small so a hull looks where it collides.
            hull->setMargin(std::clamp(0.05f * std::min({half.x, half.y, half.z}), 0.001f, 0.01f));
            // This is the volume of the bounding box, not of the hull itself. The floor keeps a
            // flat hull, with one half size of 0, from making the total volume zero in
            // RebuildBody's division.
            s.volume = std::max(8.f * half.x * half.y * half.z, 1e-9f);
            s.innerRadius = std::max(0.5f * std::min({half.x, half.y, half.z}), 1e-4f);
            shape = std::move(hull);
            break;
        }
        case ShapeType::TriangleMesh: {
            // Bullet keeps pointers into these arrays instead of copying them, so MeshData has to
            // live as long as the shape, and the vectors must not be resized once their data
            // pointers are handed over.
            mesh = std::make_unique<MeshData>();
            mesh->vertices.reserve(geometry.vertices.size() * 3);
            for (const Vector3& v : geometry.vertices) {
                mesh->vertices.push_back(v.x);
                mesh->vertices.push_back(v.y);
                mesh->vertices.push_back(v.z);
            }
            mesh->indices.assign(geometry.indices.begin(), geometry.indices.end());
            mesh->mesh = std::make_unique<btTriangleIndexVertexArray>(
                int(mesh->indices.size() / 3), mesh->indices.data(), int(3 * sizeof(int)), int(geometry.vertices.size()),
                mesh->vertices.data(), int(3 * sizeof(btScalar)));
            shape = std::make_unique<btBvhTriangleMeshShape>(mesh->mesh.get(), true);
            Vector3 lo, hi;
            AabbOf(geometry.vertices, lo, hi);
            const Vector3 size = hi - lo;
            // A mesh never becomes a child of a body (see OwnsObject), so this volume takes no
            // part in sharing out mass.
            s.volume = std::max(size.x * size.y * size.z, 1e-9f);
            s.innerRadius = 1e-4f;
            break;
        }
    }
    // The slot is found by pointer arithmetic, so s must be an element of the shapes array and not
    // a copy of a record.
    shape->setUserIndex(int(&s - shapes.data()));
    shape->setUserPointer(this);
    // The shape is replaced before the mesh, so an old triangle shape is gone before the arrays it
    // points into.
    s.shape = std::move(shape);
    s.mesh = std::move(mesh);
}

// Splits shapes into two kinds. Those that answer true get a Bullet object of their own; the
// others are children, merged into their body's collision shape. The answer depends on the trigger
// flag, so a shape must leave the world before that flag changes.
bool PhysicsWorldImpl::OwnsObject(const ShapeRecord& s) const {
    return s.body == kNoSlot || s.trigger || s.type == ShapeType::TriangleMesh;
}

// True for the shapes that count towards a body's collision shape, mass and filter. A disabled
// shape stays in the body's list of shapes but is left out here.
bool PhysicsWorldImpl::SimulatedInBody(const ShapeRecord& s) const {
    return s.enabled && s.body != kNoSlot && !OwnsObject(s);
}

// Runs in a fixed order: read pose and motion under the old centre of mass, take the body and its
// satellites out of the world, swap the collision shape, restore the pose and motion, then put
// everything back. The shape pointers of the old children must still be alive when this is called.
void PhysicsWorldImpl::RebuildBody(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    btRigidBody* rb = b.rb.get();
    const btTransform pose = BodyPose(b);
    const btVector3 oldCom = rb->getWorldTransform().getOrigin();
    btVector3 v = rb->getLinearVelocity();
    const btVector3 w = rb->getAngularVelocity();

    RemoveFromWorld(b);
    // Taking them out clears objectInWorld, without which InsertShape at the end would return
    // early and leave the old flags, filter and placement.
    for (uint32_t s : b.shapes)
        if (shapes[s].objectInWorld) RemoveShape(s);

    // The order of children matters: child i of the compound below is b.children[i], and
    // ShapeOfObject relies on that to turn Bullet's child index back into a slot.
    b.children.clear();
    for (uint32_t s : b.shapes)
        if (SimulatedInBody(shapes[s])) b.children.push_back(s);

    // A body has one filter for all its children, so the bits are joined. Children on layers 1 and
    // 3 give the group 2 | 8 = 10, and a mask of whatever either layer collides with. With no
    // children both stay 0.
    b.group = b.mask = 0;
    bool mixedMaterials = false;
    for (uint32_t s : b.children) {
        b.group |= int(1u << shapes[s].layer);
        b.mask |= int(layerMatrix[shapes[s].layer]);
        if (!(shapes[s].material == shapes[b.children[0]].material)) mixedMaterials = true;
    }

    // The body still points at the old compound, so it is held here until setCollisionShape has
    // replaced it.
    std::unique_ptr<btCompoundShape> previousCompound = std::move(b.compound);
    btCollisionShape* collision = emptyShape.get();
    if (b.children.empty()) {
        b.comOffset = btTransform::getIdentity();
        // With no solid shape there is nothing to derive an inertia from, so a fixed nonzero one
        // is used. As in the other branches, it stands for a mass of 1.
        b.localInertia = btVector3(0.1f, 0.1f, 0.1f);
    } else if (b.children.size() == 1) {
        const ShapeRecord& s = shapes[b.children[0]];
        collision = s.shape.get();
        // A single shape needs no compound: the body's Bullet frame becomes the shape's own frame,
        // whose origin is its centre of mass.
        b.comOffset = ToBt(s.center, s.rotation);
        s.shape->calculateLocalInertia(1, b.localInertia);
    } else {
        // Several shapes: a compound whose frame is the centre of mass and principal axes, mass
        // shared out by volume as if the body were of one density.
        const int n = int(b.children.size());
        b.compound = std::make_unique<btCompoundShape>(true, n);
        std::vector<btScalar> masses(static_cast<size_t>(n), btScalar(0));
        float totalVolume = 0.f;
        for (uint32_t s : b.children) totalVolume += shapes[s].volume;
        for (int i = 0; i < n; ++i) {
            const ShapeRecord& s = shapes[b.children[size_t(i)]];
            b.compound->addChildShape(ToBt(s.center, s.rotation), s.shape.get());
            // The shares add up to 1, so the inertia is again for a mass of 1. Volumes 1 and 3
            // give 0.25 and 0.75; with centres at x = 0 and x = 4 the centre of mass lands at x =
            // 3.
            masses[size_t(i)] = s.volume / totalVolume;
        }
        btTransform principal;
        // This reads the child transforms in the body's frame, so it must come before the loop
        // that moves them into the principal frame.
        b.compound->calculatePrincipalAxisTransform(masses.data(), principal, b.localInertia);
        const btTransform toPrincipal = principal.inverse();
        for (int i = 0; i < n; ++i) {
            const ShapeRecord& s = shapes[b.children[size_t(i)]];
            // In the example above the children move to x = -3 and x = 1, if the axes do not turn.
            // Only the last update recomputes the compound's bounds.
            b.compound->updateChildTransform(i, toPrincipal * ToBt(s.center, s.rotation), i == n - 1);
        }
        // A single shape carries its slot in this field, set by BuildGeometry; a compound stands
        // for several shapes, so it carries none.
        b.compound->setUserIndex(-1);
        b.compound->setUserPointer(this);
        b.comOffset = principal;
        collision = b.compound.get();
    }
    // An exact comparison is enough, since it just lets the common case of a centred, unrotated
    // shape skip a multiplication.
    b.comIdentity = b.comOffset.getOrigin().isZero() && b.comOffset.getRotation() == btQuaternion::getIdentity();
    // Bullet takes an inertia of 0 as an axis that cannot turn, so thin shapes are given a tiny
    // one instead.
    for (int i = 0; i < 3; ++i) b.localInertia[i] = std::max(b.localInertia[i], btScalar(1e-9));
    rb->setCollisionShape(collision);
    previousCompound.reset();

    // Same body pose under the new centre of mass; the new centre carries w x r of the old motion.
    const btTransform com = b.comIdentity ? pose : pose * b.comOffset;
    rb->setWorldTransform(com);
    rb->setInterpolationWorldTransform(com);
    // The same spin gives a different linear velocity at a different point. With w = (0, 0, 2) and
    // the centre moved by (1, 0, 0), v gains (0, 2, 0).
    v += w.cross(com.getOrigin() - oldCom);
    b.lastGood = com;

    ApplyBodyType(b);
    if (b.type == BodyType::Dynamic) {
        rb->setLinearVelocity(v);
        rb->setAngularVelocity(w);
    }
    ApplyFreeze(b);
    ApplyContinuous(b);

    // Bullet holds one friction and one restitution per object, so the first child's values stand
    // for the body. When children differ, the custom material flag makes Bullet call the contact
    // callback. SetMaterial repeats this logic, so the two must change together.
    const PhysicsMaterial material = b.children.empty() ? PhysicsMaterial{} : shapes[b.children[0]].material;
    rb->setFriction(material.friction);
    rb->setRestitution(material.bounciness);
    rb->setUserIndex3(ObjectTag::Pack(material.frictionCombine, material.bounceCombine, mixedMaterials));
    if (mixedMaterials) rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    else rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);

    AddToWorld(b);
    for (uint32_t s : b.shapes)
        if (OwnsObject(shapes[s])) InsertShape(s);
    // Bullet's constraint frames are relative to the centre of mass, which may just have moved.
    for (uint32_t j : b.joints) UpdateJointFrames(joints[j]);
    if (b.type == BodyType::Dynamic) rb->activate(true);
}

void PhysicsWorldImpl::InsertShape(uint32_t slot) {
    ShapeRecord& s = shapes[slot];
    // Callers may pass any slot: disabled shapes, shapes already in the world and body children
    // fall out here. RebuildBody and RefreshShape count on that.
    if (!s.enabled || s.objectInWorld || !OwnsObject(s)) return;
    const BodyRecord* owner = s.body != kNoSlot ? &bodies[s.body] : nullptr;
    // This also holds for a mesh that is a trigger. The record stays valid, just without an object
    // in the world.
    if (owner && s.type == ShapeType::TriangleMesh && owner->type == BodyType::Dynamic) {
        Log::Error("Physics: " + Describe(*owner) +
                   " is dynamic, and a triangle mesh only collides on a static or kinematic body; the mesh is ignored");
        return;
    }
    // The object outlives RemoveShape and is used again, so everything below is set afresh on each
    // insertion. Shapes on a body use a massless rigid body, which can carry velocity; free ones
    // use a plain collision object.
    if (!s.object) {
        if (owner) s.object = std::make_unique<btRigidBody>(btScalar(0), nullptr, s.shape.get(), btVector3(0, 0, 0));
        else s.object = std::make_unique<btCollisionObject>();
    }
    btCollisionObject* object = s.object.get();
    object->setCollisionShape(s.shape.get());
    // A satellite of a dynamic body is kinematic to Bullet: it is carried along by its owner and
    // not pushed by contacts itself.
    const bool moving = owner && owner->type != BodyType::Static;
    int flags = moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Must come before setCollisionFlags, because a mass of 0 makes Bullet mark the body static,
    // which would stay set beside the kinematic flag.
    if (owner) static_cast<btRigidBody*>(object)->setMassProps(0, btVector3(0, 0, 0));
    object->setCollisionFlags(flags);
    // ShapeOfObject reads the first index: 0 or more names the shape directly. The second names
    // the owning body, or -1 for a free shape.
    object->setUserIndex(int(slot));
    object->setUserIndex2(owner ? int(s.body) : -1);
    object->setUserIndex3(ObjectTag::Pack(s.material.frictionCombine, s.material.bounceCombine, false));
    object->setUserPointer(this);
    object->setFriction(s.material.friction);
    object->setRestitution(s.material.bounciness);
    const btTransform local = ToBt(s.center, s.rotation);
    // For a shape without a body, centre and rotation are its world pose.
    const btTransform placed = owner ? BodyPose(*owner) * local : local;
    object->setWorldTransform(placed);
    // Bullet derives a kinematic object's velocity from the gap between its interpolation and
    // world transforms, so both start equal. Otherwise a reused object would seem to fly in from
    // its old place.
    object->setInterpolationWorldTransform(placed);
    const int group = int(1u << s.layer), mask = int(layerMatrix[s.layer]);
    if (owner) {
        auto* rb = static_cast<btRigidBody*>(object);
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        world->addRigidBody(rb, group, mask);
        // Only shapes with a body are listed, which lets FollowSatellites look up the owner
        // without a check.
        satellites.push_back(slot);
    } else {
        world->addCollisionObject(object, group, mask);
    }
    // Triggers stay awake so a sleeping body inside one still counts as inside; kinematic
    // satellites never sleep; static solids sleep.
    if (moving) object->forceActivationState(DISABLE_DEACTIVATION);
    else object->forceActivationState(s.trigger ? ACTIVE_TAG : ISLAND_SLEEPING);
    world->updateSingleAabb(object);
    s.objectInWorld = true;
}

void PhysicsWorldImpl::RemoveShape(uint32_t slot) {
    ShapeRecord& s = shapes[slot];
    if (!s.objectInWorld) return;
    // Has to run before the removal, while Bullet still knows the object's contacts; a sleeping
    // body that rested on it could otherwise stay hanging in the air.
    WakeTouching(s.object.get());
    // One call serves both kinds of object, as Bullet's dynamics world passes rigid bodies on to
    // removeRigidBody.
    world->removeCollisionObject(s.object.get());
    s.objectInWorld = false;
    auto it = std::find(satellites.begin(), satellites.end(), slot);
    if (it != satellites.end()) satellites.erase(it);
}

void PhysicsWorldImpl::PlaceSatellite(ShapeRecord& s, bool teleport) {
    if (s.body == kNoSlot || !s.objectInWorld) return;
    const BodyRecord& owner = bodies[s.body];
    const btTransform placed = BodyPose(owner) * ToBt(s.center, s.rotation);
    btCollisionObject* object = s.object.get();
    object->setWorldTransform(placed);
    // Moving both transforms leaves no gap to derive a velocity from. Without teleport the gap
    // stays: a move of 0.1 over a step of 1/60 reads as a speed of 6.
    if (teleport) object->setInterpolationWorldTransform(placed);
    world->updateSingleAabb(object);  // queries between steps see it where it is
}

void PhysicsWorldImpl::FollowSatellites() {
    // After the step, so queries see satellites where their bodies are and the next step's Bullet
    // derives their velocity from the body's motion. Kinematic owners place theirs when moved.
    for (uint32_t slot : satellites) {
        ShapeRecord& s = shapes[slot];
        const BodyRecord& owner = bodies[s.body];
        // A sleeping body has not moved, so its satellites are already in place.
        if (owner.type == BodyType::Dynamic && owner.rb->isActive()) PlaceSatellite(s, false);
    }
}

void PhysicsWorldImpl::DestroyShapeSlot(uint32_t slot, bool rebuildBody) {
    ShapeRecord& s = shapes[slot];
    // The order matters: leave the world, unlink from the owner, rebuild the owner, and only then
    // free the shape. With rebuildBody false, the owner's children and collision shape may still
    // refer to this slot, so the caller has to rebuild or drop the body itself.
    RemoveShape(slot);
    if (s.body != kNoSlot) {
        BodyRecord& owner = bodies[s.body];
        const bool wasChild = std::find(owner.children.begin(), owner.children.end(), slot) != owner.children.end();
        // Relies on the rule that a shape with a body is listed in that body's shapes, as
        // CreateShape sets up.
        owner.shapes.erase(std::find(owner.shapes.begin(), owner.shapes.end(), slot));
        if (wasChild && rebuildBody) RebuildBody(s.body);
    }
    // Released from the outside in: the object points at the shape, and the shape may point into
    // the mesh.
    s.object.reset();
    s.shape.reset();
    s.mesh.reset();
    s.body = kNoSlot;
    s.used = false;
    // The new generation lets a handle to the destroyed shape be told apart from one to the slot's
    // next shape.
    ++s.generation;
    freeShapes.push_back(slot);
}

// Maps a Bullet hit back to a shape slot. Objects made by InsertShape carry the slot themselves; a
// body's object leads to its children instead. A lone child is returned whatever the child index
// says, since there is no compound to index. Foreign objects, empty bodies and out-of-range
// indices give kNoSlot.
uint32_t PhysicsWorldImpl::ShapeOfObject(const btCollisionObject* object, int childIndex) const {
    const int own = object->getUserIndex();
    if (own >= 0) return uint32_t(own);
    const int bodySlot = object->getUserIndex2();
    if (bodySlot < 0 || !ObjectTag::IsOurs(object->getUserIndex3())) return kNoSlot;
    const BodyRecord& b = bodies[size_t(bodySlot)];
    if (b.children.size() == 1) return b.children[0];
    if (childIndex >= 0 && size_t(childIndex) < b.children.size()) return b.children[size_t(childIndex)];
    return kNoSlot;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld: shapes

namespace {

// Makes the world match a changed record. A shape on a body goes through a full rebuild, even a
// satellite, because the rebuild also takes satellites out and puts them back.
void RefreshShape(PhysicsWorldImpl& w, uint32_t slot) {
    ShapeRecord& s = w.shapes[slot];
    if (s.body != kNoSlot) {
        w.RebuildBody(s.body);
    } else {
        w.RemoveShape(slot);
        w.InsertShape(slot);
    }
}

std::string ShapeOwner(const PhysicsWorldImpl& w, const ShapeRecord& s) {
    return s.body == kNoSlot ? std::string("a static shape") : w.Describe(w.bodies[s.body]);
}

// Repairs values instead of refusing the material; the combine modes pass through unchanged. A
// bounciness of 1.5 becomes 1, -0.2 becomes 0, and NaN or infinity becomes 0.
PhysicsMaterial CheckedMaterial(const PhysicsMaterial& m, const std::string& owner) {
    PhysicsMaterial out = m;
    if (!std::isfinite(m.friction) || m.friction < 0.f) {
        Log::Error("Physics: material on " + owner + " has an invalid friction; using 0.6");
        out.friction = 0.6f;
    }
    if (!std::isfinite(m.bounciness) || m.bounciness < 0.f || m.bounciness > 1.f) {
        Log::Error("Physics: material on " + owner + " has a bounciness outside 0..1; clamped");
        out.bounciness = std::isfinite(m.bounciness) ? std::clamp(m.bounciness, 0.f, 1.f) : 0.f;
    }
    return out;
}

}  // namespace

// A null body makes a static shape placed in the world. A body handle that is not null but does
// not resolve returns a null id before any slot is taken. Bad layers, materials, poses and
// geometry are replaced by defaults, unlike in most setters, which keep the old value.
ShapeId PhysicsWorld::CreateShape(BodyId body, const ShapeDef& def) {
    PhysicsWorldImpl& w = *_impl;
    uint32_t owner = kNoSlot;
    if (!body.IsNull()) {
        if (!w.Body(body, "CreateShape")) return {};
        // Handles store the slot plus one.
        owner = body.index - 1;
    }
    uint32_t slot;
    if (!w.freeShapes.empty()) {
        slot = w.freeShapes.back();
        w.freeShapes.pop_back();
    } else {
        slot = uint32_t(w.shapes.size());
        w.shapes.emplace_back();
    }
    // Taken only after emplace_back, which can move the records and leave earlier references
    // dangling.
    ShapeRecord& s = w.shapes[slot];
    s.used = true;
    s.body = owner;
    s.userId = def.userId;
    s.trigger = def.isTrigger;
    s.enabled = def.enabled;
    const std::string ownerName = owner == kNoSlot ? std::string("a static shape") : w.Describe(w.bodies[owner]);
    s.layer = def.layer;
    if (def.layer < 0 || def.layer >= kPhysicsLayerCount) {
        Log::Error("Physics: shape on " + ownerName + " was given layer " + std::to_string(def.layer) + "; using 0");
        s.layer = 0;
    }
    s.material = CheckedMaterial(def.material, ownerName);
    s.center = def.center;
    s.rotation = def.rotation;
    // A quaternion of almost zero length has no direction, and normalizing it below would divide
    // by about zero.
    if (!Vec::IsFinite(def.center) || !Vec::IsFinite(def.rotation) || glm::dot(def.rotation, def.rotation) < 1e-12f) {
        Log::Error("Physics: shape on " + ownerName + " was given a pose that is not finite; using the identity");
        s.center = Vector3(0.f);
        s.rotation = Quaternion(1.f, 0.f, 0.f, 0.f);
    }
    s.rotation = glm::normalize(s.rotation);
    w.BuildGeometry(s, def.geometry, ownerName.c_str());

    if (owner != kNoSlot) {
        w.bodies[owner].shapes.push_back(slot);
        // A trigger or mesh adds nothing to the body's mass or centre, so inserting its own object
        // is enough; a solid shape changes both.
        if (w.OwnsObject(s)) w.InsertShape(slot);
        else w.RebuildBody(owner);
    } else {
        w.InsertShape(slot);
    }
    return w.ShapeHandle(slot);
}

void PhysicsWorld::DestroyShape(ShapeId id) {
    if (!_impl->Shape(id, "DestroyShape")) return;
    _impl->DestroyShapeSlot(id.index - 1, true);
}

bool PhysicsWorld::IsValid(ShapeId id) const { return _impl->Shape(id, nullptr) != nullptr; }

BodyId PhysicsWorld::GetShapeBody(ShapeId id) const {
    const ShapeRecord* s = _impl->Shape(id, "GetShapeBody");
    return s ? _impl->BodyHandle(s->body) : BodyId{};
}

ShapeType PhysicsWorld::GetShapeType(ShapeId id) const {
    const ShapeRecord* s = _impl->Shape(id, "GetShapeType");
    // A handle that does not resolve also reads as Box; IsValid tells the two apart.
    return s ? s->type : ShapeType::Box;
}

void PhysicsWorld::SetShapeGeometry(ShapeId id, const ShapeGeometry& geometry) {
    PhysicsWorldImpl& w = *_impl;
    ShapeRecord* s = w.Shape(id, "SetShapeGeometry");
    if (!s) return;
    const uint32_t slot = id.index - 1;
    // Checked before anything is touched, so a refusal leaves the shape working as it was and
    // BuildGeometry's fallback box is not used here.
    const std::string problem = CheckGeometry(geometry);
    if (!problem.empty()) {
        Log::Error("Physics: shape on " + ShapeOwner(w, *s) + " kept its geometry: " + problem);
        return;
    }
    // The old geometry stays alive until Bullet no longer refers to it.
    w.RemoveShape(slot);
    std::unique_ptr<btCollisionShape> oldShape = std::move(s->shape);
    std::unique_ptr<MeshData> oldMesh = std::move(s->mesh);
    w.BuildGeometry(*s, geometry, ShapeOwner(w, *s).c_str());
    // Needed even for a disabled shape, whose object is kept but skipped by InsertShape; it would
    // otherwise go on pointing at the old shape, freed when this method returns.
    if (s->object) s->object->setCollisionShape(s->shape.get());
    RefreshShape(w, slot);
}

void PhysicsWorld::SetShapeLocalPose(ShapeId id, const Vector3& center, const Quaternion& rotation) {
    PhysicsWorldImpl& w = *_impl;
    ShapeRecord* s = w.Shape(id, "SetShapeLocalPose");
    if (!s) return;
    if (!Vec::IsFinite(center) || !Vec::IsFinite(rotation) || glm::dot(rotation, rotation) < 1e-12f) {
        Log::Error("Physics: shape on " + ShapeOwner(w, *s) + " rejected a pose that is not finite");
        return;
    }
    s->center = center;
    s->rotation = glm::normalize(rotation);
    // A body child shifts the centre of mass, so it takes a rebuild. Shapes with their own object
    // are just moved, and one that is out of the world picks up the new pose when it is next
    // inserted.
    if (s->body != kNoSlot && !w.OwnsObject(*s)) {
        w.RebuildBody(s->body);
    } else if (s->objectInWorld) {
        if (s->body == kNoSlot) {
            const btTransform placed = ToBt(s->center, s->rotation);
            s->object->setWorldTransform(placed);
            s->object->setInterpolationWorldTransform(placed);
            w.world->updateSingleAabb(s->object.get());
            w.WakeTouching(s->object.get());
        } else {
            w.PlaceSatellite(*s, true);
        }
    }
}

Vector3 PhysicsWorld::GetShapeCenter(ShapeId id) const {
    const ShapeRecord* s = _impl->Shape(id, "GetShapeCenter");
    return s ? s->center : Vector3(0.f);
}

Quaternion PhysicsWorld::GetShapeRotation(ShapeId id) const {
    const ShapeRecord* s = _impl->Shape(id, "GetShapeRotation");
    return s ? s->rotation : Quaternion(1.f, 0.f, 0.f, 0.f);
}

bool PhysicsWorld::IsTrigger(ShapeId id) const {
    const ShapeRecord* s = _impl->Shape(id, "IsTrigger");
    return s && s->trigger;
}

void PhysicsWorld::SetTrigger(ShapeId id, bool isTrigger) {
    ShapeRecord* s = _impl->Shape(id, "SetTrigger");
    if (!s || s->trigger == isTrigger) return;
    const uint32_t slot = id.index - 1;
    // Done while the old flag is still set, and before the object is released below: Bullet's
    // world holds a bare pointer to it.
    _impl->RemoveShape(slot);
    s->trigger = isTrigger;
    // A satellite object and a body child are different kinds of Bullet object.
    if (s->body != kNoSlot) s->object.reset();
    RefreshShape(*_impl, slot);
}

bool PhysicsWorld::IsEnabled(ShapeId id) const {
    const ShapeRecord* s = _impl->Shape(id, "IsEnabled");
    return s && s->enabled;
}

void PhysicsWorld::SetEnabled(ShapeId id, bool enabled) {
    ShapeRecord* s = _impl->Shape(id, "SetEnabled");
    if (!s || s->enabled == enabled) return;
    s->enabled = enabled;
    // On a body, switching a solid shape on or off also shifts the centre of mass and inertia,
    // since only enabled shapes count.
    RefreshShape(*_impl, id.index - 1);
}

int PhysicsWorld::GetShapeLayer(ShapeId id) const {
    const ShapeRecord* s = _impl->Shape(id, "GetShapeLayer");
    return s ? s->layer : 0;
}

void PhysicsWorld::SetShapeLayer(ShapeId id, int layer) {
    ShapeRecord* s = _impl->Shape(id, "SetShapeLayer");
    if (!s || s->layer == layer) return;
    if (layer < 0 || layer >= kPhysicsLayerCount) {
        Log::Error("Physics: shape on " + ShapeOwner(*_impl, *s) + " rejected layer " + std::to_string(layer));
        return;
    }
    s->layer = layer;
    // Bullet takes the filter bits when an object is added, so the change needs a removal and a
    // new insertion.
    RefreshShape(*_impl, id.index - 1);
}

PhysicsMaterial PhysicsWorld::GetMaterial(ShapeId id) const {
    const ShapeRecord* s = _impl->Shape(id, "GetMaterial");
    return s ? s->material : PhysicsMaterial{};
}

void PhysicsWorld::SetMaterial(ShapeId id, const PhysicsMaterial& material) {
    PhysicsWorldImpl& w = *_impl;
    ShapeRecord* s = w.Shape(id, "SetMaterial");
    if (!s) return;
    s->material = CheckedMaterial(material, ShapeOwner(w, *s));
    // Materials change often (every phase of play), so no rebuild: only the values Bullet reads
    // when it next combines a contact.
    if (s->objectInWorld) {
        s->object->setFriction(s->material.friction);
        s->object->setRestitution(s->material.bounciness);
        // Never mixed, because an object of its own carries exactly one shape. A shape out of the
        // world gets its new values from InsertShape later.
        s->object->setUserIndex3(ObjectTag::Pack(s->material.frictionCombine, s->material.bounceCombine, false));
    }
    if (s->body != kNoSlot && w.SimulatedInBody(*s)) {
        BodyRecord& b = w.bodies[s->body];
        bool mixed = false;
        for (uint32_t c : b.children)
            if (!(w.shapes[c].material == w.shapes[b.children[0]].material)) mixed = true;
        // The body shows its first child's material, so changing a later child alters just the
        // mixed flag here. The list is not empty, as the shape itself is one of the children.
        const PhysicsMaterial& first = w.shapes[b.children[0]].material;
        btRigidBody* rb = b.rb.get();
        rb->setFriction(first.friction);
        rb->setRestitution(first.bounciness);
        rb->setUserIndex3(ObjectTag::Pack(first.frictionCombine, first.bounceCombine, mixed));
        if (mixed) rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        else rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    }
}

uint64_t PhysicsWorld::GetShapeUserId(ShapeId id) const {
    const ShapeRecord* s = _impl->Shape(id, "GetShapeUserId");
    // The 0 for an unresolved handle looks the same as a stored id of 0.
    return s ? s->userId : 0;
}

void PhysicsWorld::SetShapeUserId(ShapeId id, uint64_t userId) {
    ShapeRecord* s = _impl->Shape(id, "SetShapeUserId");
    if (s) s->userId = userId;
}

}  // namespace engine
