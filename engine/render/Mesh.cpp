/*
 * Keeps CPU vertex arrays, their cached bounds and the GL buffers made from them in step, and
 * bakes several posed meshes into one. Edits raise the version, which tells the renderer its
 * upload is stale; taking the vertices for editing also marks the bounds dirty, and GetBounds
 * recomputes them on demand. Copies leave GL handles behind while moves take them over, so each
 * set has one owner to delete it. CombineMeshes builds its result through the same Edit accessors.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <limits>

#include "engine/render/Gl.h"
#include "engine/render/GpuContext.h"

namespace engine {

Bounds Bounds::Transformed(const Matrix4& m) const {
    // Arvo's method: the new extents are the absolute matrix applied to the old extents.
    Vector3 c = Vector3(m * Vector4(center, 1.f));
    Vector3 e{0.f};
    // A quarter turn about z takes extents (2, 1, 1) to (1, 2, 1); without fabs, the matrix's -1
    // entry would give a negative extent. glm indexes by column first, hence m[col][row].
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) e[row] += std::fabs(m[col][row]) * extents[col];
    }
    return {c, e};
}

bool Bounds::Contains(const Vector3& p) const {
    Vector3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

Mesh::~Mesh() { ReleaseGpu(); }

// Version, serial and GPU handles are left to their initialisers: sharing handles would have both
// destructors delete the same buffers.
Mesh::Mesh(const Mesh& o)
    : name(o.name), _vertices(o._vertices), _normals(o._normals), _uv(o._uv), _colors(o._colors),
      _triangles(o._triangles), _bounds(o._bounds), _boundsDirty(o._boundsDirty) {}

Mesh& Mesh::operator=(const Mesh& o) {
    if (this == &o) return *this;
    name = o.name;
    _vertices = o._vertices;
    _normals = o._normals;
    _uv = o._uv;
    _colors = o._colors;
    _triangles = o._triangles;
    _bounds = o._bounds;
    _boundsDirty = o._boundsDirty;
    // Counts on from this mesh's own version, not the source's, which might equal the one already
    // uploaded here.
    ++_version;
    return *this;
}

Mesh::Mesh(Mesh&& o) noexcept
    : name(std::move(o.name)), _vertices(std::move(o._vertices)), _normals(std::move(o._normals)),
      _uv(std::move(o._uv)), _colors(std::move(o._colors)), _triangles(std::move(o._triangles)),
      _version(o._version), _bounds(o._bounds), _boundsDirty(o._boundsDirty), _gpu(o._gpu) {
    // Emptied so the source's destructor does not delete the buffers now owned here.
    o._gpu = {};
}

Mesh& Mesh::operator=(Mesh&& o) noexcept {
    if (this == &o) return *this;
    ReleaseGpu();
    name = std::move(o.name);
    _vertices = std::move(o._vertices);
    _normals = std::move(o._normals);
    _uv = std::move(o._uv);
    _colors = std::move(o._colors);
    _triangles = std::move(o._triangles);
    // Past both versions: this mesh's serial with a version it had before would pass for
    // arrays it no longer holds (the renderers' cached world bounds key on the two).
    _version = std::max(_version, o._version) + 1;
    _bounds = o._bounds;
    _boundsDirty = o._boundsDirty;
    _gpu = o._gpu;
    _gpu.version = 0;  // different arrays may sit in these buffers' place: upload again
    o._gpu = {};
    return *this;
}

void Mesh::ReleaseGpu() {
    if (gpu::IsLive(_gpu.generation)) {
        GLuint vaos[2] = {_gpu.vao, _gpu.shadowVao};
        GLuint buffers[2] = {_gpu.vbo, _gpu.ibo};
        glDeleteVertexArrays(2, vaos);
        glDeleteBuffers(2, buffers);
    }
    _gpu = {};
}

void Mesh::Clear() {
    _vertices.clear();
    _normals.clear();
    _uv.clear();
    _colors.clear();
    _triangles.clear();
    Touch(true);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3>& n = EditNormals();
    n.assign(_vertices.size(), Vector3{0.f});
    for (size_t i = 0; i + 2 < _triangles.size(); i += 3) {
        uint32_t a = _triangles[i], b = _triangles[i + 1], c = _triangles[i + 2];
        // A triangle with an index past the vertices is skipped, as it would read and write out of
        // bounds.
        if (a >= _vertices.size() || b >= _vertices.size() || c >= _vertices.size()) continue;
        // Clockwise front faces: (b - a) x (c - a) points out of the surface.
        Vector3 face = glm::cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
        // The cross product's length is twice the triangle's area, so larger faces weigh more
        // until the final normalise.
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    for (Vector3& v : n) v = Vec::Normalized(v);
}

const Bounds& Mesh::GetBounds() const {
    if (_boundsDirty) {
        _boundsDirty = false;
        if (_vertices.empty()) {
            _bounds = {};
        } else {
            // Starts inverted so the first vertex sets both corners; numeric_limits<float>::min()
            // is the smallest positive normal value, hence -max() for hi.
            Vector3 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
            for (const Vector3& v : _vertices) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            _bounds = Bounds::FromMinMax(lo, hi);
        }
    }
    return _bounds;
}

Mesh CombineMeshes(std::span<const MeshPart> parts) {
    Mesh out;
    std::vector<Vector3>& v = out.EditVertices();
    std::vector<Vector3>& n = out.EditNormals();
    std::vector<Vector2>& uv = out.EditUv();
    std::vector<Color>& col = out.EditColors();
    std::vector<uint32_t>& tri = out.EditTriangles();
    for (const MeshPart& part : parts) {
        if (!part.mesh) continue;
        const Mesh& m = *part.mesh;
        // Taken before this part's vertices go in: after a part of 4 vertices, the next part's
        // index 2 becomes 6.
        const auto base = static_cast<uint32_t>(v.size());
        // The inverse transpose keeps normals perpendicular under uneven scale, where the plain
        // matrix would tilt them.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.transform)));
        // Missing normals, uvs and colours are filled in per vertex, so the output's vertex arrays
        // stay the same length.
        for (size_t i = 0; i < m.Vertices().size(); ++i) {
            v.push_back(Vector3(part.transform * Vector4(m.Vertices()[i], 1.f)));
            n.push_back(i < m.Normals().size() ? Vec::Normalized(normalMatrix * m.Normals()[i]) : Vector3{0.f});
            uv.push_back(i < m.Uv().size() ? m.Uv()[i] : Vector2{0.f});
            Color c = i < m.Colors().size() ? m.Colors()[i] : Color::White();
            col.push_back({c.r * part.tint.r, c.g * part.tint.g, c.b * part.tint.b, c.a * part.tint.a});
        }
        // A mirroring pose turns the winding inside out; swap two corners to keep it outward.
        const bool mirrored = glm::determinant(glm::mat3(part.transform)) < 0.f;
        for (size_t i = 0; i + 2 < m.Triangles().size(); i += 3) {
            uint32_t a = m.Triangles()[i], b = m.Triangles()[i + 1], c = m.Triangles()[i + 2];
            tri.push_back(base + a);
            tri.push_back(base + (mirrored ? c : b));
            tri.push_back(base + (mirrored ? b : c));
        }
    }
    return out;
}

}  // namespace engine
