#pragma once
// Mesh: vertex arrays on the CPU (positions, normals, uvs, colours, triangle indices) that
// game code may edit at any time; the renderer re-uploads a mesh whose arrays changed.
// Front faces wind clockwise seen from outside (left-handed space, like the engine's maths).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GpuContext.h"

namespace engine {

// An axis-aligned box.
struct Bounds {
    Vector3 center{0.f};
    Vector3 extents{0.f};  // half the size

    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.f; }
    static Bounds FromMinMax(const Vector3& min, const Vector3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    // The box around this box moved by `m`.
    Bounds Transformed(const Matrix4& m) const;
    bool Contains(const Vector3& p) const;
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    // A copy has the same arrays and its own (not yet made) GPU buffers.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(Mesh&& other) noexcept;

    std::string name;

    const std::vector<Vector3>& Vertices() const { return _vertices; }
    const std::vector<Vector3>& Normals() const { return _normals; }
    const std::vector<Vector2>& Uv() const { return _uv; }
    const std::vector<Color>& Colors() const { return _colors; }
    const std::vector<uint32_t>& Triangles() const { return _triangles; }

    // Writable arrays: taking one marks the mesh changed (re-uploaded before it is next drawn;
    // bounds recomputed when next asked for).
    std::vector<Vector3>& EditVertices() {
        Touch(true);
        return _vertices;
    }
    std::vector<Vector3>& EditNormals() {
        Touch(false);
        return _normals;
    }
    std::vector<Vector2>& EditUv() {
        Touch(false);
        return _uv;
    }
    std::vector<Color>& EditColors() {
        Touch(false);
        return _colors;
    }
    std::vector<uint32_t>& EditTriangles() {
        Touch(false);
        return _triangles;
    }

    void SetVertices(std::vector<Vector3> v) { EditVertices() = std::move(v); }
    void SetNormals(std::vector<Vector3> v) { EditNormals() = std::move(v); }
    void SetUv(std::vector<Vector2> v) { EditUv() = std::move(v); }
    void SetColors(std::vector<Color> v) { EditColors() = std::move(v); }
    void SetTriangles(std::vector<uint32_t> v) { EditTriangles() = std::move(v); }
    void Clear();

    int VertexCount() const { return static_cast<int>(_vertices.size()); }
    // Smooth normals from the triangles (area weighted), as a mesh made by hand needs.
    void RecalculateNormals();
    const Bounds& GetBounds() const;

    // Bumped by every edit; the renderer compares it with what it uploaded.
    uint64_t Version() const { return _version; }
    // This mesh's place in the order meshes were made (a copy is a new mesh, assignment keeps
    // it): what the renderer groups draws by.
    uint64_t Serial() const { return _serial; }

    // The renderer's buffers for this mesh (internal to engine/render).
    struct GpuBuffers {
        uint32_t generation = 0;
        uint32_t vao = 0, vbo = 0, ibo = 0, shadowVao = 0;
        uint64_t version = 0;
        int indexCount = 0;
    };
    GpuBuffers& Gpu() const { return _gpu; }

private:
    void Touch(bool geometry) {
        ++_version;
        if (geometry) _boundsDirty = true;
    }
    void ReleaseGpu();

    std::vector<Vector3> _vertices;
    std::vector<Vector3> _normals;
    std::vector<Vector2> _uv;
    std::vector<Color> _colors;
    std::vector<uint32_t> _triangles;
    uint64_t _version = 1;
    uint64_t _serial = gpu::NextSerial();
    mutable Bounds _bounds;
    mutable bool _boundsDirty = true;
    mutable GpuBuffers _gpu;
};

// One posed piece of a bake: a mesh, where it stands and a colour its vertex colours are
// multiplied by (so one material can carry a figure made of differently coloured parts).
struct MeshPart {
    const Mesh* mesh = nullptr;
    Matrix4 transform{1.f};
    Color tint = Color::White();
};

// One mesh made of all the parts in their poses (positions and normals transformed).
Mesh CombineMeshes(std::span<const MeshPart> parts);

}  // namespace engine
