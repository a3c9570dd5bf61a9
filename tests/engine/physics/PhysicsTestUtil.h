/*
 * Fills physics worlds with single-shape bodies and static ground, then advances them in equal
 * time steps. Each body builder creates the body first, since the shape is attached through the
 * returned id, and gives both the same user id, so a query hit can be recognised from either.
 */
#pragma once
// Small builders shared by the physics tests.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine::testing {

// Fifty steps make one simulated second.
inline constexpr float kDt = 0.02f;

inline WorldDef NoGravity() {
    WorldDef def;
    def.gravity = Vector3(0.f);
    return def;
}

inline BodyId Sphere(PhysicsWorld& w, const Vector3& at, float radius = 0.5f, float mass = 1.f, uint64_t user = 0,
                     BodyType type = BodyType::Dynamic) {
    BodyDef def;
    def.type = type;
    def.position = at;
    def.mass = mass;
    // Spin is left undamped here, while Box keeps the default drag.
    def.angularDrag = 0.f;
    def.userId = user;
    def.name = "sphere";
    const BodyId body = w.CreateBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::Sphere(radius);
    shape.userId = user;
    w.CreateShape(body, shape);
    return body;
}

inline BodyId Box(PhysicsWorld& w, const Vector3& at, const Vector3& half, float mass = 1.f, uint64_t user = 0,
                  BodyType type = BodyType::Dynamic) {
    BodyDef def;
    def.type = type;
    def.position = at;
    def.mass = mass;
    def.userId = user;
    def.name = "box";
    const BodyId body = w.CreateBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::Box(half);
    shape.userId = user;
    w.CreateShape(body, shape);
    return body;
}

// A static box without a body, top face at y = 0 by default.
inline ShapeId Ground(PhysicsWorld& w, uint64_t user = 1000, const Vector3& center = {0.f, -0.5f, 0.f},
                      const Vector3& half = {20.f, 0.5f, 20.f}) {
    ShapeDef shape;
    shape.geometry = ShapeGeometry::Box(half);
    shape.center = center;
    shape.userId = user;
    // The empty body id means no body: center is then the shape's position in the world.
    return w.CreateShape({}, shape);
}

inline void StepN(PhysicsWorld& w, int steps, float dt = kDt) {
    for (int i = 0; i < steps; ++i) w.Step(dt);
}

}  // namespace engine::testing
