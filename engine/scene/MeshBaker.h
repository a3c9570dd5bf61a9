#pragma once
// Baking: the meshes of an object tree, posed as they stand right now, made into one mesh —
// a figure frozen into a single collider shape, or many static parts drawn as one.
//
// Every enabled MeshRenderer with a MeshFilter under `root` (root included) contributes its
// mesh, transformed into root's local space (or world space), optionally with its vertex
// colours multiplied by its material's main colour. BakeMeshInto refills a mesh the caller
// keeps, reusing its arrays, so re-baking every frame allocates nothing once they are big
// enough.
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"

namespace engine {

struct BakeOptions {
    bool worldSpace = false;          // world positions instead of root-local ones
    bool includeInactive = false;     // also objects and renderers that are switched off
    bool tintByMaterialColor = false;  // vertex colours times each renderer's "_Color"
};

void BakeMeshInto(const Transform& root, Mesh& out, const BakeOptions& options = {});
Mesh BakeMesh(const Transform& root, const BakeOptions& options = {});

}  // namespace engine
