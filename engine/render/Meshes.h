#pragma once
// Procedural meshes, centred on the origin, sized like the usual engine primitives (a unit
// box, a sphere of diameter 1, a capsule and a cylinder 2 tall and 1 across, a 10 x 10 plane).
// All have normals, uvs and white vertex colours, and may be edited like any mesh.
#include "engine/render/Mesh.h"

namespace engine::Meshes {

Mesh Box(const Vector3& size = Vector3{1.f});
Mesh Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Along y; `height` includes both caps.
Mesh Capsule(float radius = 0.5f, float height = 2.f, int segments = 24, int capRings = 8);
Mesh Cylinder(float radius = 0.5f, float height = 2.f, int segments = 24);
// Base at -height/2, apex at +height/2.
Mesh Cone(float radius = 0.5f, float height = 1.f, int segments = 24);
// In the xz plane facing +y, `subdivisions` quads along each side.
Mesh Plane(float width = 10.f, float depth = 10.f, int subdivisions = 10);
// In the xy plane facing -z (towards the default camera), 1 x 1.
Mesh Quad(float width = 1.f, float height = 1.f);

}  // namespace engine::Meshes
