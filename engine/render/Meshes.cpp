/*
 * Generates primitive meshes on the CPU. Each generator clamps its subdivision counts where it has
 * them, then fills a local Builder with vertices and triangles, either directly or through Grid,
 * which samples a callable over the unit square, and Disc, which adds a flat cap. Shapes with
 * poles pass through DropDegenerate while the triangles are still in the Builder. Finish comes
 * last: it settles the winding from the normals and moves the arrays into the returned Mesh, so a
 * Builder serves one mesh and calls share no state.
 */
#include "engine/render/Meshes.h"

#include <algorithm>

namespace engine::Meshes {

namespace {

constexpr float kTau = 2.f * Mathf::PI;

// Collects vertices and triangles; Finish() turns every triangle so that it winds clockwise
// seen from the side its vertex normals point to, which keeps the generators free of
// hand-ordered corners.
struct Builder {
    // v, n and uv are parallel arrays grown together by Add, so one index names a whole vertex;
    // tri holds three such indices per triangle.
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<uint32_t> tri;

    uint32_t Add(const Vector3& p, const Vector3& normal, const Vector2& t) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<uint32_t>(v.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { tri.insert(tri.end(), {a, b, c}); }
    // Corners go around the outline, in either direction, because the split runs along the a-c
    // diagonal: 0, 1, 2, 3 becomes 0 1 2 and 0 2 3.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    Mesh Finish(const char* name) {
        for (size_t i = 0; i + 2 < tri.size(); i += 3) {
            uint32_t a = tri[i], b = tri[i + 1], c = tri[i + 2];
            // With a at the origin, b at (1,0,0) and c at (0,0,1) the cross product is (0,-1,0);
            // normals of +y give a dot of -3, so b and c swap. A zero-area triangle gives 0 and
            // keeps its order.
            Vector3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
            if (glm::dot(face, n[a] + n[b] + n[c]) < 0.f) std::swap(tri[i + 1], tri[i + 2]);
        }
        Mesh m;
        m.name = name;
        // The colours take their count from v, so this must come before v is moved away.
        m.SetColors(std::vector<Color>(v.size(), Color::White()));
        m.SetVertices(std::move(v));
        m.SetNormals(std::move(n));
        m.SetUv(std::move(uv));
        m.SetTriangles(std::move(tri));
        return m;
    }
};

// A grid of (columns + 1) x (rows + 1) vertices from `at(u, v)` with u, v in [0, 1].
template <typename F>
void Grid(Builder& b, int columns, int rows, F at) {
    // Indices start from what the builder already holds, so a grid can be added to other geometry.
    const auto first = static_cast<uint32_t>(b.v.size());
    for (int r = 0; r <= rows; ++r) {
        // Both ends are included, so on a closed surface the last column repeats the first one's
        // positions with u = 1 instead of 0, and the texture does not run backwards across the
        // seam. Both counts must be at least 1, as they are divisors.
        for (int c = 0; c <= columns; ++c) {
            float u = static_cast<float>(c) / columns, w = static_cast<float>(r) / rows;
            auto [p, normal] = at(u, w);
            b.Add(p, normal, {u, w});
        }
    }
    const auto stride = static_cast<uint32_t>(columns + 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // With 2 columns the stride is 3, so the cell at row 1, column 0 uses vertices 3, 4, 7
            // and 6 after first.
            uint32_t i = first + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
            b.Quad(i, i + 1, i + stride + 1, i + stride);
        }
    }
}

// Grid rows at a pole collapse to a point; their zero-area triangles are dropped.
void DropDegenerate(Builder& b, float scale) {
    std::vector<uint32_t> kept;
    kept.reserve(b.tri.size());
    for (size_t i = 0; i + 2 < b.tri.size(); i += 3) {
        Vector3 a = b.v[b.tri[i]], c = b.v[b.tri[i + 1]], d = b.v[b.tri[i + 2]];
        // The cross product's length is twice the area, so the limit grows with scale squared to
        // suit any size. It is not plain zero because the cosine at a pole comes out tiny rather
        // than exactly 0. Dropped triangles leave their vertices behind, which keeps the other
        // indices valid.
        if (glm::length(glm::cross(c - a, d - a)) > 1e-9f * scale * scale)
            kept.insert(kept.end(), {b.tri[i], b.tri[i + 1], b.tri[i + 2]});
    }
    b.tri = std::move(kept);
}

struct PointNormal {
    Vector3 p, n;
};

// A flat disc facing `up` (+1 or -1 on y) at height y.
void Disc(Builder& b, float radius, float y, float up, int segments) {
    const Vector3 normal{0.f, up, 0.f};
    uint32_t centre = b.Add({0.f, y, 0.f}, normal, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        float a = kTau * s / segments;
        float x = std::cos(a), z = std::sin(a);
        // The rim has its own vertices even where a side wall meets it, so the edge keeps two
        // separate normals. The uv maps the circle into the unit square: x = 1, z = 0 gives (1,
        // 0.5).
        uint32_t i = b.Add({x * radius, y, z * radius}, normal, {0.5f + 0.5f * x, 0.5f + 0.5f * z});
        if (s > 0) b.Tri(centre, i - 1, i);
    }
}

}  // namespace

Mesh Box(const Vector3& size) {
    Builder b;
    const Vector3 h = size * 0.5f;
    // Each face: its normal and two in-plane axes.
    const Vector3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const Vector3 n = f[0], u = f[1], w = f[2];
        // The products are per component, so each axis picks its own half extent. For size (2,4,6)
        // the +x face has c = (1,0,0), du = (0,0,3) and dw = (0,2,0), and its first corner is
        // (1,-2,-3).
        const Vector3 c = n * h;
        const Vector3 du = u * h, dw = w * h;
        uint32_t a = b.Add(c - du - dw, n, {0, 0});
        uint32_t bb = b.Add(c + du - dw, n, {1, 0});
        uint32_t cc = b.Add(c + du + dw, n, {1, 1});
        uint32_t d = b.Add(c - du + dw, n, {0, 1});
        b.Quad(a, bb, cc, d);
    }
    return b.Finish("Box");
}

Mesh Sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Builder b;
    Grid(b, segments, rings, [&](float u, float w) {
        // w runs from the bottom pole at -90 degrees to the top one at +90.
        float lat = Mathf::PI * (w - 0.5f), lon = kTau * u;
        Vector3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
        return PointNormal{n * radius, n};
    });
    DropDegenerate(b, radius);
    return b.Finish("Sphere");
}

Mesh Capsule(float radius, float height, int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    // A height below the diameter leaves no straight part, and the result is a sphere of the full
    // radius.
    const float half = std::max(height * 0.5f - radius, 0.f);  // half the straight part
    Builder b;
    // Latitude rows from the bottom pole to the top one; the equator appears twice (once per
    // cap) and the straight part stretches between those two rows.
    const int rows = capRings * 2 + 1;
    Grid(b, segments, rows, [&](float u, float w) {
        // Rounding recovers the whole row number from w, which is a float quotient. With capRings
        // = 8 there are rows 0 to 17: row 8 is the lower cap's equator, row 9 the upper one's,
        // both at latitude 0.
        int row = static_cast<int>(std::lround(w * rows));
        bool top = row > capRings;
        float lat = top ? Mathf::PI * 0.5f * (row - capRings - 1) / capRings
                        : Mathf::PI * 0.5f * (row - capRings) / capRings;
        float lon = kTau * u;
        Vector3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
        Vector3 p = n * radius + Vector3{0.f, top ? half : -half, 0.f};
        return PointNormal{p, n};
    });
    DropDegenerate(b, radius);
    return b.Finish("Capsule");
}

Mesh Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    const float h = height * 0.5f;
    // With a single row w is just 0 or 1, so the test picks the bottom or the top edge.
    Grid(b, segments, 1, [&](float u, float w) {
        float a = kTau * u;
        Vector3 n{std::cos(a), 0.f, std::sin(a)};
        return PointNormal{n * radius + Vector3{0.f, w < 0.5f ? -h : h, 0.f}, n};
    });
    Disc(b, radius, h, 1.f, segments);
    Disc(b, radius, -h, -1.f, segments);
    return b.Finish("Cylinder");
}

Mesh Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    const float h = height * 0.5f;
    // The side's normal leans up by the slope; the apex gets one vertex per segment so each
    // slice keeps its own normal there.
    const float slope = std::atan2(radius, height);
    for (int s = 0; s < segments; ++s) {
        float a0 = kTau * s / segments, a1 = kTau * (s + 1) / segments, am = (a0 + a1) * 0.5f;
        // For radius 0.5 and height 1 the slope is about 26.6 degrees, giving 0.894 outwards and
        // 0.447 up, which is perpendicular to the side.
        auto normal = [&](float a) {
            return Vector3{std::cos(a) * std::cos(slope), std::sin(slope), std::sin(a) * std::cos(slope)};
        };
        uint32_t p0 = b.Add({std::cos(a0) * radius, -h, std::sin(a0) * radius}, normal(a0), {float(s) / segments, 0});
        uint32_t p1 = b.Add({std::cos(a1) * radius, -h, std::sin(a1) * radius}, normal(a1),
                            {float(s + 1) / segments, 0});
        uint32_t apex = b.Add({0.f, h, 0.f}, normal(am), {(s + 0.5f) / segments, 1});
        b.Tri(p0, p1, apex);
    }
    Disc(b, radius, -h, -1.f, segments);
    return b.Finish("Cone");
}

Mesh Plane(float width, float depth, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    Builder b;
    Grid(b, subdivisions, subdivisions, [&](float u, float w) {
        return PointNormal{{(u - 0.5f) * width, 0.f, (w - 0.5f) * depth}, {0.f, 1.f, 0.f}};
    });
    return b.Finish("Plane");
}

Mesh Quad(float width, float height) {
    Builder b;
    const Vector3 n{0.f, 0.f, -1.f};
    uint32_t a = b.Add({-width * 0.5f, -height * 0.5f, 0.f}, n, {0, 0});
    uint32_t c = b.Add({width * 0.5f, -height * 0.5f, 0.f}, n, {1, 0});
    uint32_t d = b.Add({width * 0.5f, height * 0.5f, 0.f}, n, {1, 1});
    uint32_t e = b.Add({-width * 0.5f, height * 0.5f, 0.f}, n, {0, 1});
    b.Quad(a, c, d, e);
    return b.Finish("Quad");
}

}  // namespace engine::Meshes
