#pragma once
// MeshFilter holds the mesh an object shows; MeshRenderer draws it with a material.
//
// A filter either shares a mesh (a procedural shape made once and used by many objects) or
// owns one: mesh() makes the filter's own copy the first time it is called, and edits to it
// (EditVertices...) change this object only. An owned mesh is freed with the filter.
//
//   auto box = std::make_shared<Mesh>(Meshes::Box());
//   go.Add<MeshFilter>().SetSharedMesh(box);
//   auto& r = go.Add<MeshRenderer>();
//   r.SetSharedMaterial(crateMaterial);
//   r.material().SetColor("_Color", Color::Red());  // this crate only
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Mesh.h"
#include "engine/scene/RenderComponent.h"

namespace engine {

class MeshFilter : public Component {
public:
    MeshFilter() = default;
    // A copy of an object owns a copy of an owned mesh, and shares a shared one.
    MeshFilter(const MeshFilter& o);
    MeshFilter& operator=(const MeshFilter&) = delete;

    const std::shared_ptr<Mesh>& sharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // The filter's own mesh, copied from the shared one on first call (empty if there was
    // none); writable.
    Mesh& mesh();
    // Makes `mesh` the filter's own.
    void SetMesh(Mesh mesh);
    bool ownsMesh() const { return _owned; }
    // What is drawn: the owned or shared mesh, or null.
    const Mesh* activeMesh() const { return _mesh.get(); }
    // The drawn mesh's name, size and bounds (its vertices are edited by game code).
    void DigestState(StateDigest& d) const override;

private:
    std::shared_ptr<Mesh> _mesh;
    bool _owned = false;
};

class MeshRenderer : public RenderComponent {
public:
    bool WorldBounds(Bounds& out) const override;
    void Draw(Renderer& renderer) override;

    // The filter on the same object (looked up once, and again if it goes).
    MeshFilter* filter() const;

protected:
    Material DefaultMaterial() const override;

private:
    mutable Ref<MeshFilter> _filter;
    // The last world bounds and what they were worked out from (the transform's change stamp,
    // the mesh's serial and version): the visibility check asks every frame, and most
    // renderers have neither moved nor been edited since the frame before.
    mutable Bounds _worldBounds;
    mutable uint64_t _boundsStamp = 0;
    mutable uint64_t _boundsSerial = 0;
    mutable uint64_t _boundsVersion = 0;
};

}  // namespace engine
