// Meshes, materials and fonts on the CPU: winding and normals of the procedural shapes,
// bakes, edits that mark a mesh changed, material properties, text layout, textures painted
// when first needed.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Meshes.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Holds a function rather than a finished Mesh, so the shape is built inside the running test and
// not while the suite is being registered.
struct ShapeCase {
    const char* name;
    std::function<Mesh()> make;
    Vector3 size;  // expected bounds size
};

class ProceduralMesh : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ProceduralMesh, ClosedShapesWindClockwiseOutwardsWithUnitNormals) {
    const Mesh m = GetParam().make();
    // Without this an empty mesh would pass, since the loop below would check nothing.
    ASSERT_FALSE(m.Triangles().empty());
    ASSERT_EQ(m.Normals().size(), m.Vertices().size());
    ASSERT_EQ(m.Uv().size(), m.Vertices().size());
    const auto& v = m.Vertices();
    const auto& t = m.Triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        // Has to come before the lookups below, which would otherwise read outside the vertex
        // array on a bad index.
        ASSERT_LT(std::max({t[i], t[i + 1], t[i + 2]}), v.size());
        Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        // In left-handed space this cross product points towards the side from which a, b, c run
        // clockwise. For (0,0,0), (0,1,0), (1,1,0) it is (0,0,-1), towards a viewer at negative z.
        // Its length is twice the triangle's area, so zero means a collapsed triangle.
        Vector3 face = glm::cross(b - a, c - a);
        ASSERT_GT(glm::length(face), 0.f) << GetParam().name << " triangle " << i / 3 << " is degenerate";
        // Convex shapes around the origin: every front face looks away from the centre.
        Vector3 centroid = (a + b + c) / 3.f;
        EXPECT_GT(glm::dot(face, centroid), 0.f) << GetParam().name << " triangle " << i / 3;
    }
    for (const Vector3& n : m.Normals()) EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);
    const Bounds& b = m.GetBounds();
    EXPECT_NEAR(glm::length(b.center), 0.f, 1e-4f);
    EXPECT_NEAR(b.Size().x, GetParam().size.x, 1e-3f);
    EXPECT_NEAR(b.Size().y, GetParam().size.y, 1e-3f);
    EXPECT_NEAR(b.Size().z, GetParam().size.z, 1e-3f);
}

// The last argument names each case after its shape, so a failure reads "capsule" rather than an
// index. GoogleTest needs these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Shapes, ProceduralMesh,
                         ::testing::Values(ShapeCase{"box", [] { return Meshes::Box({1, 2, 3}); }, {1, 2, 3}},
                                           ShapeCase{"sphere", [] { return Meshes::Sphere(); }, {1, 1, 1}},
                                           ShapeCase{"capsule", [] { return Meshes::Capsule(); }, {1, 2, 1}},
                                           ShapeCase{"cylinder", [] { return Meshes::Cylinder(); }, {1, 2, 1}},
                                           ShapeCase{"cone", [] { return Meshes::Cone(); }, {1, 1, 1}}),
                         [](const ::testing::TestParamInfo<ShapeCase>& i) { return std::string(i.param.name); });

TEST(ProceduralMesh, PlaneFacesUpAndQuadFacesTheDefaultCamera) {
    auto faceDir = [](const Mesh& m) {
        const auto& v = m.Vertices();
        const auto& t = m.Triangles();
        // The first triangle stands for the whole shape, which is enough for a flat mesh.
        return Vec::Normalized(glm::cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]));
    };
    EXPECT_NEAR(faceDir(Meshes::Plane()).y, 1.f, 1e-5f);
    EXPECT_NEAR(faceDir(Meshes::Quad()).z, -1.f, 1e-5f);
    // 10 by 10 cells with two triangles each make six indices per cell, 600 in all.
    EXPECT_EQ(Meshes::Plane(10, 10, 10).Triangles().size(), 10u * 10u * 6u);
}

TEST(Mesh, EditsBumpTheVersionAndMoveTheBounds) {
    Mesh m = Meshes::Box();
    const uint64_t v0 = m.Version();
    EXPECT_NEAR(m.GetBounds().Max().x, 0.5f, 1e-6f);
    // The positions are written through the returned reference, after EditVertices itself has
    // returned. The bounds read earlier must therefore be dropped and worked out again on the next
    // request: the box's edge at 0.5 then reads 10.5.
    for (Vector3& p : m.EditVertices()) p.x += 10.f;
    EXPECT_GT(m.Version(), v0);
    EXPECT_NEAR(m.GetBounds().Max().x, 10.5f, 1e-5f);
    // A copy has the same arrays but is independent of later edits.
    Mesh copy = m;
    // If the copy shared its arrays with m, this far corner would show up in the copy's bounds.
    m.EditVertices()[0] = {100, 100, 100};
    EXPECT_NEAR(copy.GetBounds().Max().x, 10.5f, 1e-5f);
}

TEST(Mesh, RecalculateNormalsPointOutOfClockwiseFaces) {
    Mesh m = Meshes::Box();
    // Zeroed first, so that a recalculation that did nothing would give dot products of 0 and
    // fail.
    m.EditNormals().assign(m.Vertices().size(), Vector3{0.f});
    m.RecalculateNormals();
    // The box is centred on the origin, so a vertex's own position points outwards and can be
    // compared with its normal.
    for (size_t i = 0; i < m.Vertices().size(); ++i) EXPECT_GT(glm::dot(m.Normals()[i], m.Vertices()[i]), 0.f);
}

TEST(CombineMeshes, PosesPartsTintsThemAndKeepsMirroredPartsOutward) {
    const Mesh box = Meshes::Box();
    // A scale of -1 on one axis reverses the winding, so the second part's triangles must be
    // turned round during the bake or its faces would point inwards.
    const MeshPart parts[] = {
        {&box, TRS({-2, 0, 0}, Quat::Identity(), Vector3{1.f}), Color::Red()},
        {&box, TRS({2, 0, 0}, Quat::Euler(0, 0, 90), Vector3{-1.f, 1.f, 1.f}), Color::Blue()},  // mirrored
    };
    const Mesh baked = CombineMeshes(parts);
    ASSERT_EQ(baked.VertexCount(), box.VertexCount() * 2);
    EXPECT_EQ(baked.Triangles().size(), box.Triangles().size() * 2);
    // Unit boxes centred at x = -2 and x = 2 reach half a unit further, and a quarter turn does
    // not change a cube's extent.
    EXPECT_NEAR(baked.GetBounds().Min().x, -2.5f, 1e-5f);
    EXPECT_NEAR(baked.GetBounds().Max().x, 2.5f, 1e-5f);
    EXPECT_EQ(baked.Colors().front(), Color::Red());
    EXPECT_EQ(baked.Colors().back(), Color::Blue());
    const auto& v = baked.Vertices();
    const auto& t = baked.Triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        // Relies on the parts being baked in array order: indices in the first half belong to the
        // red box, the rest to the blue one.
        Vector3 centre = i < box.Triangles().size() ? Vector3{-2, 0, 0} : Vector3{2, 0, 0};
        Vector3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        EXPECT_GT(glm::dot(face, (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 3.f - centre), 0.f) << i / 3;
        EXPECT_GT(glm::dot(baked.Normals()[t[i]], v[t[i]] - centre), 0.f);
    }
}

// Every way of getting at a painted texture's pixels paints them first, once, and then sees
// the painter's picture (reading the version included, so a draw uploads the painted pixels).
TEST(Texture, PaintedPixelsArePaintedOnceOnFirstUse) {
    struct Case {
        const char* use;
        std::function<void(Texture&)> touch;
    };
    const Case cases[] = {
        {"GetPixel", [](Texture& t) { t.GetPixel(0, 0); }},
        {"Pixels", [](Texture& t) { t.Pixels(); }},
        {"Version", [](Texture& t) { t.Version(); }},
        {"copy", [](Texture& t) { Texture copy(t); }},
        {"SetPixel", [](Texture& t) { t.SetPixel(2, 0, Color::Red()); }},
        {"Apply", [](Texture& t) { t.Apply(); }},
    };
    // A new texture for each case makes the access under test the very first use.
    for (const Case& c : cases) {
        int painted = 0;
        // The painter reads and writes the texture it is painting, so those calls must not start
        // the painting again; the counter would show it.
        auto t = Texture::Painted(3, 2, [&painted](Texture& into) {
            ++painted;
            EXPECT_EQ(into.GetPixel(1, 1).a, 0.f) << "starts cleared";
            into.SetPixel(1, 1, Color::White());
        });
        EXPECT_EQ(t->Width(), 3);
        EXPECT_EQ(t->Height(), 2);
        // Asking for the width and height above must not have painted anything.
        EXPECT_EQ(painted, 0) << c.use;
        c.touch(*t);
        EXPECT_EQ(painted, 1) << c.use;
        const uint64_t version = t->Version();
        EXPECT_EQ(t->GetPixel(1, 1).r, 1.f) << c.use;
        EXPECT_EQ(t->Pixels().size(), 3u * 2u * 4u) << c.use;
        // Plain reads leave the version alone; otherwise an unchanged texture would look edited.
        EXPECT_EQ(t->Version(), version) << c.use;
        EXPECT_EQ(painted, 1) << c.use;
    }
}

TEST(Material, NamedPropertiesWithFallbacksAndIndependentCopies) {
    Material m(ShaderKind::Sky);
    EXPECT_EQ(m.GetColor("_TopColor", Color::Green()), Color::Green());
    // The lookup with a fallback must not have stored that fallback.
    EXPECT_FALSE(m.HasColor("_TopColor"));
    m.SetColor("_TopColor", Color::Red());
    m.SetColor("_TopColor", Color::Blue());
    m.SetFloat("_HorizonHeight", 0.3f);
    EXPECT_EQ(m.GetColor("_TopColor"), Color::Blue());
    // Setting the same name twice replaces the value instead of adding a second entry.
    EXPECT_EQ(m.Colors().size(), 1u);
    EXPECT_FLOAT_EQ(m.GetFloat("_HorizonHeight"), 0.3f);
    EXPECT_EQ(m.MainColor(), Color::White());  // unset main colour reads white
    Material copy = m;
    copy.SetColor("_TopColor", Color::Black());
    EXPECT_EQ(m.GetColor("_TopColor"), Color::Blue());
}

// Loads the font afresh for each test. A failed assertion in SetUp keeps the test body from
// running, so the bodies can use the pointer unchecked.
class FontLayout : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font = Font::Load(LIFTLOAD_SOURCE_DIR "/assets/fonts/Comfortaa-Bold.ttf", &error);
        ASSERT_TRUE(font) << error;
    }
    std::shared_ptr<Font> font;
};

TEST_F(FontLayout, AlignsWrapsAndShrinksToFit) {
    std::vector<PlacedGlyph> g;
    TextLayoutOptions o;
    o.size = 40;
    o.align = TextAlign::Left;
    font->Layout("Hi", {100, 0, 400, 100}, o, g);
    ASSERT_EQ(g.size(), 2u);
    // The rect starts at x = 100 and is 400 wide, so left-aligned text begins near 100 and
    // right-aligned text ends near 500. The tolerance leaves room for the padding around a glyph's
    // quad.
    EXPECT_NEAR(g[0].x0, 100.f, 12.f);
    g.clear();
    o.align = TextAlign::Right;
    font->Layout("Hi", {100, 0, 400, 100}, o, g);
    EXPECT_NEAR(g.back().x1, 500.f, 12.f);

    // Wrapping: a narrow rect puts the second word on a lower line.
    g.clear();
    o.align = TextAlign::Left;
    font->Layout("Tap tap", {0, 0, 110, 200}, o, g);
    // Six letters and no glyph for the space, so g[3] is the first letter of the second word.
    ASSERT_EQ(g.size(), 6u);
    EXPECT_LT(g[3].y1, g[0].y0 + 10.f);

    // A word wider than the whole line is split where it overflows, never drawn past it.
    g.clear();
    font->Layout("Supercalifragilistic", {0, 0, 150, 400}, o, g);
    // Quads are larger than the letters by a padding given at kBaseSize, so it scales with the
    // text size; taking it off leaves the edge of the letter itself.
    const float pad = Font::kPadding * o.size / Font::kBaseSize;
    float lowest = g.front().y0;
    for (const PlacedGlyph& q : g) {
        EXPECT_LE(q.x1 - pad, 150.f + 0.5f);
        lowest = std::min(lowest, q.y0);
    }
    // Two lines sit about one line height apart, so a drop of more than one and a half needs a
    // third.
    EXPECT_LT(lowest, g.front().y0 - font->LineHeight(o.size) * 1.5f);  // three lines or more

    // Best fit: too long for one line of the rect at 80, it comes out smaller and inside.
    TextLayoutOptions fit;
    fit.size = 80;
    // With wrapping off, shrinking is the only way left to fit the width; Layout returns the size
    // it settled on.
    fit.wrap = false;
    fit.bestFit = true;
    g.clear();
    float used = font->Layout("MUCH TOO LONG", {0, 0, 300, 100}, fit, g);
    EXPECT_LT(used, 80.f);
    for (const PlacedGlyph& q : g) {
        EXPECT_GE(q.x0, -Font::kPadding * used / Font::kBaseSize - 1.f);
        EXPECT_LE(q.x1, 300.f + Font::kPadding * used / Font::kBaseSize + 1.f);
    }
}

TEST_F(FontLayout, MeasuresLinesAndSurvivesAnyBytes) {
    Vector2 one = font->Measure("Level", 50);
    Vector2 two = font->Measure("Level\nLevel", 50);
    EXPECT_NEAR(two.x, one.x, 1e-3f);
    // A newline adds exactly one line height, while the width stays that of the widest line.
    EXPECT_NEAR(two.y - one.y, font->LineHeight(50), 1e-3f);
    EXPECT_GT(font->Measure("Levels", 50).x, one.x);
    // Malformed UTF-8 and letters the font lacks lay out as something, never crash.
    std::vector<PlacedGlyph> g;
    TextLayoutOptions o;
    // The explicit length of 8 takes in two invalid bytes, " ok " and the first two bytes of a
    // three-byte sequence; a complete four-byte character follows directly. The letters "o" and
    // "k" alone account for the two glyphs required below.
    font->Layout(std::string("\xff\xfe ok \xe2\x82", 8) + "\xf0\x9f\x9a\x80", {0, 0, 500, 100}, o, g);
    EXPECT_GE(g.size(), 2u);
}

}  // namespace
}  // namespace engine
