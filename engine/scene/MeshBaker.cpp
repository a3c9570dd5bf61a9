/*
 * Merges the meshes under a transform into one mesh, in world space or in the root's own space.
 * BakeMeshInto empties the output arrays, then Visit walks the hierarchy depth first and Add
 * appends each mesh with its pose and tint applied. The vertex arrays grow in step, one entry each
 * per vertex, so one index serves all of them.
 */
#include "engine/scene/MeshBaker.h"

#include "engine/core/GameObject.h"
#include "engine/scene/MeshRenderer.h"

namespace engine {

namespace {
struct Baker {
    const BakeOptions& options;
    Matrix4 toOutput;
    std::vector<Vector3>& v;
    std::vector<Vector3>& n;
    std::vector<Vector2>& uv;
    std::vector<Color>& col;
    std::vector<uint32_t>& tri;

    void Add(const Mesh& m, const Matrix4& pose, const Color& tint) {
        // Indices in the source mesh start at 0, so they are shifted by the vertices already
        // baked: after a 24-vertex mesh, index 2 becomes 26.
        const auto base = static_cast<uint32_t>(v.size());
        // The inverse transpose keeps normals perpendicular to the surface under uneven scale,
        // where the pose itself would tilt them.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(pose)));
        const auto& mv = m.Vertices();
        for (size_t i = 0; i < mv.size(); ++i) {
            v.push_back(Vector3(pose * Vector4(mv[i], 1.f)));
            // Missing attributes get defaults (normal up, uv zero, colour white), which keeps the
            // arrays equally long.
            n.push_back(i < m.Normals().size() ? Vec::Normalized(normalMatrix * m.Normals()[i]) : Vector3{0.f, 1.f, 0.f});
            uv.push_back(i < m.Uv().size() ? m.Uv()[i] : Vector2{0.f});
            const Color c = i < m.Colors().size() ? m.Colors()[i] : Color::White();
            col.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
        }
        // A mirroring pose turns the winding inside out; swap two corners to keep it outward.
        const bool mirrored = glm::determinant(glm::mat3(pose)) < 0.f;
        const auto& mt = m.Triangles();
        for (size_t i = 0; i + 2 < mt.size(); i += 3) {
            const uint32_t a = mt[i], b = mt[i + 1], c = mt[i + 2];
            // Without this test, a bad index plus base could point into another mesh's vertices.
            if (a >= mv.size() || b >= mv.size() || c >= mv.size()) continue;  // a broken triangle is dropped
            tri.push_back(base + a);
            // With x scaled by -1, triangle (0, 1, 2) is written as (0, 2, 1).
            tri.push_back(base + (mirrored ? c : b));
            tri.push_back(base + (mirrored ? b : c));
        }
    }

    void Visit(const GameObject& go) {
        // Returning here skips the whole subtree, since children of an inactive object are
        // inactive in the hierarchy too.
        if (!options.includeInactive && !go.activeInHierarchy()) return;
        const MeshRenderer* r = go.Get<MeshRenderer>();
        const MeshFilter* f = go.Get<MeshFilter>();
        // A disabled renderer drops only its own mesh; its children are still visited.
        if (r && f && f->activeMesh() && (options.includeInactive || r->enabled())) {
            Color tint = Color::White();
            if (options.tintByMaterialColor)
                if (const Material* m = r->activeMaterial()) tint = m->MainColor();
            Add(*f->activeMesh(), toOutput * go.transform().localToWorldMatrix(), tint);
        }
        for (const Transform* c : go.transform().children()) Visit(c->gameObject());
    }
};
}  // namespace

// `out` must not be a mesh used under root, because it is cleared before the walk reads anything.
// Clearing keeps the vectors' capacity, so repeated bakes into one mesh can reuse their memory.
void BakeMeshInto(const Transform& root, Mesh& out, const BakeOptions& options) {
    Baker b{options,
            options.worldSpace ? Matrix4{1.f} : root.worldToLocalMatrix(),
            out.EditVertices(),
            out.EditNormals(),
            out.EditUv(),
            out.EditColors(),
            out.EditTriangles()};
    b.v.clear();
    b.n.clear();
    b.uv.clear();
    b.col.clear();
    b.tri.clear();
    b.Visit(root.gameObject());
}

Mesh BakeMesh(const Transform& root, const BakeOptions& options) {
    Mesh out;
    BakeMeshInto(root, out, options);
    return out;
}

}  // namespace engine
