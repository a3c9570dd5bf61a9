/*
 * Two tables hold the colours and shapes of the looks, and the same entries feed both the 3D
 * dressing and the painted icons. A look's position in PassengerSkins() or RocketSkins() is also
 * its index into kOutfits or kPaints, so a list and its table must change together. The Dress
 * functions hang every look on the object at once, each piece with an observer holding that skin's
 * SkinData. RegisterSkinPictures hands over painters that run later, so they keep what they need
 * by value or refer to the constant tables. Baked meshes, the paint material and the registered
 * flag are held once per engine.
 */
#include "content/SkinContent.h"

#include <array>
#include <cmath>
#include <deque>

#include "content/Painter.h"
#include "content/PhysicsTemplates.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Meshes.h"
#include "engine/scene/SceneComponents.h"
#include "engine/ui/Image.h"
#include "game/skins/SkinHandlers.h"

namespace content {

using namespace engine;

namespace {

// ---------------------------------------------------------------- the looks

struct Outfit {
    bool own;  // the person's own clothes: the other fields are not used
    Color shirt, pants, shoes, hat, accent;
    Headwear headwear;
    Garment garment;
};

// In the order of PassengerSkins().
const std::array<Outfit, 6> kOutfits = {{
    {true, {}, {}, {}, {}, {}, Headwear::Cap, Garment::Casual},
    {false, Color::Hex(0xf4f6fb), Color::Hex(0xe3e7f0), Color::Hex(0x6b7280), Color::Hex(0xf4f6fb), Color::Hex(0xff8a2b),
     Headwear::Helmet, Garment::Spacesuit},
    {false, Color::Hex(0xfbfbf7), Color::Hex(0x3b3f6e), Color::Hex(0x2f2f3a), Color::Hex(0xfbfbf7), Color::Hex(0xff4b4b),
     Headwear::ChefHat, Garment::ChefJacket},
    {false, Color::Hex(0xfbfbf7), Color::Hex(0x3a3a4a), Color::Hex(0x6b3f2a), Color::Hex(0xe8443a), Color::Hex(0x2f5fd0),
     Headwear::Bandana, Garment::Striped},
    {false, Color::Hex(0x5b3fc9), Color::Hex(0x4a32a8), Color::Hex(0x3b2a6e), Color::Hex(0x4a32a8), Color::Hex(0xffc83d),
     Headwear::WizardHat, Garment::Robe},
    {false, Color::Hex(0xc0263f), Color::Hex(0x2c3e8c), Color::Hex(0x3a2418), Color::Hex(0xffc83d), Color::Hex(0xfbfbf7),
     Headwear::Crown, Garment::Royal},
}};

// Round and Twin are set out as four fins, Classic and Swept as three. In the icon, Classic and
// Twin share one outline.
enum class FinShape { Classic, Round, Swept, Twin };
// Both the mesh and the icon switch over these without a default, so a new pattern needs a case in
// each or it draws no stripes there.
enum class Stripes { Band, Rings, Checker, Chevron };

// One paint job. The stripe colour also goes on the small parts at the fins: the balls of Swept
// and the tubes of Twin.
struct Paint {
    bool paintedHull;  // over the white hull, or the white hull itself
    // The icon uses the hull colour even when paintedHull is false, so the classic entry needs a
    // real one although its mesh adds no hull.
    Color hull, nose, fins, stripe;
    // The shape of the fins; their colour is the field without the underscore.
    FinShape fins_;
    Stripes stripes;
};

// In the order of RocketSkins().
const std::array<Paint, 4> kPaints = {{
    {false, Color::Hex(0xf4f6fb), Color::Hex(0xff4b4b), Color::Hex(0xff4b4b), Color::Hex(0xff4b4b), FinShape::Classic,
     Stripes::Band},
    {true, Color::Hex(0xff9ec4), Color::Hex(0x5fe0c0), Color::Hex(0x5fe0c0), Color::Hex(0xfbfbf7), FinShape::Round,
     Stripes::Rings},
    {true, Color::Hex(0x24336e), Color::Hex(0xffc83d), Color::Hex(0xffc83d), Color::Hex(0xffc83d), FinShape::Swept,
     Stripes::Chevron},
    {true, Color::Hex(0x4f8a3a), Color::Hex(0xff8a2b), Color::Hex(0x2f5a26), Color::Hex(0x20242e), FinShape::Twin,
     Stripes::Checker},
}};

// Returns null after logging when the asset is missing or is not a SkinData, so one bad look does
// not stop the others from being built.
game::SkinData* LoadLook(const std::string& id) {
    game::SkinData* look = Resources::Load<game::SkinData>(SkinAssetPath(id));
    if (!look) Log::Error("skin content: the look '" + SkinAssetPath(id) + "' is missing or of another kind");
    return look;
}

// Adds the observer first and then gives it its look. After a failed load _visual is null, and the
// logged error names the asset.
template <class Observer>
void Observe(GameObject& go, const std::string& id) {
    go.Add<Observer>()._visual = LoadLook(id);
}

// The rocket's paint jobs, one mesh each with its colours in the vertex colours.
class Shapes {
public:
    // Takes the mesh over and records a part that points at the stored copy, with its placement
    // and a colour for the whole part.
    void Add(Mesh mesh, const Vector3& at, const Quaternion& rot, const Vector3& scale, const Color& c) {
        _meshes.push_back(std::move(mesh));
        _parts.push_back({&_meshes.back(), TRS(at, rot, scale), c});
    }
    // The parts point into this object's own meshes, so it has to run while the Shapes is alive;
    // the combined mesh is returned by value.
    Mesh Bake() { return CombineMeshes(_parts); }

private:
    // A deque, because adding at its end leaves earlier elements where they are. In a vector a
    // growth would move the meshes and leave the pointers in _parts dangling.
    std::deque<Mesh> _meshes;
    std::vector<MeshPart> _parts;
};

// The white hull is a cylinder of radius 0.75 from 0.4 to 3.6 with its nose cone above; paint
// sits just outside it.
constexpr float kPaintRadius = 0.765f;

// Builds one paint job around the rocket's y axis: hull if painted, nose, stripes, then fins, all
// baked into a single mesh. Stripes use radii slightly above the hull paint's 0.765 so that they
// lie over it instead of flickering in the same surface.
Mesh BakePaint(const Paint& p) {
    Shapes s;
    const Quaternion id = Quat::Identity();
    // 3.18 tall around y 2.0 reaches from 0.41 to 3.59, a hair inside the white hull's 0.4 to 3.6,
    // so the end faces do not coincide.
    if (p.paintedHull) s.Add(Meshes::Cylinder(kPaintRadius, 3.18f, 32), {0.f, 2.0f, 0.f}, id, Vector3{1.f}, p.hull);
    // 1.32 tall around y 4.26 reaches from the hull's top at 3.6 to a tip at 4.92. It is added for
    // the unpainted hull too.
    s.Add(Meshes::Cone(0.775f, 1.32f, 32), {0.f, 4.26f, 0.f}, id, Vector3{1.f}, p.nose);
    switch (p.stripes) {
    case Stripes::Band:
        s.Add(Meshes::Cylinder(0.78f, 0.25f, 32), {0.f, 1.0f, 0.f}, id, Vector3{1.f}, p.stripe);
        break;
    case Stripes::Rings:
        for (float y : {0.95f, 1.35f, 3.3f}) s.Add(Meshes::Cylinder(0.78f, 0.12f, 32), {0.f, y, 0.f}, id, Vector3{1.f}, p.stripe);
        // A ball on the very tip of the nose cone, at y 4.92.
        s.Add(Meshes::Sphere(0.14f, 16, 12), {0.f, 4.92f, 0.f}, id, Vector3{1.f}, p.stripe);
        break;
    case Stripes::Checker:
        // Sixteen steps of 22.5 degrees make the full turn. At radius 0.775 each step is about
        // 0.304 of arc, which a box 0.3 wide nearly fills.
        for (int i = 0; i < 16; ++i)
            for (int row = 0; row < 2; ++row) {
                // Even steps fill the lower row and odd ones the upper. The number of steps must
                // stay even, or the last and the first column would match where the ring closes.
                if ((i + row) % 2) continue;
                const float a = 22.5f * float(i);
                const Quaternion r = Quat::Euler(0.f, a, 0.f);
                // The offset is turned with the box, so each tile stands on the hull facing
                // outwards; the rows are centred at y 3.25 and 3.45.
                s.Add(Meshes::Box({0.3f, 0.2f, 0.04f}), r * Vector3{0.f, 0.f, 0.775f} + Vector3{0.f, 3.25f + 0.2f * row, 0.f}, r,
                      Vector3{1.f}, p.stripe);
            }
        s.Add(Meshes::Cylinder(0.78f, 0.08f, 32), {0.f, 1.0f, 0.f}, id, Vector3{1.f}, p.stripe);
        break;
    case Stripes::Chevron:
        // Two gold bands leaning either way meet at the front: a chevron towards the nose.
        for (float side : {-1.f, 1.f}) {
            // Tilting about z keeps the band's middle at y 1.15 in front and behind, while its
            // sides rise or drop by about 0.785 * sin(18°) = 0.24. The opposite tilts therefore
            // cross at the front.
            const Quaternion r = Quat::Euler(0.f, 0.f, side * 18.f);
            s.Add(Meshes::Cylinder(0.785f, 0.14f, 32), {0.f, 1.15f, 0.f}, r, {1.f, 1.f, 1.f}, p.stripe);
        }
        s.Add(Meshes::Cylinder(0.78f, 0.06f, 32), {0.f, 3.45f, 0.f}, id, Vector3{1.f}, p.stripe);
        break;
    }
    const int count = p.fins_ == FinShape::Round || p.fins_ == FinShape::Twin ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        // Three fins stand at 0, 120 and 240 degrees; four at 45, 135, 225 and 315, where the
        // extra 45 puts them on the diagonals.
        const float a = 360.f / float(count) * float(i) + (count == 4 ? 45.f : 0.f);
        // Each fin is laid out on the +z side and swung round y by this rotation, which turns its
        // offset and the part alike.
        const Quaternion r = Quat::Euler(0.f, a, 0.f);
        switch (p.fins_) {
        case FinShape::Classic:
            s.Add(Meshes::Box({0.12f, 1.0f, 0.8f}), r * Vector3{0.f, 0.f, 0.8f} + Vector3{0.f, 0.85f, 0.f}, r, Vector3{1.f}, p.fins);
            break;
        case FinShape::Round:
            // A sphere of radius 0.5 is 1 across, so the scale is the fin's size: 0.14 thick, 1.1
            // tall and 0.7 deep.
            s.Add(Meshes::Sphere(0.5f, 20, 14), r * Vector3{0.f, 0.f, 0.85f} + Vector3{0.f, 0.75f, 0.f}, r, {0.14f, 1.1f, 0.7f},
                  p.fins);
            break;
        case FinShape::Swept: {
            // Leaning back from the hull, longer than the classic fin.
            const Quaternion lean = r * Quat::Euler(-28.f, 0.f, 0.f);
            // The lean is applied in the fin's own frame before the swing round the hull, so every
            // fin tips the same way: its top towards the hull and its foot outwards.
            s.Add(Meshes::Box({0.1f, 1.35f, 0.6f}), r * Vector3{0.f, 0.f, 0.95f} + Vector3{0.f, 0.75f, 0.f}, lean, Vector3{1.f},
                  p.fins);
            // The ball sits at the foot of the leaning fin. Half its length, 0.675, tipped by 28
            // degrees puts the lower end near 1.27 out and 0.15 up, close to the ball's 1.3 and
            // 0.2.
            s.Add(Meshes::Sphere(0.09f, 12, 8), r * Vector3{0.f, 0.f, 1.3f} + Vector3{0.f, 0.2f, 0.f}, id, Vector3{1.f}, p.stripe);
            break;
        }
        case FinShape::Twin:
            s.Add(Meshes::Box({0.1f, 0.8f, 0.6f}), r * Vector3{0.f, 0.f, 0.85f} + Vector3{0.f, 0.75f, 0.f}, r, Vector3{1.f}, p.fins);
            // A tube along the fin's outer edge: the fin is 0.6 deep around 0.85, so it ends at
            // 1.15, where the tube stands.
            s.Add(Meshes::Cylinder(0.09f, 0.5f, 12), r * Vector3{0.f, 0.f, 1.15f} + Vector3{0.f, 0.55f, 0.f}, id, Vector3{1.f},
                  p.stripe);
            break;
        }
    }
    return s.Bake();
}

// The colours are in the vertices, so one lit material serves all the paint jobs. It is made on
// the first call for an engine and shared after that.
std::shared_ptr<Material>& PaintMaterial() {
    static PerEngine<std::shared_ptr<Material>> material;
    auto& m = material.Get();
    if (!m) {
        m = std::make_shared<Material>(ShaderKind::Lit);
        m->name = "RocketPaint";
    }
    return m;
}

// Bakes a paint job on its first use in an engine and shares the mesh with each later rocket. The
// index is not checked and must be valid for both kPaints and RocketSkins().
std::shared_ptr<Mesh> PaintMesh(size_t i) {
    static PerEngine<std::array<std::shared_ptr<Mesh>, kPaints.size()>> meshes;
    auto& m = meshes.Get()[i];
    if (!m) {
        m = std::make_shared<Mesh>(BakePaint(kPaints[i]));
        m->name = std::string("Paint_") + RocketSkins()[i].id;
    }
    return m;
}

// ---------------------------------------------------------------- icons

using look::Box;
using look::Circle;
using look::Convex;
using look::Painter;
using look::PaintedWhenShown;
using look::Star5;

// Scales the colour and keeps its alpha; a factor below 1 darkens.
Color Shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A passenger seen from the front, shoulders up, in the outfit.
std::shared_ptr<Texture> PaintPassenger(const PassengerLook& l, const std::string& name) {
    // The look is copied into the painter, which may run long after the caller's reference has
    // gone. Shapes are distances that are negative inside: max intersects, min joins, and
    // subtracting a number grows a shape by that many pixels. Later fills cover earlier ones, so
    // the order below is back to front, with y pointing up.
    return PaintedWhenShown(256, 256, name, [=](Painter& p) {
        const Color ink = Color::Hex(0x3b3f6e);
        const Vector2 head{128, 140};
        // Cut off round where the badge behind it ends.
        auto shoulders = [](Vector2 q) { return std::max(Box(q, {128, 20}, {92, 60}, 50), Circle(q, {128, 128}, 118)); };
        // Six pixels more all round make the ink outline. The clipping circle grows from 118 to
        // 124 with it, the radius of the badge.
        p.Fill([&](Vector2 q) { return shoulders(q) - 6.f; }, ink);
        p.Fill(shoulders, l.shirt);
        if (l.garment == Garment::Striped)
            for (float y : {12.f, 40.f, 68.f}) p.Fill([&](Vector2 q) { return std::max(shoulders(q), std::fabs(q.y - y) - 7.f); }, l.accent);
        if (l.garment == Garment::ChefJacket)
            for (float x : {108.f, 148.f})
                for (float y : {20.f, 50.f}) p.Fill([&](Vector2 q) { return Circle(q, {x, y}, 6); }, Shade(l.shirt, 0.7f));
        if (l.garment == Garment::Spacesuit) p.Fill([&](Vector2 q) { return Box(q, {128, 34}, {26, 18}, 5); }, l.accent);
        if (l.garment == Garment::Royal) p.Fill([&](Vector2 q) { return Box(q, {128, 76}, {72, 10}, 10); }, l.accent);
        if (l.garment == Garment::Robe)
            for (Vector2 at : {Vector2{96, 40}, Vector2{160, 24}, Vector2{140, 56}})
                p.Fill([&](Vector2 q) { return Star5(q, at, 11, 0.5f); }, l.accent);
        p.Fill([&](Vector2 q) { return Circle(q, head, 66); }, ink);
        p.Fill([&](Vector2 q) { return Circle(q, head, 60); }, l.skin);
        for (float side : {-1.f, 1.f}) {
            p.Fill([&](Vector2 q) { return Circle(q, head + Vector2{side * 22, 2}, 10); }, Color::Hex(0x26203a));
            p.Fill([&](Vector2 q) { return Circle(q, head + Vector2{side * 22 + 3, 6}, 3.5f); }, Color::White());
            p.Fill([&](Vector2 q) { return Circle(q, head + Vector2{side * 40, -16}, 9); }, Color::Hex(0xff8fa3, 0.7f));
        }
        // A ring 7 pixels thick, kept only below y 126: what is left of the circle is its lower
        // arc, the smile.
        p.Fill([&](Vector2 q) { return std::max(std::fabs(Circle(q, head + Vector2{0, -2}, 22)) - 3.5f, q.y - (head.y - 14)); },
               Color::Hex(0x5a2230));
        const Color hat = l.hat, accent = l.accent;
        // The dome several kinds of headwear share: a disc slightly wider than the face, cut off
        // below y 166 so that the eyes stay free.
        auto cap = [&](Vector2 q) { return std::max(Circle(q, head + Vector2{0, 6}, 64), head.y + 26 - q.y); };
        switch (l.headwear) {
        case Headwear::Cap:
            p.Fill(cap, hat);
            p.Fill([&](Vector2 q) { return Box(q, head + Vector2{34, 30}, {50, 8}, 8); }, accent);
            break;
        case Headwear::Buns:
        case Headwear::Quiff:
            p.Fill(cap, hat);
            // One ball serves both cases: the left bun, or a single quiff a little right of the
            // middle. The right bun follows only for Buns.
            p.Fill([&](Vector2 q) { return Circle(q, head + Vector2{l.headwear == Headwear::Buns ? -52.f : 10.f, 62}, 26); }, hat);
            if (l.headwear == Headwear::Buns) p.Fill([&](Vector2 q) { return Circle(q, head + Vector2{52, 62}, 26); }, hat);
            break;
        case Headwear::Beanie:
            p.Fill(cap, hat);
            p.Fill([&](Vector2 q) { return Box(q, head + Vector2{0, 30}, {64, 10}, 8); }, accent);
            p.Fill([&](Vector2 q) { return Circle(q, head + Vector2{0, 76}, 16); }, accent);
            break;
        case Headwear::PartyHat:
            p.Fill([&](Vector2 q) { return Convex(q, {head + Vector2{-40, 40}, head + Vector2{40, 40}, head + Vector2{0, 114}}); }, hat);
            p.Fill([&](Vector2 q) { return Circle(q, head + Vector2{0, 114}, 12); }, accent);
            break;
        case Headwear::Helmet:
            // A ring 18 pixels wide around the head, open below y 100. Being a ring and not a
            // disc, it leaves the face visible.
            p.Fill([&](Vector2 q) { return std::max(std::fabs(Circle(q, head, 74)) - 9.f, head.y - 40 - q.y); }, hat);
            for (float side : {-1.f, 1.f}) p.Fill([&](Vector2 q) { return Box(q, head + Vector2{side * 72, 0}, {12, 22}, 8); }, accent);
            p.Fill([&](Vector2 q) { return Circle(q, head + Vector2{40, 104}, 10); }, Color::Hex(0xff4b4b));
            break;
        case Headwear::ChefHat:
            p.Fill([&](Vector2 q) { return Box(q, head + Vector2{0, 50}, {56, 16}, 6); }, hat);
            p.Fill([&](Vector2 q) { return std::min({Circle(q, head + Vector2{-30, 82}, 32), Circle(q, head + Vector2{30, 82}, 32),
                                                     Circle(q, head + Vector2{0, 100}, 36)}); },
                   hat);
            p.Fill([&](Vector2 q) { return Box(q, head + Vector2{0, 40}, {57, 5}, 3); }, accent);
            break;
        case Headwear::Bandana:
            p.Fill(cap, hat);
            for (Vector2 at : {Vector2{-26, 44}, Vector2{18, 50}, Vector2{40, 34}})
                p.Fill([&](Vector2 q) { return Circle(q, head + at, 5); }, accent);
            // The patch is centred on the right eye, and its radius of 16 covers the eye's 10. It
            // has to come after the eyes are painted.
            p.Fill([&](Vector2 q) { return Circle(q, head + Vector2{22, 2}, 16); }, Color::Hex(0x26203a));
            break;
        case Headwear::WizardHat:
            p.Fill([&](Vector2 q) { return Box(q, head + Vector2{0, 40}, {86, 9}, 9); }, hat);
            p.Fill([&](Vector2 q) { return Convex(q, {head + Vector2{-46, 40}, head + Vector2{46, 40}, head + Vector2{18, 118}}); }, hat);
            p.Fill([&](Vector2 q) { return Star5(q, head + Vector2{4, 66}, 14, 0.5f); }, accent);
            p.Fill([&](Vector2 q) { return std::max(Circle(q, head + Vector2{0, -40}, 44), q.y - (head.y - 24)); }, Color::Hex(0xf4f6fb));
            break;
        case Headwear::Crown:
            p.Fill([&](Vector2 q) {
                return std::min(Box(q, head + Vector2{0, 54}, {50, 12}, 3),
                                Convex(q, {head + Vector2{-50, 50}, head + Vector2{50, 50}, head + Vector2{50, 96},
                                           head + Vector2{0, 70}, head + Vector2{-50, 96}}));
            }, hat);
            // The royal outfit's accent is the same off-white as its collar, so the jewel turns
            // red for it. The exact comparison works because both colours come from the same hex
            // value.
            p.Fill([&](Vector2 q) { return Circle(q, head + Vector2{0, 56}, 8); }, accent == Color::Hex(0xfbfbf7) ? Color::Hex(0xff4b4b) : accent);
            break;
        }
    });
}

// Paints a rocket from the same entry as its mesh, by the distance rules of PaintPassenger. The
// painter keeps its own copy of the paint.
std::shared_ptr<Texture> PaintRocketIcon(const Paint& paint, const std::string& name) {
    return PaintedWhenShown(256, 256, name, [=](Painter& p) {
        const Color ink = Color::Hex(0x3b3f6e);
        auto body = [](Vector2 q) {
            // The overlap of two discs of radius 174 centred at x 254 and x 2. It is 96 wide at y
            // 130, from 80 to 176, and comes to a point at y 250, since sqrt(174² - 126²) = 120.
            // Below y 62 it is cut flat.
            const float lens = std::max(Circle(q, {128.f + 126.f, 130.f}, 174.f), Circle(q, {128.f - 126.f, 130.f}, 174.f));
            return std::max(lens, 62.f - q.y);
        };
        auto leftFin = [&](Vector2 q) {
            if (paint.fins_ == FinShape::Round) return Circle(q, {78, 74}, 30) / 1.f;
            if (paint.fins_ == FinShape::Swept) return Convex(q, {{100, 118}, {46, 30}, {62, 22}, {104, 64}}) - 4.f;
            return Convex(q, {{100, 110}, {60, 60}, {60, 30}, {102, 60}}) - 4.f;
        };
        // Mirrors the point about x 128 instead of the shape, so the two fins cannot differ.
        auto rightFin = [&](Vector2 q) { return leftFin(Vector2{256.f - q.x, q.y}); };
        auto nozzle = [](Vector2 q) { return Box(q, {128, 56}, {24, 12}, 5); };
        // Joining the parts before growing them gives one outline round the whole silhouette, with
        // no ink lines between the parts.
        p.Fill([&](Vector2 q) { return std::min({body(q), leftFin(q), rightFin(q), nozzle(q)}) - 6.f; }, ink);
        p.Fill(nozzle, Color::Hex(0x6c7191));
        p.Fill(leftFin, paint.fins);
        p.Fill(rightFin, paint.fins);
        p.Fill(body, paint.hull);
        // The hull left of x 142 is darkened. The nose is filled afterwards and covers the shading
        // above y 190.
        p.Fill([&](Vector2 q) { return std::max(body(q), q.x - 142.f); }, Shade(paint.hull, 0.9f));
        p.Fill([&](Vector2 q) { return std::max(body(q), 190.f - q.y); }, paint.nose);
        switch (paint.stripes) {
        case Stripes::Band:
            p.Fill([&](Vector2 q) { return std::max(body(q), std::fabs(q.y - 90.f) - 8.f); }, paint.stripe);
            break;
        case Stripes::Rings:
            for (float y : {82.f, 104.f, 178.f}) p.Fill([&](Vector2 q) { return std::max(body(q), std::fabs(q.y - y) - 5.f); }, paint.stripe);
            break;
        case Stripes::Checker:
            p.Fill([&](Vector2 q) {
                // Squares of 14 pixels, painted where column plus row is even: at (130, 165) that
                // is 9 + 11 = 20, painted; at (130, 170) it is 9 + 12 = 21, left out. The band
                // runs from y 161 to 189, just under the nose.
                const bool dark = (int(std::floor(q.x / 14.f)) + int(std::floor(q.y / 14.f))) % 2 == 0;
                return std::max({body(q), std::fabs(q.y - 175.f) - 14.f, dark ? -1.f : 1.f});
            }, paint.stripe);
            break;
        case Stripes::Chevron:
            // The band's middle is at y 96 on the axis and falls half a pixel for each pixel
            // sideways, so it is at 86 when 20 pixels out: an arrow pointing at the nose.
            p.Fill([&](Vector2 q) { return std::max(body(q), std::fabs(q.y - 96.f - std::fabs(q.x - 128.f) * -0.5f) - 7.f); },
                   paint.stripe);
            break;
        }
        p.Fill([](Vector2 q) { return Circle(q, {128, 140}, 24); }, ink);
        p.Fill([](Vector2 q) { return Circle(q, {128, 140}, 17); }, Color::Hex(0x7fd3ff));
        p.Fill([](Vector2 q) { return Circle(q, {121, 147}, 5); }, Color(1, 1, 1, 0.9f));
    });
}

// A round badge behind an icon: a soft glow from the middle, rays, and a rim.
std::shared_ptr<Texture> PaintBackground(Color inner, Color outer, const std::string& name) {
    return PaintedWhenShown(256, 256, name, [=](Painter& p) {
        const Vector2 c{128, 128};
        p.Fill([&](Vector2 q) { return Circle(q, c, 124); }, Shade(outer, 0.8f));
        p.Each([&](Vector2 q) {
            const Vector2 d = q - c;
            // Distance in units of the glow's radius: 1 is 116 pixels out. The darker disc beneath
            // reaches 124, so 8 pixels of it remain as the rim.
            const float r = glm::length(d) / 116.f;
            if (r > 1.f) return Color::Clear();
            // The cosine peaks ten times a turn, giving ten rays. Scaling and clamping flatten
            // each peak, and a ray moves the colour at most 0.12 further towards the outer one.
            const float ray = std::clamp(std::cos(10.f * std::atan2(d.y, d.x)) * 2.f + 0.2f, 0.f, 1.f) * 0.12f;
            Color col = Color::LerpUnclamped(inner, outer, std::clamp(r * r + ray, 0.f, 1.f));
            // (1 - r) * 116 is the distance to the edge in pixels, so alpha is 0.5 on the edge and
            // full from half a pixel inside it: a smooth border.
            col.a = std::clamp((1.f - r) * 116.f + 0.5f, 0.f, 1.f);
            return col;
        });
    });
}

std::shared_ptr<Sprite> ToSprite(std::shared_ptr<Texture> t) {
    auto sprite = Sprite::Create(t, Rect{});
    sprite->name = t->name;
    return sprite;
}

}  // namespace

// Positions here pick the entry of kOutfits, and the IDs go into asset paths, icon names and
// object names. A new skin needs its outfit at the same position.
const std::vector<SkinLook>& PassengerSkins() {
    static const std::vector<SkinLook> skins = {{"PassengerCasual", "Casual"}, {"PassengerAstronaut", "Astronaut"},
                                                {"PassengerChef", "Chef"},     {"PassengerPirate", "Pirate"},
                                                {"PassengerWizard", "Wizard"}, {"PassengerRoyal", "Royal"}};
    return skins;
}

// PaintMesh and RegisterSkinPictures index kPaints by position in this list without a check, so it
// must not grow longer than that table.
const std::vector<SkinLook>& RocketSkins() {
    static const std::vector<SkinLook> skins = {
        {"RocketClassic", "Classic"}, {"RocketCandy", "Candy"}, {"RocketComet", "Comet"}, {"RocketRanger", "Ranger"}};
    return skins;
}

std::string SkinAssetPath(const std::string& id) { return "Skins/" + id; }
std::string SkinIconName(const std::string& id) { return "SkinIcon" + id; }

// An outfit number past the end wraps round: with six outfits, 7 gives the second one. The
// person's own clothes return the look untouched, name included.
PassengerLook OutfitOn(const PassengerLook& person, size_t outfit) {
    const Outfit& o = kOutfits[outfit % kOutfits.size()];
    if (o.own) return person;
    PassengerLook look = person;
    look.name = person.name + "/" + PassengerSkins()[outfit % kOutfits.size()].id;
    look.shirt = o.shirt;
    look.pants = o.pants;
    look.shoes = o.shoes;
    look.hat = o.hat;
    // For the spacesuit and the chef's jacket this is replaced below, so the accents in their
    // table entries never reach the look.
    look.accent = o.accent;
    look.headwear = o.headwear;
    look.garment = o.garment;
    // The astronauts' patches and the chefs' neckerchiefs take the person's own shirt colour, so
    // a row of them is still told apart.
    if (o.garment == Garment::Spacesuit || o.garment == Garment::ChefJacket) look.accent = person.shirt;
    return look;
}

// The body layer gets no observer and so does not depend on a skin. Each outfit is then added over
// it as separate pieces, which all observe the same skin.
void DressPassengerSkins(GameObject& ragdollRoot, const PassengerLook& person) {
    DressPassengerLayer(ragdollRoot, person, DressLayer::Body, "Body");
    const auto& skins = PassengerSkins();
    for (size_t i = 0; i < skins.size(); ++i) {
        const std::string id = skins[i].id;
        // The list of pieces may contain null entries, which get no observer.
        for (GameObject* piece : DressPassengerLayer(ragdollRoot, OutfitOn(person, i), DressLayer::Outfit, "Outfit_" + id))
            if (piece) Observe<game::PlayerSkinObserver>(*piece, id);
    }
}

// Adds one child per paint job, all present at once. Their meshes and material are shared, so
// another rocket bakes nothing anew.
void DressRocketSkins(GameObject& body) {
    const auto& skins = RocketSkins();
    for (size_t i = 0; i < skins.size(); ++i) {
        GameObject& go = body.CreateChild(std::string("Paint_") + skins[i].id);
        go.Add<MeshFilter>().SetSharedMesh(PaintMesh(i));
        go.Add<MeshRenderer>().SetSharedMaterial(PaintMaterial());
        Observe<game::RocketSkinObserver>(go, skins[i].id);
    }
}

// The flag is kept per engine, so a second engine in the same process registers its own pictures.
void RegisterSkinPictures() {
    static PerEngine<bool> registered;
    if (registered.Get()) return;
    registered.Get() = true;
    const auto& people = PassengerLooks();
    const auto& passengers = PassengerSkins();
    for (size_t i = 0; i < passengers.size(); ++i) {
        // Each icon wears its outfit on a different passenger of the cast.
        const std::string name = SkinIconName(passengers[i].id);
        // The outfit is put on now, and the finished look is copied into the painter. The
        // remainder lets a cast smaller than the number of skins be used again; the cast must not
        // be empty.
        const PassengerLook look = OutfitOn(people[i % people.size()], i);
        game::SkinPictures::Register(name, [look, name] { return ToSprite(PaintPassenger(look, name)); });
    }
    const auto& rockets = RocketSkins();
    for (size_t i = 0; i < rockets.size(); ++i) {
        const std::string name = SkinIconName(rockets[i].id);
        const Paint& paint = kPaints[i];
        // Keeping a reference is sound here because the entry belongs to the constant table, which
        // outlives the call; the name is a local and is copied.
        game::SkinPictures::Register(name, [&paint, name] { return ToSprite(PaintRocketIcon(paint, name)); });
    }
    game::SkinPictures::Register(kPassengerSkinBackground, [] {
        return ToSprite(PaintBackground(Color::Hex(0xbfe6ff), Color::Hex(0x4aa3ff), kPassengerSkinBackground));
    });
    game::SkinPictures::Register(kRocketSkinBackground, [] {
        return ToSprite(PaintBackground(Color::Hex(0xffe9a8), Color::Hex(0xff9a3c), kRocketSkinBackground));
    });
}

}  // namespace content
