/*
 * Holds an object's mesh and submits it for drawing, copying a shared mesh only when someone asks
 * to write to it. The renderer finds its filter through a cached reference and asks it for the
 * active mesh on each bounds query and draw, so a swapped mesh shows up without any notice. World
 * bounds are cached against the change counters of the transform and the mesh.
 */
#include "engine/scene/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateDigest.h"
#include "engine/render/Renderer.h"

namespace engine {

MeshFilter::MeshFilter(const MeshFilter& o)
    : Component(o), _mesh(o._owned && o._mesh ? std::make_shared<Mesh>(*o._mesh) : o._mesh), _owned(o._owned) {}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    _mesh = std::move(mesh);
    _owned = false;
}

// _owned is only set together with a non-null _mesh, so the dereference below holds. Do not keep
// the returned reference across SetSharedMesh or SetMesh, which replace the mesh behind it.
Mesh& MeshFilter::mesh() {
    if (!_owned) {
        _mesh = _mesh ? std::make_shared<Mesh>(*_mesh) : std::make_shared<Mesh>();
        _owned = true;
    }
    return *_mesh;
}

void MeshFilter::SetMesh(Mesh mesh) {
    _mesh = std::make_shared<Mesh>(std::move(mesh));
    _owned = true;
}

void MeshFilter::DigestState(StateDigest& d) const {
    const Mesh* m = activeMesh();
    d.Flag(m != nullptr);
    if (!m) return;
    d.Text(m->name);
    d.Int(m->VertexCount());
    d.Int(static_cast<int64_t>(m->Triangles().size()));
    const Bounds& b = m->GetBounds();
    d.Vec(b.center);
    d.Vec(b.extents);
}

MeshFilter* MeshRenderer::filter() const {
    if (MeshFilter* f = _filter.Get()) return f;
    _filter = gameObject().Get<MeshFilter>();
    return _filter.Get();
}

bool MeshRenderer::WorldBounds(Bounds& out) const {
    const MeshFilter* f = filter();
    const Mesh* mesh = f ? f->activeMesh() : nullptr;
    if (!mesh || mesh->Triangles().empty()) return false;
    const Transform& t = transform();
    const uint64_t stamp = t.changeStamp();
    // Swapping or editing a mesh leaves the transform's stamp alone, so the stamp by itself would
    // keep the old mesh's box.
    if (stamp != _boundsStamp || mesh->Serial() != _boundsSerial || mesh->Version() != _boundsVersion) {
        _worldBounds = mesh->GetBounds().Transformed(t.localToWorldMatrix());
        _boundsStamp = stamp;
        _boundsSerial = mesh->Serial();
        _boundsVersion = mesh->Version();
    }
    out = _worldBounds;
    return true;
}

void MeshRenderer::Draw(Renderer& renderer) {
    const MeshFilter* f = filter();
    const Mesh* mesh = f ? f->activeMesh() : nullptr;
    if (!mesh) return;
    // Going through material() here would give each renderer without a material a copy of its own.
    static const Material fallback;  // plain white, lit
    const Material* m = activeMaterial();
    renderer.DrawMesh(*mesh, m ? *m : fallback, transform().localToWorldMatrix(), castShadows, receiveShadows);
}

Material MeshRenderer::DefaultMaterial() const { return Material(ShaderKind::Lit); }

}  // namespace engine
