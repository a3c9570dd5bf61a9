#include "content/CargoLooks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <utility>

#include "content/PhysicsTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/components/PhysicsComponents.h"
#include "engine/render/Meshes.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneComponents.h"
#include "game/belts/BeltConnector.h"
#include "game/belts/BeltParameters.h"

namespace content {

using namespace engine;

namespace {

Color Mix(const Color& a, const Color& b, float t) {
    Color c = Color::LerpUnclamped(a, b, t);
    c.a = 1.f;
    return c;
}
Color Shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// Collects posed, tinted shapes and bakes them into one mesh whose vertex colours carry the
// tints, so a whole bone's dressing is one draw with the shared white material.
class Baker {
public:
    void Add(Mesh mesh, const Matrix4& pose, const Color& tint) {
        _meshes.push_back(std::move(mesh));
        _parts.push_back({&_meshes.back(), _frame * pose, tint});
    }
    // Every shape added from now on is placed in this frame (to scale a designed group).
    void SetFrame(const Matrix4& frame) { _frame = frame; }
    // An ellipsoid given by its diameters.
    void Ellipsoid(const Vector3& centre, const Vector3& size, const Color& c, const Quaternion& rot = Quat::Identity(),
                   int segments = 16, int rings = 12) {
        Add(Meshes::Sphere(0.5f, segments, rings), TRS(centre, rot, size), c);
    }
    void Ball(const Vector3& centre, float radius, const Color& c, int segments = 16, int rings = 12) {
        Ellipsoid(centre, Vector3{radius * 2.f}, c, Quat::Identity(), segments, rings);
    }
    // A rounded tube from a to b: a capsule of the given radius whose cap centres are a and b.
    void Tube(const Vector3& a, const Vector3& b, float radius, const Color& c, int segments = 12) {
        const Vector3 d = b - a;
        const float length = glm::length(d);
        const Quaternion rot = length > 1e-6f ? Quaternion(Vector3{0, 1, 0}, d / length) : Quat::Identity();
        Add(Meshes::Capsule(radius, length + 2.f * radius, segments, 4), TRS((a + b) * 0.5f, rot, Vector3{1.f}), c);
    }
    // The upper half of an ellipsoid (its flat side down at `centre`), for hair and hats.
    void Dome(const Vector3& centre, const Vector3& size, const Color& c, const Quaternion& rot = Quat::Identity()) {
        Mesh m = Meshes::Sphere(0.5f, 20, 14);
        auto& v = m.EditVertices();
        auto& n = m.EditNormals();
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i].y < 0.f) {
                v[i].y = 0.f;
                n[i] = {0.f, -1.f, 0.f};
            }
        }
        Add(std::move(m), TRS(centre, rot, size), c);
    }
    void Block(const Vector3& centre, const Vector3& size, const Color& c, const Quaternion& rot = Quat::Identity()) {
        Add(Meshes::Box(size), TRS(centre, rot, Vector3{1.f}), c);
    }
    // A disc along y (a short cylinder), turned by `rot`.
    void Disc(const Vector3& centre, float radius, float thickness, const Color& c,
              const Quaternion& rot = Quat::Identity(), const Vector3& scale = Vector3{1.f}) {
        Add(Meshes::Cylinder(radius, thickness, 24), TRS(centre, rot, scale), c);
    }
    void Cone(const Vector3& centre, float radius, float height, const Color& c, const Quaternion& rot,
              int segments = 20, const Vector3& scale = Vector3{1.f}) {
        Add(Meshes::Cone(radius, height, segments), TRS(centre, rot, scale), c);
    }

    std::shared_ptr<Mesh> Bake(const std::string& name) {
        auto mesh = std::make_shared<Mesh>(CombineMeshes(_parts));
        mesh->name = name;
        _parts.clear();
        _meshes.clear();
        return mesh;
    }

private:
    Matrix4 _frame{1.f};
    std::deque<Mesh> _meshes;  // stable addresses for the parts
    std::vector<MeshPart> _parts;
};

// ---------------------------------------------------------------------------------------------
// Passengers. Offsets are from each bone's object (its joint) in the standing pose, matching the
// colliders of BuildHumanoidRagdoll: the shapes are a little plumper than the colliders, as a
// cartoon figure is, but centred where they are.

enum Bone { kPelvis, kLeftHips, kLeftKnee, kLeftFoot, kRightHips, kRightKnee, kRightFoot, kLeftArm, kLeftElbow,
            kRightArm, kRightElbow, kMiddleSpine, kHead };

constexpr float kHeadRadius = 0.15f;
constexpr float kHeadScale = 1.12f;
const Vector3 kHeadCentre{0.f, 0.14f, 0.f};  // from the neck joint

const Color kEyeWhite = Color::Hex(0xffffff);
const Color kPupil = Color::Hex(0x26203a);
const Color kMouth = Color::Hex(0x5a2230);
const Color kBlush = Color::Hex(0xff8fa3);

// A point on the face: (x, y) across the head seen from the front, lifted off the surface.
Vector3 FacePoint(float x, float y, float lift) {
    const float z = std::sqrt(std::max(kHeadRadius * kHeadRadius - x * x - y * y, 0.f));
    return kHeadCentre + Vector3{x, y, z + lift};
}

void Face(Baker& b, const PassengerLook& look) {
    b.Ball(kHeadCentre, kHeadRadius, look.skin, 24, 18);
    for (float side : {-1.f, 1.f}) {
        // Big eyes set wide and a little low read as friendly from far away.
        const float ex = side * 0.056f;
        b.Ellipsoid(FacePoint(ex, 0.012f, -0.014f), {0.066f, 0.08f, 0.05f}, kEyeWhite);
        const float px = ex - side * 0.004f;
        b.Ellipsoid(FacePoint(px, 0.004f, 0.004f), {0.04f, 0.05f, 0.03f}, kPupil);
        // The glint sits on the same side in both eyes, as one light would put it.
        b.Ball(FacePoint(px + 0.009f, 0.018f, 0.017f), 0.009f, kEyeWhite, 8, 6);
        b.Ellipsoid(FacePoint(side * 0.098f, -0.045f, -0.006f), {0.05f, 0.028f, 0.02f}, kBlush);
        b.Ellipsoid(kHeadCentre + Vector3{side * 0.145f, -0.01f, -0.01f}, {0.04f, 0.065f, 0.055f}, Shade(look.skin, 0.93f));
    }
    // The smile: a short arc of tube, corners up.
    constexpr int kSteps = 6;
    Vector3 previous{};
    for (int i = 0; i <= kSteps; ++i) {
        const float s = -1.f + 2.f * float(i) / kSteps;
        const Vector3 p = FacePoint(0.045f * s, -0.058f + 0.022f * s * s, 0.002f);
        if (i > 0) b.Tube(previous, p, 0.0085f, kMouth, 8);
        previous = p;
    }
}

// Short hair under a hat: a dome tipped back, so it shows at the nape and over the ears but
// leaves the face clear.
void HairUnderHat(Baker& b, const PassengerLook& look) {
    b.Dome(kHeadCentre + Vector3{0.f, 0.f, -0.01f}, Vector3{0.31f, 0.29f, 0.31f}, look.hair,
           Quat::Euler(-55.f, 0.f, 0.f));
}

void Headwear(Baker& b, const PassengerLook& look) {
    const Vector3 top = kHeadCentre;
    const Color hat = look.hat, accent = look.accent;
    if (look.headwear != Headwear::Buns && look.headwear != Headwear::Quiff && look.headwear != Headwear::Helmet)
        HairUnderHat(b, look);
    switch (look.headwear) {
    case Headwear::Cap: {
        const Quaternion tilt = Quat::Euler(-14.f, 0.f, 0.f);  // front raised, so the eyes show
        b.Dome(top + Vector3{0.f, 0.03f, -0.005f}, Vector3{0.325f, 0.3f, 0.325f}, hat, tilt);
        b.Disc(top + Vector3{0.f, 0.072f, 0.125f}, 0.095f, 0.014f, accent, Quat::Euler(-12.f, 0.f, 0.f),
               {1.f, 1.f, 0.9f});
        b.Ball(top + tilt * Vector3{0.f, 0.177f, 0.f}, 0.02f, accent, 10, 8);
        break;
    }
    case Headwear::Buns: {
        const Quaternion tilt = Quat::Euler(-26.f, 0.f, 0.f);
        b.Dome(top + Vector3{0.f, 0.012f, -0.01f}, Vector3{0.322f, 0.33f, 0.322f}, hat, tilt);
        for (float side : {-1.f, 1.f}) {
            b.Ball(top + Vector3{side * 0.105f, 0.135f, -0.03f}, 0.058f, hat);
            b.Ellipsoid(top + Vector3{side * 0.085f, 0.105f, -0.025f}, {0.05f, 0.03f, 0.05f}, accent,
                        Quat::Euler(0.f, 0.f, side * -40.f), 10, 8);
        }
        break;
    }
    case Headwear::Beanie: {
        const Quaternion tilt = Quat::Euler(-10.f, 0.f, 0.f);
        b.Dome(top + Vector3{0.f, 0.03f, -0.004f}, Vector3{0.33f, 0.36f, 0.33f}, hat, tilt);
        b.Disc(top + tilt * Vector3{0.f, 0.045f, 0.f}, 0.175f, 0.05f, accent, tilt);
        b.Ball(top + Vector3{0.f, 0.03f, -0.004f} + tilt * Vector3{0.f, 0.18f, 0.f}, 0.045f, accent);
        break;
    }
    case Headwear::Quiff: {
        const Quaternion tilt = Quat::Euler(-22.f, 0.f, 0.f);
        b.Dome(top + Vector3{0.f, 0.02f, -0.008f}, Vector3{0.318f, 0.3f, 0.318f}, hat, tilt);
        b.Ellipsoid(top + Vector3{0.02f, 0.14f, 0.075f}, {0.12f, 0.08f, 0.1f}, hat, Quat::Euler(-30.f, 0.f, 20.f));
        b.Ellipsoid(top + Vector3{0.045f, 0.165f, 0.1f}, {0.06f, 0.05f, 0.06f}, accent, Quat::Euler(-30.f, 0.f, 20.f),
                    10, 8);
        break;
    }
    case Headwear::PartyHat: {
        const Quaternion lean = Quat::Euler(0.f, 0.f, -12.f);
        const Vector3 base = top + Vector3{0.f, 0.12f, 0.f};
        constexpr float kRadius = 0.085f, kHeight = 0.21f;
        b.Cone(base + lean * Vector3{0.f, kHeight * 0.5f, 0.f}, kRadius, kHeight, hat, lean);
        for (float f : {0.2f, 0.55f}) {
            b.Disc(base + lean * Vector3{0.f, kHeight * f, 0.f}, kRadius * (1.f - f) + 0.005f, 0.03f, accent, lean);
        }
        b.Ball(base + lean * Vector3{0.f, kHeight, 0.f}, 0.032f, accent);
        break;
    }
    case Headwear::Helmet: {
        // Round the back and the top, leaving the face open; ear pieces and an antenna.
        b.Dome(top + Vector3{0.f, 0.f, -0.015f}, Vector3{0.35f, 0.36f, 0.35f}, hat, Quat::Euler(-62.f, 0.f, 0.f));
        for (float side : {-1.f, 1.f}) {
            b.Disc(top + Vector3{side * 0.158f, 0.f, -0.01f}, 0.055f, 0.04f, accent, Quat::Euler(0.f, 0.f, 90.f));
        }
        b.Tube(top + Vector3{0.08f, 0.15f, -0.05f}, top + Vector3{0.11f, 0.25f, -0.06f}, 0.008f, Shade(hat, 0.7f), 8);
        b.Ball(top + Vector3{0.11f, 0.26f, -0.06f}, 0.022f, Color::Hex(0xff4b4b), 10, 8);
        break;
    }
    case Headwear::ChefHat: {
        b.Disc(top + Vector3{0.f, 0.11f, -0.005f}, 0.15f, 0.07f, hat, Quat::Euler(-8.f, 0.f, 0.f));
        b.Add(Meshes::Cylinder(0.125f, 0.12f, 20), TRS(top + Vector3{0.f, 0.18f, -0.015f}, Quat::Euler(-8.f, 0.f, 0.f), Vector3{1.f}), hat);
        // The puffed top: a few balls pressed together, shaded where they meet.
        for (Vector3 at : {Vector3{-0.07f, 0.27f, -0.02f}, Vector3{0.07f, 0.27f, -0.02f}, Vector3{0.f, 0.29f, 0.05f},
                           Vector3{0.f, 0.29f, -0.08f}})
            b.Ball(top + at, 0.085f, Shade(hat, 0.96f));
        b.Ball(top + Vector3{0.f, 0.3f, -0.015f}, 0.1f, hat);
        b.Disc(top + Vector3{0.f, 0.105f, -0.003f}, 0.152f, 0.025f, accent, Quat::Euler(-8.f, 0.f, 0.f));
        break;
    }
    case Headwear::Bandana: {
        const Quaternion tilt = Quat::Euler(-20.f, 0.f, 0.f);
        b.Dome(top + Vector3{0.f, 0.035f, -0.008f}, Vector3{0.322f, 0.27f, 0.322f}, hat, tilt);
        for (Vector3 at : {Vector3{-0.05f, 0.09f, 0.115f}, Vector3{0.06f, 0.115f, 0.1f}, Vector3{0.f, 0.16f, 0.04f}})
            b.Ball(top + at, 0.014f, accent, 8, 6);
        b.Ball(top + Vector3{0.f, 0.02f, -0.165f}, 0.035f, hat, 10, 8);  // the knot
        b.Tube(top + Vector3{0.f, 0.01f, -0.17f}, top + Vector3{0.04f, -0.1f, -0.19f}, 0.02f, hat, 8);
        b.Tube(top + Vector3{0.f, 0.01f, -0.17f}, top + Vector3{-0.035f, -0.09f, -0.2f}, 0.02f, hat, 8);
        // A patch over the left eye on a thin strap.
        b.Ellipsoid(FacePoint(0.056f, 0.012f, 0.01f), {0.085f, 0.085f, 0.03f}, Color::Hex(0x26203a));
        b.Tube(FacePoint(0.02f, 0.09f, 0.004f), FacePoint(0.13f, -0.03f, 0.004f), 0.006f, Color::Hex(0x26203a), 6);
        break;
    }
    case Headwear::WizardHat: {
        const Quaternion lean = Quat::Euler(-10.f, 0.f, 14.f);
        const Vector3 base = top + Vector3{0.f, 0.1f, -0.01f};
        b.Disc(base, 0.24f, 0.02f, hat, Quat::Euler(-10.f, 0.f, 0.f));
        b.Cone(base + lean * Vector3{0.f, 0.15f, 0.f}, 0.15f, 0.3f, hat, lean);
        b.Cone(base + lean * Vector3{0.f, 0.3f, 0.f} + Vector3{-0.03f, 0.02f, 0.f}, 0.05f, 0.09f, hat,
               lean * Quat::Euler(0.f, 0.f, 40.f));
        b.Disc(base + Vector3{0.f, 0.02f, 0.f}, 0.15f, 0.03f, accent, Quat::Euler(-10.f, 0.f, 0.f));
        for (Vector3 at : {Vector3{0.04f, 0.13f, 0.1f}, Vector3{-0.05f, 0.21f, 0.07f}})
            b.Ball(base + lean * at, 0.018f, accent, 8, 6);
        // A white beard under the smile.
        b.Ellipsoid(kHeadCentre + Vector3{0.f, -0.12f, 0.085f}, {0.2f, 0.16f, 0.1f}, Color::Hex(0xf4f6fb));
        b.Ellipsoid(kHeadCentre + Vector3{0.f, -0.2f, 0.09f}, {0.11f, 0.12f, 0.07f}, Color::Hex(0xf4f6fb));
        break;
    }
    case Headwear::Crown: {
        const Vector3 base = top + Vector3{0.f, 0.12f, -0.01f};
        b.Add(Meshes::Cylinder(0.12f, 0.06f, 24), TRS(base, Quat::Identity(), Vector3{1.f}), hat);
        for (int i = 0; i < 5; ++i) {
            const Quaternion r = Quat::Euler(0.f, 72.f * float(i), 0.f);
            b.Cone(base + r * Vector3{0.f, 0.06f, 0.1f}, 0.035f, 0.08f, hat, r, 8);
            b.Ball(base + r * Vector3{0.f, 0.105f, 0.1f}, 0.016f, hat, 8, 6);
            b.Ball(base + r * Vector3{0.f, 0.f, 0.122f}, 0.018f, i % 2 ? Color::Hex(0x3fa9ff) : accent, 8, 6);
        }
        break;
    }
    }
}

// How much fuller an outfit's shapes are than the body under them: enough to cover it at a
// glance from the camera, little enough that the figure keeps its shape.
constexpr float kOutfitGrow = 0.008f;
// The plain base suit and socks of the bare body: a soft grey that reads as clothing, never as
// a missing texture.
const Color kBaseSuit = Color::Hex(0xc9cfdc);
const Color kBaseSock = Color::Hex(0x8f97aa);
const Color kGold = Color::Hex(0xffc83d);

// The details each cut of clothes adds on a bone, over the plain shapes; `g` is the outfit's
// fullness, so the details sit on the clothes and not inside them.
void GarmentDetails(Baker& b, int bone, const PassengerLook& look, float g) {
    const Color& accent = look.accent;
    switch (look.garment) {
    case Garment::Casual:
        if (bone == kMiddleSpine) b.Disc({0.f, 0.285f, 0.f}, 0.075f + g, 0.03f, Mix(look.shirt, Color::White(), 0.45f));
        break;
    case Garment::Spacesuit:
        if (bone == kMiddleSpine) {
            b.Disc({0.f, 0.285f, 0.f}, 0.09f + g, 0.045f, Shade(look.shirt, 0.85f));  // the helmet ring
            b.Block({0.f, 0.13f, 0.128f + g}, {0.15f, 0.11f, 0.03f}, accent);          // the chest panel
            for (float x : {-0.04f, 0.f, 0.04f})
                b.Ball({x, 0.13f, 0.146f + g}, 0.014f, x == 0.f ? Color::Hex(0xff4b4b) : Color::Hex(0x7fd3ff), 8, 6);
        }
        if (bone == kPelvis) b.Disc({0.f, 0.06f, 0.f}, 0.155f + g, 0.04f, accent);
        if (bone == kLeftElbow || bone == kRightElbow) {
            const float out = bone == kLeftElbow ? -0.018f : 0.018f;
            b.Ball({out, -0.255f, 0.01f}, 0.064f + g, accent);  // gloves
            b.Disc({out, -0.2f, 0.f}, 0.055f + g, 0.03f, accent);
        }
        if (bone == kLeftKnee || bone == kRightKnee) b.Ball({0.f, -0.01f, 0.035f}, 0.05f + g, accent, 10, 8);
        break;
    case Garment::ChefJacket:
        if (bone == kMiddleSpine) {
            for (float x : {-0.045f, 0.045f})
                for (float y : {0.05f, 0.12f, 0.19f}) b.Ball({x, y, 0.12f + g - (y - 0.12f) * (y - 0.12f) * 1.5f}, 0.013f, Shade(look.shirt, 0.7f), 8, 6);
            b.Ellipsoid({0.f, 0.27f, 0.075f + g}, {0.16f, 0.06f, 0.09f}, accent);  // the neckerchief
            b.Ellipsoid({0.f, 0.225f, 0.115f + g}, {0.05f, 0.07f, 0.03f}, accent);
        }
        break;
    case Garment::Striped:
        if (bone == kMiddleSpine) {
            // Rings round the chest, sized to the ellipsoid where they cross it.
            for (float y : {-0.01f, 0.06f, 0.13f, 0.2f}) {
                const float t = (y - 0.125f) / 0.19f;
                const float k = std::sqrt(std::max(1.f - t * t, 0.05f));
                b.Disc({0.f, y, 0.f}, 1.f, 0.024f, accent, Quat::Identity(), {0.166f * k + g + 0.004f, 1.f, 0.126f * k + g + 0.004f});
            }
            b.Disc({0.f, 0.285f, 0.f}, 0.075f + g, 0.03f, accent);
        }
        if (bone == kLeftArm || bone == kRightArm) {
            const float out = bone == kLeftArm ? -0.018f : 0.018f;
            for (float y : {-0.09f, -0.17f}) b.Disc({out, y, 0.f}, 0.056f + g, 0.024f, accent);
        }
        if (bone == kPelvis) {
            b.Disc({0.f, 0.055f, 0.f}, 1.f, 0.05f, look.hat, Quat::Identity(), {0.158f + g, 1.f, 0.122f + g});  // the sash
            b.Ellipsoid({0.1f, 0.01f, 0.08f + g}, {0.05f, 0.11f, 0.03f}, look.hat, Quat::Euler(0.f, 0.f, 15.f));
        }
        break;
    case Garment::Robe:
        if (bone == kPelvis) {
            // The robe flares from the waist to below the knees.
            b.Cone({0.f, -0.2f, 0.f}, 0.21f + g, 0.5f, look.pants, Quat::Identity(), 20, {1.f, 1.f, 0.85f});
            for (float a : {-40.f, 0.f, 40.f}) {
                const Quaternion r = Quat::Euler(0.f, a, 0.f);
                b.Ball(r * Vector3{0.f, -0.25f, 0.135f + g}, 0.016f, accent, 8, 6);
            }
        }
        if (bone == kMiddleSpine) {
            for (Vector3 at : {Vector3{-0.07f, 0.17f, 0.115f}, Vector3{0.06f, 0.08f, 0.125f}, Vector3{0.03f, 0.21f, 0.105f}})
                b.Ball(at + Vector3{0.f, 0.f, g}, 0.017f, accent, 8, 6);
            b.Disc({0.f, 0.285f, 0.f}, 0.08f + g, 0.03f, accent);
        }
        if (bone == kLeftElbow || bone == kRightElbow) {
            const float out = bone == kLeftElbow ? -0.018f : 0.018f;
            b.Cone({out, -0.17f, 0.f}, 0.075f + g, 0.1f, look.shirt, Quat::Identity(), 14);  // wide sleeves
        }
        break;
    case Garment::Royal:
        if (bone == kMiddleSpine) {
            // The cape hangs from the shoulders down the back, its edge in ermine white.
            b.Ellipsoid({0.f, 0.08f, -0.105f - g}, {0.36f, 0.5f, 0.07f}, look.hat, Quat::Euler(8.f, 0.f, 0.f), 20, 14);
            b.Ellipsoid({0.f, 0.27f, -0.02f - g}, {0.34f, 0.08f, 0.22f}, accent);
            for (float x : {-0.1f, 0.f, 0.1f}) b.Ball({x, 0.27f, 0.09f + g}, 0.013f, Color::Hex(0x26203a), 8, 6);
        }
        if (bone == kPelvis) b.Disc({0.f, 0.06f, 0.f}, 1.f, 0.045f, kGold, Quat::Identity(), {0.158f + g, 1.f, 0.122f + g});
        if (bone == kLeftElbow || bone == kRightElbow) {
            const float out = bone == kLeftElbow ? -0.018f : 0.018f;
            b.Disc({out, -0.19f, 0.f}, 0.056f + g, 0.035f, accent);  // ermine cuffs
        }
        break;
    }
}

std::shared_ptr<Mesh> BakeBone(int bone, const PassengerLook& look, DressLayer layer = DressLayer::Whole) {
    Baker b;
    // The body layer wears the base suit in the clothes' shapes; the outfit layer the clothes,
    // a little fuller; the whole figure both at once, as the clothes alone.
    const bool bodyParts = layer != DressLayer::Outfit, outfitParts = layer != DressLayer::Body;
    const float g = layer == DressLayer::Outfit ? kOutfitGrow : 0.f;
    const Color shirt = outfitParts ? look.shirt : kBaseSuit;
    const Color pants = outfitParts ? look.pants : kBaseSuit;
    const Color shoes = outfitParts ? look.shoes : kBaseSock;
    switch (bone) {
    case kPelvis:
        b.Ellipsoid({0.f, -0.02f, 0.f}, {0.3f + 2.f * g, 0.22f + 2.f * g, 0.23f + 2.f * g}, pants, Quat::Identity(), 20, 14);
        break;
    case kLeftHips:
    case kRightHips:
        b.Tube({0.f, -0.045f, 0.f}, {0.f, -0.26f, 0.f}, 0.07f + g, pants);
        break;
    case kLeftKnee:
    case kRightKnee:
        b.Tube({0.f, -0.02f, 0.f}, {0.f, -0.24f, 0.f}, 0.064f + g, pants);
        break;
    case kLeftFoot:
    case kRightFoot:
        b.Ellipsoid({0.f, -0.004f, 0.045f}, {0.135f + 2.f * g, 0.1f + 2.f * g, 0.22f + 2.f * g}, shoes);
        break;
    case kLeftArm:
    case kRightArm: {
        // A touch outwards of the collider, so the plump chest does not swallow the shoulder.
        const float out = bone == kLeftArm ? -0.018f : 0.018f;
        b.Ball({out, -0.01f, 0.f}, 0.062f + g, shirt);
        b.Tube({out, -0.03f, 0.f}, {out, -0.24f, 0.f}, 0.053f + g, shirt);
        break;
    }
    case kLeftElbow:
    case kRightElbow: {
        const float out = bone == kLeftElbow ? -0.018f : 0.018f;
        b.Tube({out, 0.f, 0.f}, {out, -0.2f, 0.f}, 0.047f + g, shirt);
        if (bodyParts) b.Ball({out, -0.255f, 0.01f}, 0.064f, look.skin);
        break;
    }
    case kMiddleSpine:
        b.Ellipsoid({0.f, 0.125f, 0.f}, {0.33f + 2.f * g, 0.38f + 2.f * g, 0.25f + 2.f * g}, shirt, Quat::Identity(), 20, 14);
        if (!outfitParts) b.Disc({0.f, 0.285f, 0.f}, 0.075f, 0.03f, Shade(kBaseSuit, 0.9f));
        break;
    case kHead:
        // Designed at a radius of 0.15, then grown about the chin so the neck still meets it:
        // a big head is most of what makes the figure read as cute.
        b.SetFrame(TRS({0.f, -0.01f, 0.f}, Quat::Identity(), Vector3{kHeadScale}) *
                   TRS({0.f, 0.01f, 0.f}, Quat::Identity(), Vector3{1.f}));
        if (bodyParts) Face(b, look);
        if (outfitParts) Headwear(b, look);
        break;
    default:
        break;
    }
    if (outfitParts) GarmentDetails(b, bone, look, g);
    static constexpr const char* kLayerNames[] = {"", "/Body", "/Outfit"};
    return b.Bake(look.name + kLayerNames[int(layer)] + "/" + kRagdollBoneNames[size_t(bone)]);
}

// ---------------------------------------------------------------------------------------------
// Crates, one mesh each, drawn flat-shaded like the rest of the props.

void FrameBeams(Baker& b, float s, float t, const Color& c) {
    const float h = s * 0.5f, e = s * 0.012f;
    const float off = h - t * 0.5f + e;
    for (int axis = 0; axis < 3; ++axis) {
        for (float u : {-1.f, 1.f}) {
            for (float w : {-1.f, 1.f}) {
                Vector3 centre{0.f}, size{t};
                centre[(axis + 1) % 3] = u * off;
                centre[(axis + 2) % 3] = w * off;
                size[axis] = s + 2.f * e;
                b.Block(centre, size, c);
            }
        }
    }
}

// The face of the box whose normal is +axis (sign > 0) or -axis: its centre and a rotation
// that takes +z onto the outward normal, for details laid on it.
std::pair<Vector3, Quaternion> FaceFrame(int axis, float sign, float h) {
    Vector3 n{0.f};
    n[axis] = sign;
    const Vector3 up = axis == 1 ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
    return {n * h, Quat::LookRotation(n, up)};
}

void WoodCrate(Baker& b, float s) {
    const Color plank = Color::Hex(0xe0a866), frame = Color::Hex(0xa8662e), seam = Color::Hex(0x8a4f22);
    const float h = s * 0.5f, t = s * 0.15f;
    b.Block(Vector3{0.f}, Vector3{s * 0.99f}, plank);
    FrameBeams(b, s, t, frame);
    const float inner = s - 2.f * t;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.f, 1.f}) {
            auto [centre, rot] = FaceFrame(axis, sign, h);
            // Two grooves between three slats, and a brace across the side faces.
            for (float y : {-inner / 6.f, inner / 6.f})
                b.Block(centre + rot * Vector3{0.f, y, 0.f}, {inner, s * 0.014f, s * 0.012f}, seam, rot);
            if (axis != 1) {
                b.Block(centre + rot * Vector3{0.f, 0.f, s * 0.008f}, {inner * 1.38f, t * 0.75f, s * 0.03f}, frame,
                        rot * Quat::Euler(0.f, 0.f, 45.f));
            }
        }
    }
}

void CardboardBox(Baker& b, float s) {
    const Color board = Color::Hex(0xd2a46a), seam = Color::Hex(0xa97c45), tape = Color::Hex(0xf0d7a2),
                label = Color::Hex(0xfbfbf7), ink = Color::Hex(0xe8443a);
    const float h = s * 0.5f, e = s * 0.01f;
    b.Block(Vector3{0.f}, Vector3{s}, board);
    // The flaps meet along x on the top; the tape runs over the seam and down two sides.
    b.Block({0.f, h + e * 0.3f, 0.f}, {s * 0.98f, e, s * 0.014f}, seam);
    b.Block({0.f, h + e * 0.6f, 0.f}, {s + 2.f * e, e, s * 0.24f}, tape);
    for (float x : {-1.f, 1.f}) b.Block({x * (h + e * 0.5f), h - s * 0.16f, 0.f}, {e, s * 0.32f, s * 0.24f}, tape);
    // A "this way up" label on the front and back: two red arrows on white.
    for (float sign : {-1.f, 1.f}) {
        auto [centre, rot] = FaceFrame(2, sign, h);
        b.Block(centre + rot * Vector3{0.f, -s * 0.08f, e * 0.5f}, {s * 0.42f, s * 0.3f, e}, label, rot);
        for (float x : {-s * 0.09f, s * 0.09f}) {
            b.Block(centre + rot * Vector3{x, -s * 0.12f, e * 1.2f}, {s * 0.035f, s * 0.12f, e}, ink, rot);
            // A flattened three-sided cone is a triangle: the arrow's head.
            b.Cone(centre + rot * Vector3{x, -s * 0.03f, e * 1.2f}, s * 0.06f, s * 0.08f, ink, rot, 3,
                   {1.f, 1.f, 0.1f});
        }
    }
}

void PaintedCrate(Baker& b, float s, int variant) {
    static constexpr std::array<unsigned, 4> kPaints = {0x3fa9ff, 0xff5a5a, 0x34c46a, 0xffc83d};
    const Color paint = Color::Hex(kPaints[size_t(variant) % kPaints.size()]);
    const Color strap = Color::Hex(0xfbfbf7), metal = Color::Hex(0xb8c2cf);
    const float h = s * 0.5f, e = s * 0.014f, c = s * 0.2f;
    b.Block(Vector3{0.f}, Vector3{s}, paint);
    for (float x : {-s * 0.26f, s * 0.26f}) b.Block({x, 0.f, 0.f}, {s * 0.11f, s + 2.f * e, s + 2.f * e}, strap);
    for (float x : {-1.f, 1.f})
        for (float y : {-1.f, 1.f})
            for (float z : {-1.f, 1.f})
                b.Block({x * (h - c * 0.5f + e * 1.5f), y * (h - c * 0.5f + e * 1.5f), z * (h - c * 0.5f + e * 1.5f)},
                        Vector3{c}, metal);
    // A round badge front and back, where the camera sees it.
    for (float sign : {-1.f, 1.f}) {
        auto [centre, rot] = FaceFrame(2, sign, h);
        b.Disc(centre + rot * Vector3{0.f, 0.f, e}, s * 0.13f, e * 2.f, strap, rot * Quat::Euler(90.f, 0.f, 0.f));
        b.Disc(centre + rot * Vector3{0.f, 0.f, e * 1.6f}, s * 0.075f, e * 2.f, Shade(paint, 0.8f),
               rot * Quat::Euler(90.f, 0.f, 0.f));
    }
}

// ---------------------------------------------------------------------------------------------
// Belt textures. A line's u runs along it (tiled per world unit, times textureScale.x) and its
// v across it. Lines are not tinted by the material's colour, so each colour has its texture.

std::shared_ptr<Texture> DottedTexture() {
    // One and a half line widths long: a round dot in the middle, then a gap.
    constexpr int kW = 96, kH = 64;
    auto t = std::make_shared<Texture>(kW, kH);
    t->name = "BeltDots";
    t->wrap = TextureWrap::Repeat;
    const float radius = 0.37f * kH, rim = 3.f;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const float dx = x + 0.5f - kW * 0.5f, dy = y + 0.5f - kH * 0.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float fill = Mathf::Clamp01(radius - d + 0.5f);
            // A thin soft dark rim keeps the white dots readable over a pale sky or a white hull.
            const float outline = Mathf::Clamp01(radius + rim - d + 0.5f) * 0.45f;
            const float a = fill + outline * (1.f - fill);
            const float white = a > 0.f ? fill / a : 0.f;
            const Color dark = Color::Hex(0x2a3350);
            t->SetPixel(x, y, {Mathf::LerpUnclamped(dark.r, 1.f, white), Mathf::LerpUnclamped(dark.g, 1.f, white),
                               Mathf::LerpUnclamped(dark.b, 1.f, white), a});
        }
    }
    t->Apply();
    return t;
}

std::shared_ptr<Texture> StrapTexture(const Color& c, const std::string& name) {
    // One stitch period along, the strap's width across: a darker edge, a row of light stitches
    // inside each edge, and a faint sheen down the middle so the strap reads as rounded.
    constexpr int kW = 64, kH = 32;
    auto t = std::make_shared<Texture>(kW, kH);
    t->name = name;
    t->wrap = TextureWrap::Repeat;
    const Color edge = Shade(c, 0.62f), stitch = Mix(c, Color::White(), 0.55f);
    for (int y = 0; y < kH; ++y) {
        const float v = (y + 0.5f) / kH;
        const float sheen = 1.f + 0.12f * (1.f - std::abs(v - 0.5f) * 4.f);
        for (int x = 0; x < kW; ++x) {
            Color p = Shade(c, std::clamp(sheen, 0.9f, 1.12f));
            p.a = 1.f;
            if (y < 3 || y >= kH - 3) p = edge;
            else if ((y == 6 || y == 7 || y == kH - 7 || y == kH - 8) && x >= 8 && x < 40) p = stitch;
            t->SetPixel(x, y, p);
        }
    }
    t->Apply();
    return t;
}

struct StrapColour {
    const char* name;
    unsigned rgb;
};
constexpr std::array<StrapColour, 4> kStraps = {
    {{"BeltRed", 0xe8443a}, {"BeltBlue", 0x2f7fe0}, {"BeltYellow", 0xf5b921}, {"BeltGreen", 0x2fae5a}}};

// ---------------------------------------------------------------------------------------------

struct LookCache {
    std::shared_ptr<Material> figure;  // white, lit: the colours are in the meshes
    std::shared_ptr<Material> flat;    // the same, faceted, for the boxes
    std::vector<std::pair<std::pair<PassengerLook, DressLayer>, std::array<std::shared_ptr<Mesh>, kRagdollBoneCount>>> passengers;
    std::vector<std::pair<std::pair<float, int>, std::shared_ptr<Mesh>>> crates;
    std::vector<std::pair<unsigned, std::shared_ptr<Mesh>>> buckles;  // by strap colour
};

LookCache& Cache() {
    static PerEngine<LookCache> cache;
    LookCache& c = cache.Get();
    if (!c.figure) {
        c.figure = std::make_shared<Material>(ShaderKind::Lit);
        c.figure->name = "CargoFigure";
        c.flat = std::make_shared<Material>(ShaderKind::Lit);
        c.flat->name = "CargoFlat";
        c.flat->SetFloat("_Flat", 1.f);
    }
    return c;
}

const std::array<std::shared_ptr<Mesh>, kRagdollBoneCount>& PassengerMeshes(const PassengerLook& look,
                                                                          DressLayer layer) {
    LookCache& c = Cache();
    for (auto& [key, meshes] : c.passengers)
        if (key.first == look && key.second == layer) return meshes;
    std::array<std::shared_ptr<Mesh>, kRagdollBoneCount> meshes;
    for (int i = 0; i < kRagdollBoneCount; ++i) meshes[size_t(i)] = BakeBone(i, look, layer);
    c.passengers.emplace_back(std::pair{look, layer}, std::move(meshes));
    return c.passengers.back().second;
}

GameObject& AddLook(GameObject& parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                    const std::string& name = "Look") {
    GameObject& go = parent.CreateChild(name);
    go.Add<MeshFilter>().SetSharedMesh(std::move(mesh));
    go.Add<MeshRenderer>().SetSharedMaterial(std::move(material));
    return go;
}

unsigned Rgb(const Color& c) {
    auto byte = [](float f) { return unsigned(std::lround(Mathf::Clamp01(f) * 255.f)); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

}  // namespace

const std::vector<PassengerLook>& PassengerLooks() {
    static const std::vector<PassengerLook> looks = {
        {"Cherry", Color::Hex(0xff4b4b), Color::Hex(0x3b6fd9), Color::Hex(0xffd2b0), Color::Hex(0x3a3a4a),
         Color::Hex(0xffc83d), Color::Hex(0x3b6fd9), Color::Hex(0x8a5a2b), Headwear::Cap},
        {"Sunny", Color::Hex(0xffc83d), Color::Hex(0x8b5cf6), Color::Hex(0xf2b58a), Color::Hex(0xff6b9a),
         Color::Hex(0x6b3f2a), Color::Hex(0xff6b9a), Color::Hex(0x6b3f2a), Headwear::Buns},
        {"Mint", Color::Hex(0x34c46a), Color::Hex(0xff8a2b), Color::Hex(0x9c6644), Color::Hex(0x2f2f3a),
         Color::Hex(0xff5fa2), Color::Hex(0xffffff), Color::Hex(0x1f1a1a), Headwear::Beanie},
        {"Sky", Color::Hex(0x3fa9ff), Color::Hex(0x2c3e8c), Color::Hex(0xffdcc4), Color::Hex(0xff4b4b),
         Color::Hex(0x2b2b33), Color::Hex(0x2b2b33), Color::Hex(0x2b2b33), Headwear::Quiff},
        {"Grape", Color::Hex(0x8b5cf6), Color::Hex(0x20c9b0), Color::Hex(0xe9a77c), Color::Hex(0xf4f6fb),
         Color::Hex(0xff4b4b), Color::Hex(0xffc83d), Color::Hex(0xe0a030), Headwear::PartyHat},
        {"Tangerine", Color::Hex(0xff8a2b), Color::Hex(0x2f9e59), Color::Hex(0xc68658), Color::Hex(0x6b3f2a),
         Color::Hex(0x20c9b0), Color::Hex(0xffffff), Color::Hex(0x3a2418), Headwear::Cap},
    };
    return looks;
}

void DressPassenger(GameObject& ragdollRoot, const PassengerLook& look) {
    DressPassengerLayer(ragdollRoot, look, DressLayer::Whole, "Look");
}

std::vector<GameObject*> DressPassengerLayer(GameObject& ragdollRoot, const PassengerLook& look, DressLayer layer,
                                             const std::string& name) {
    const auto& meshes = PassengerMeshes(look, layer);
    const auto& material = Cache().figure;
    std::vector<GameObject*> dressed(size_t(kRagdollBoneCount), nullptr);
    for (int i = 0; i < kRagdollBoneCount; ++i) {
        GameObject* bone = FindRagdollBone(ragdollRoot, i);
        if (!bone) {
            Log::Warning(std::string("DressPassenger: \"") + ragdollRoot.name + "\" has no bone " +
                         kRagdollBoneNames[size_t(i)] + "; it stays bare");
            continue;
        }
        dressed[size_t(i)] = &AddLook(*bone, meshes[size_t(i)], material, name);
    }
    return dressed;
}

void DressCrate(GameObject& crateRoot, float size, int variant) {
    if (!(size > 0.f)) {
        Log::Error("DressCrate: \"" + crateRoot.name + "\" asked for size " + std::to_string(size) + "; left bare");
        return;
    }
    variant = std::max(variant, 0);
    LookCache& c = Cache();
    const std::pair<float, int> key{size, variant};
    std::shared_ptr<Mesh> mesh;
    for (auto& [k, m] : c.crates)
        if (k == key) mesh = m;
    if (!mesh) {
        Baker b;
        if (variant == 0) WoodCrate(b, size);
        else if (variant == 1) CardboardBox(b, size);
        else PaintedCrate(b, size, variant - 2);
        mesh = b.Bake("Crate" + std::to_string(variant));
        c.crates.emplace_back(key, mesh);
    }
    AddLook(crateRoot, mesh, c.flat);
}

void BuildCrateOfSize(GameObject& crateRoot, float size, int variant) {
    BuildCrate(crateRoot);
    if (auto* box = crateRoot.Get<BoxCollider>()) box->SetSize(Vector3{size});
    DressCrate(crateRoot, size, variant);
}

std::shared_ptr<Material> MakeBeltMaterial(const std::string& name) {
    if (name == kBeltDottedMaterial) {
        auto m = std::make_shared<Material>(ShaderKind::Unlit, BlendMode::Alpha);
        m->name = name;
        m->texture = DottedTexture();
        m->textureScale = {1.f / (1.5f * kBeltDottedWidth), 1.f};
        return m;
    }
    for (const StrapColour& s : kStraps) {
        if (name != s.name) continue;
        auto m = std::make_shared<Material>(ShaderKind::Unlit);
        m->name = name;
        m->texture = StrapTexture(Color::Hex(s.rgb), name);
        m->textureScale = {1.f / (2.f * kBeltStrapWidth), 1.f};
        return m;
    }
    return nullptr;
}

void RegisterBeltMaterials() {
    game::NamedMaterials::Register(kBeltDottedMaterial, MakeBeltMaterial(kBeltDottedMaterial));
    for (const StrapColour& s : kStraps) game::NamedMaterials::Register(s.name, MakeBeltMaterial(s.name));
}

Color BeltColor(const std::string& name) {
    for (const StrapColour& s : kStraps)
        if (name == s.name) return Color::Hex(s.rgb);
    return Color::White();
}

namespace {
// The buckle in a strap's colour, baked once per colour and shared.
std::shared_ptr<Mesh> BuckleMesh(const Color& strap) {
    LookCache& c = Cache();
    const unsigned key = Rgb(strap);
    for (auto& [k, m] : c.buckles)
        if (k == key) return m;
    const Color metal = Color::Hex(0xd5dbe4), slot = Color::Hex(0x596273), edge = Shade(strap, 0.65f);
    Baker b;
    // A rounded plate standing along the belt's way (its faces along x), with a dark slot the
    // strap comes out of towards +z, and a rivet each side where it is fixed.
    const Quaternion alongZ = Quat::Euler(90.f, 0.f, 0.f);
    b.Add(Meshes::Capsule(0.07f, 0.21f, 20, 6), TRS({0.f, 0.f, 0.f}, alongZ, {0.36f, 1.f, 1.f}), metal);
    b.Add(Meshes::Capsule(0.045f, 0.12f, 20, 8), TRS({0.f, 0.f, 0.03f}, alongZ, {0.64f, 1.f, 1.f}), slot);
    const float w = kBeltStrapWidth * 0.8f;
    b.Block({0.f, 0.f, 0.125f}, {0.034f, w, 0.17f}, strap);
    for (float y : {-w * 0.5f, w * 0.5f}) b.Block({0.f, y, 0.125f}, {0.038f, w * 0.14f, 0.17f}, edge);
    for (float x : {-0.026f, 0.026f}) b.Ball({x, 0.f, -0.06f}, 0.014f, Shade(metal, 0.85f), 10, 8);
    std::shared_ptr<Mesh> mesh = b.Bake("Buckle");
    c.buckles.emplace_back(key, mesh);
    return mesh;
}
}  // namespace

Transform& DressBeltConnector(GameObject& connector, const Color& strap) {
    GameObject& rotator = connector.CreateChild("Rotator");
    // A buckle's shadow on the curved hull is a long smudge that reads as dirt, not as a shadow.
    GameObject& look = AddLook(rotator, BuckleMesh(strap), Cache().figure);
    look.Get<MeshRenderer>()->castShadows = false;
    // Whichever belt ends here, the strap stub takes that belt's colour.
    if (auto* belt = connector.Get<game::BeltConnector>()) {
        Ref<MeshFilter> filter(look.Get<MeshFilter>());
        belt->onBeltMaterial.AddPersistentListener([filter](const std::shared_ptr<Material>& material) {
            if (filter && material) filter->SetSharedMesh(BuckleMesh(BeltColor(material->name)));
        });
    }
    return rotator.transform();
}

}  // namespace content
