#include "content/SceneryContent.h"

#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Meshes.h"
#include "engine/scene/SceneComponents.h"
#include "game/belts/BeltParameters.h"
#include "game/skins/LevelPainter.h"
#include "game/skins/LevelVisuals.h"
#include "game/skins/ThemeScenery.h"

namespace content {

using namespace engine;

namespace {

// The kinds of part a scenery is made of, each a look the palettes give a material. The
// parts of one kind are baked into one mesh per scenery, so a scenery costs a draw per kind.
enum Part { kGround, kPad, kPadTrim, kLand, kLandTop, kRock, kLeaf, kTrunk, kWater, kPartCount };
const char* const kPartNames[kPartCount] = {"Ground", "Pad", "PadTrim", "Land", "LandTop", "Rock", "Leaf", "Trunk", "Water"};
// Faceted parts read as low-poly shapes; the ground, the pad and the sea stay smooth.
constexpr bool kFaceted[kPartCount] = {false, false, false, true, true, true, true, true, false};

struct Scenery {
    const char* name;  // the variant is Scenery/<name>, its palette Scenery/<name>Palette
    std::array<unsigned, kPartCount> colours;  // by part; what each part's material is made of
};

const Scenery kMeadow{"Meadow", {0x7ed957, 0x9aa4b2, 0xffc83d, 0x5cc447, 0xfff6e0, 0xaab2bf, 0x3fae4a, 0x8a5a3b, 0x4cb8e8}};
const Scenery kDesert{"Desert", {0xeaae6a, 0xcdbb9f, 0xff6a3d, 0xd9744a, 0xeaa46c, 0xc4633c, 0x4e9b5a, 0x9c7a4a, 0x4cb8e8}};
const Scenery kSnow{"Snow", {0xd3e0ee, 0x7b8696, 0xff4b4b, 0x8297b8, 0xffffff, 0xf8fbff, 0x2e7d5b, 0x6b4a3a, 0x4cb8e8}};
const Scenery kIsland{"Island", {0xf0d38e, 0xa9b1bc, 0xff7f6b, 0x4fc46e, 0xffffff, 0x5d5a66, 0x38b957, 0xb08358, 0x35c4d6}};

std::string MaterialName(const Scenery& s, Part p) { return std::string("Scenery") + s.name + kPartNames[p]; }

// The parts of one scenery as they are laid out, by kind.
class Parts {
public:
    void Add(Part p, Mesh mesh, const Vector3& at, const Quaternion& rot = Quat::Identity(), const Vector3& scale = Vector3{1.f},
             const Color& tint = Color::White()) {
        _meshes.push_back(std::move(mesh));
        _parts[p].push_back({&_meshes.back(), TRS(at, rot, scale), tint});
    }
    bool Has(Part p) const { return !_parts[p].empty(); }
    // Ground taken by a building: scattered things keep out of it.
    void KeepClear(const Vector3& centre, float radius) { _taken.push_back({centre.x, centre.z, radius}); }
    bool IsClear(const Vector3& at, float margin = 0.6f) const {
        for (const Vector3& t : _taken)
            if (std::hypot(at.x - t.x, at.z - t.y) < t.z + margin) return false;
        return true;
    }
    Mesh Bake(Part p) const { return CombineMeshes(_parts[p]); }

private:
    std::deque<Mesh> _meshes;  // stable addresses for the parts
    std::array<std::vector<MeshPart>, kPartCount> _parts;
    std::vector<Vector3> _taken;  // x, z and radius of each building's ground
};

// The sceneries' own sequence for scattering: drawing from the game's random generator would
// change every later draw of a run (shakes, the levels' choices) for the sake of a look.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : _h(seed) {}
    float Next() {
        _h = _h * 1664525u + 1013904223u;
        return static_cast<float>(_h >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }

private:
    uint32_t _h;
};

// A spot for a small thing by the pad: mostly along both sides of it, out to `farX` and `farZ`,
// every third in front of it (where the camera looks down in flight) unless it is too big for
// that; never on a building.
Vector3 NearPad(const Parts& s, Scatter& rnd, int i, float farX, float farZ, float y, bool inFront = true) {
    Vector3 at{0.f};
    for (int attempt = 0; attempt < 8; ++attempt) {
        const float side = i % 2 ? 1.f : -1.f;
        at = inFront && i % 3 == 2 ? Vector3{rnd.Range(-3.8f, 3.8f), y, rnd.Range(-9.5f, -3.2f)}
                        : Vector3{side * rnd.Range(2.7f, farX), y, rnd.Range(-4.5f, farZ)};
        if (s.IsClear(at)) break;
    }
    return at;
}

Color Shade(float s) { return Color(s, s, s, 1.f); }
Quaternion Yaw(float degrees) { return Quat::Euler(0.f, degrees, 0.f); }

// A ground that is flat where the cargo lands and rolls away beyond the pad, its shade varying
// in broad patches so that it never reads as one flat colour.
Mesh RollingGround(float size, int cells, float rise, float seed) {
    Mesh m = Meshes::Plane(size, size, cells);
    auto& v = m.EditVertices();
    auto& c = m.EditColors();
    for (size_t i = 0; i < v.size(); ++i) {
        const float broad = Mathf::PerlinNoise(v[i].x * 0.055f + seed, v[i].z * 0.055f + seed);
        const float fine = Mathf::PerlinNoise(v[i].x * 0.21f + 3.f * seed, v[i].z * 0.21f - seed);
        const float r = std::sqrt(v[i].x * v[i].x + v[i].z * v[i].z);
        const float t = std::clamp((r - 9.f) / 16.f, 0.f, 1.f);
        v[i].y += rise * t * t * (3.f - 2.f * t) * (broad - 0.25f);
        const float s = 0.88f + 0.16f * broad + 0.07f * (fine - 0.5f);
        c[i] = Shade(s);
    }
    m.RecalculateNormals();
    return m;
}

// The launch pad: a concrete disc with hazard stripes round its edge over a rim of the trim
// colour. Its top is where the rocket stands.
void Pad(Parts& s) {
    s.Add(kPad, Meshes::Cylinder(2.3f, 0.3f, 48), {0.f, -0.07f, 0.f});
    s.Add(kPadTrim, Meshes::Cylinder(2.48f, 0.2f, 48), {0.f, -0.09f, 0.f});
    for (int i = 0; i < 16; ++i) {
        const Quaternion r = Yaw(22.5f * static_cast<float>(i));
        s.Add(kPadTrim, Meshes::Box({0.5f, 0.02f, 0.3f}), r * Vector3{0.f, 0.f, 2.04f} + Vector3{0.f, 0.085f, 0.f}, r);
    }
}

// The site's own buildings, in the pad's colours: a control hut with its antenna, and a fuel
// tank with bands of the trim colour. Both face the pad.
void Facility(Parts& s, const Vector3& hut, const Vector3& tank) {
    const Quaternion turn = Yaw(hut.x < 0.f ? 14.f : -14.f);
    auto part = [&](Part p, Mesh m, Vector3 local, Vector3 scale = Vector3{1.f}, float shade = 1.f) {
        s.Add(p, std::move(m), hut + turn * local, turn, scale, Shade(shade));
    };
    part(kPad, Meshes::Box({2.6f, 2.f, 2.f}), {0.f, 1.f, 0.f});
    part(kPadTrim, Meshes::Box({2.62f, 0.2f, 2.02f}), {0.f, 1.72f, 0.f});
    part(kPadTrim, Meshes::Box({2.9f, 0.18f, 2.3f}), {0.f, 2.09f, 0.f});
    part(kPad, Meshes::Box({0.7f, 1.3f, 0.06f}), {0.55f, 0.65f, -1.01f}, Vector3{1.f}, 0.45f);
    part(kPad, Meshes::Box({0.8f, 0.5f, 0.06f}), {-0.55f, 1.1f, -1.01f}, Vector3{1.f}, 0.3f);
    part(kPad, Meshes::Cylinder(0.045f, 1.5f, 6), {-0.9f, 2.9f, 0.5f}, Vector3{1.f}, 0.6f);
    part(kPadTrim, Meshes::Sphere(0.12f, 8, 6), {-0.9f, 3.7f, 0.5f});
    s.KeepClear(hut, 1.8f);

    s.Add(kPad, Meshes::Cylinder(1.f, 2.4f, 20), tank + Vector3{0.f, 1.2f, 0.f}, Quat::Identity(), Vector3{1.f}, Shade(1.04f));
    s.Add(kPad, Meshes::Sphere(1.f, 20, 10), tank + Vector3{0.f, 2.4f, 0.f}, Quat::Identity(), {1.f, 0.45f, 1.f}, Shade(1.04f));
    for (float y : {0.55f, 1.75f})
        s.Add(kPadTrim, Meshes::Cylinder(1.03f, 0.18f, 20), tank + Vector3{0.f, y, 0.f});
    s.KeepClear(tank, 1.2f);
}

void Rock(Parts& s, Part p, const Vector3& at, float size, Scatter& rnd) {
    const Vector3 scale{size * rnd.Range(0.9f, 1.4f), size * rnd.Range(0.55f, 0.9f), size * rnd.Range(0.8f, 1.2f)};
    s.Add(p, Meshes::Sphere(0.5f, 7, 5), at + Vector3{0.f, scale.y * 0.2f, 0.f}, Yaw(rnd.Range(0.f, 360.f)), scale,
          Shade(rnd.Range(0.9f, 1.05f)));
}

// ---------------------------------------------------------------- the green meadow

void RoundTree(Parts& s, const Vector3& at, float size, Scatter& rnd) {
    s.Add(kTrunk, Meshes::Cylinder(0.16f * size, 1.3f * size, 7), at + Vector3{0.f, 0.6f * size, 0.f});
    const Color tint = Shade(rnd.Range(0.88f, 1.06f));
    s.Add(kLeaf, Meshes::Sphere(0.95f * size, 9, 6), at + Vector3{0.f, 1.75f * size, 0.f}, Yaw(rnd.Range(0.f, 360.f)),
          Vector3{1.f, 0.92f, 1.f}, tint);
    s.Add(kLeaf, Meshes::Sphere(0.6f * size, 8, 5), at + Vector3{0.45f * size, 2.35f * size, 0.1f * size},
          Yaw(rnd.Range(0.f, 360.f)), Vector3{1.f}, tint);
}

void Meadow(Parts& s) {
    Scatter rnd(0x3ead0u);
    s.Add(kGround, RollingGround(130.f, 40, 1.2f, 1.7f), {0.f, -0.05f, 0.f});
    Pad(s);
    const Vector4 hills[] = {{-11.f, -1.f, 32.f, 7.f}, {13.f, -1.f, 36.f, 7.5f}, {28.f, -2.f, 24.f, 8.f}, {-30.f, -2.f, 18.f, 8.f},
                             {2.f, -3.f, 56.f, 11.f},  {-24.f, -1.f, 48.f, 9.f}, {23.f, -1.f, 52.f, 10.f}};
    for (const Vector4& h : hills)
        s.Add(kLand, Meshes::Sphere(h.w, 16, 9), {h.x, h.y, h.z}, Yaw(rnd.Range(0.f, 360.f)),
              {rnd.Range(1.3f, 1.7f), rnd.Range(0.6f, 0.75f), 1.1f}, Shade(rnd.Range(0.9f, 1.05f)));
    Facility(s, {-5.4f, -0.05f, 18.f}, {5.8f, -0.05f, 21.f});
    const Vector3 trees[] = {{-5.6f, 0, 8.5f}, {-8.6f, 0, 16.f}, {-2.6f, 0, 21.f}, {6.4f, 0, 10.5f}, {7.6f, 0, 16.5f},
                             {3.6f, 0, 24.5f},  {-8.8f, 0, 24.f}, {9.8f, 0, 26.f},  {-11.f, 0, 31.f}, {12.5f, 0, 33.f},
                             {-2.8f, 0, 27.f}, {3.2f, 0, 30.f}};
    for (const Vector3& t : trees) RoundTree(s, t, rnd.Range(0.85f, 1.3f), rnd);
    for (int i = 0; i < 9; ++i) {
        Rock(s, kRock, NearPad(s, rnd, i, 7.f, 18.f, -0.05f, false), rnd.Range(0.35f, 0.8f), rnd);
    }
    // Flowers in the grass by the pad: white, yellow and pink heads on the palette's cream.
    const Color heads[] = {Color::White(), Color(1.f, 0.85f, 0.3f, 1.f), Color(1.f, 0.62f, 0.76f, 1.f)};
    for (int i = 0; i < 70; ++i) {
        const Vector3 at = NearPad(s, rnd, i, 9.f, 16.f, 0.08f);
        s.Add(kLandTop, Meshes::Sphere(0.1f, 7, 4), at, Quat::Identity(), {1.f, 0.4f, 1.f}, heads[(i + i / 3) % 3]);
    }
}

// ---------------------------------------------------------------- the desert mesa

// A flat-topped hill of layered rock, each layer a little narrower and of its own shade.
void Mesa(Parts& s, const Vector3& at, float radius, float height, Scatter& rnd) {
    const float shades[] = {1.f, 0.84f, 0.96f};
    const Quaternion turn = Yaw(rnd.Range(0.f, 360.f));
    const Vector3 stretch{rnd.Range(1.f, 1.5f), 1.f, rnd.Range(0.8f, 1.1f)};
    for (int k = 0; k < 3; ++k) {
        const float layer = height / 3.f;
        s.Add(kLand, Meshes::Cylinder(radius * (1.f - 0.08f * k), layer, 7), at + Vector3{0.f, layer * (k + 0.5f), 0.f}, turn,
              stretch, Shade(shades[k]));
    }
    s.Add(kLandTop, Meshes::Cylinder(radius * 0.85f, 0.3f, 7), at + Vector3{0.f, height + 0.1f, 0.f}, turn, stretch);
}

void Cactus(Parts& s, const Vector3& at, float size, Scatter& rnd) {
    const Quaternion turn = Yaw(rnd.Range(0.f, 360.f));
    const Color tint = Shade(rnd.Range(0.9f, 1.08f));
    auto add = [&](Mesh m, Vector3 local, Quaternion rot) { s.Add(kLeaf, std::move(m), at + turn * (local * size), turn * rot, Vector3{size}, tint); };
    add(Meshes::Capsule(0.3f, 2.8f, 8, 3), {0.f, 1.4f, 0.f}, Quat::Identity());
    for (float side : {1.f, -1.f}) {
        const float y = side > 0 ? 1.3f : 0.95f;
        add(Meshes::Capsule(0.19f, 0.8f, 8, 3), {0.4f * side, y, 0.f}, Quat::Euler(0.f, 0.f, 90.f));
        add(Meshes::Capsule(0.19f, 1.1f, 8, 3), {0.72f * side, y + 0.42f, 0.f}, Quat::Identity());
    }
}

void Desert(Parts& s) {
    Scatter rnd(0xde5e7u);
    s.Add(kGround, RollingGround(130.f, 40, 2.4f, 5.3f), {0.f, -0.05f, 0.f});
    Pad(s);
    const Vector4 mesas[] = {{-13.f, -0.5f, 34.f, 7.f}, {15.f, -0.5f, 40.f, 8.f},  {-27.f, -0.5f, 50.f, 10.f},
                             {28.f, -0.5f, 28.f, 6.f},  {4.f, -0.5f, 64.f, 12.f},  {-7.f, -0.3f, 24.f, 2.6f},
                             {9.f, -0.3f, 27.f, 2.2f}};
    const float heights[] = {9.f, 12.f, 15.f, 7.f, 11.f, 4.f, 3.2f};
    for (size_t i = 0; i < std::size(mesas); ++i) Mesa(s, {mesas[i].x, mesas[i].y, mesas[i].z}, mesas[i].w, heights[i], rnd);
    Facility(s, {-5.4f, -0.05f, 18.f}, {5.8f, -0.05f, 21.f});
    const Vector3 cacti[] = {{-4.6f, 0, 10.f}, {5.6f, 0, 13.f}, {-8.6f, 0, 15.f}, {8.9f, 0, 23.f},
                             {3.9f, 0, 7.5f},  {-3.6f, 0, 22.f}, {11.f, 0, 30.f}, {-10.5f, 0, 28.f}};
    for (const Vector3& c : cacti) Cactus(s, c, rnd.Range(0.75f, 1.15f), rnd);
    for (int i = 0; i < 12; ++i) {
        Rock(s, kRock, NearPad(s, rnd, i, 9.f, 24.f, -0.05f, false), rnd.Range(0.4f, 1.1f), rnd);
    }
    // Dry brush on the sand.
    for (int i = 0; i < 16; ++i) {
        s.Add(kTrunk, Meshes::Sphere(0.3f, 6, 4), NearPad(s, rnd, i, 10.f, 20.f, 0.05f),
              Yaw(rnd.Range(0.f, 360.f)), {rnd.Range(0.8f, 1.4f), rnd.Range(0.5f, 0.8f), 1.f}, Shade(rnd.Range(0.85f, 1.1f)));
    }
}

// ---------------------------------------------------------------- the snowy pad

void Peak(Parts& s, const Vector3& at, float radius, float height, Scatter& rnd) {
    const Quaternion turn = Yaw(rnd.Range(0.f, 360.f));
    s.Add(kLand, Meshes::Cone(radius, height, 7), at + Vector3{0.f, height * 0.5f, 0.f}, turn, Vector3{1.f},
          Shade(rnd.Range(0.92f, 1.05f)));
    // The snow cap: the top of the same cone, a hair larger so that it covers the rock.
    const float cap = 0.42f;
    s.Add(kLandTop, Meshes::Cone(radius * cap * 1.03f, height * cap * 1.03f, 7), at + Vector3{0.f, height * (1.f - cap * 0.5f) + 0.05f, 0.f},
          turn);
}

void Pine(Parts& s, const Vector3& at, float size, Scatter& rnd) {
    const Quaternion turn = Yaw(rnd.Range(0.f, 360.f));
    const Color tint = Shade(rnd.Range(0.85f, 1.08f));
    s.Add(kTrunk, Meshes::Cylinder(0.15f * size, 0.8f * size, 6), at + Vector3{0.f, 0.4f * size, 0.f});
    const float radii[] = {1.05f, 0.8f, 0.55f};
    for (int k = 0; k < 3; ++k) {
        const Vector3 centre = at + Vector3{0.f, (0.95f + 0.62f * k) * size, 0.f};
        s.Add(kLeaf, Meshes::Cone(radii[k] * size, 1.25f * size, 8), centre, turn, Vector3{1.f}, tint);
        // Snow lying on each tier.
        s.Add(kLandTop, Meshes::Cone(radii[k] * 0.45f * size, 0.5f * size, 8), centre + Vector3{0.f, 0.42f * size, 0.f}, turn);
    }
}

void Snow(Parts& s) {
    Scatter rnd(0x5b0a1u);
    s.Add(kGround, RollingGround(130.f, 40, 1.6f, 9.1f), {0.f, -0.05f, 0.f});
    Pad(s);
    const Vector4 peaks[] = {{-14.f, -0.5f, 38.f, 9.f},  {16.f, -0.5f, 44.f, 10.f}, {-30.f, -0.5f, 55.f, 12.f},
                             {30.f, -0.5f, 32.f, 8.f},   {3.f, -0.5f, 68.f, 14.f},  {-6.f, -0.5f, 52.f, 7.f},
                             {22.f, -0.5f, 62.f, 11.f}};
    const float heights[] = {15.f, 18.f, 21.f, 12.f, 23.f, 11.f, 17.f};
    for (size_t i = 0; i < std::size(peaks); ++i) Peak(s, {peaks[i].x, peaks[i].y, peaks[i].z}, peaks[i].w, heights[i], rnd);
    Facility(s, {-5.4f, -0.05f, 18.f}, {5.8f, -0.05f, 21.f});
    for (int i = 0; i < 18; ++i) {
        const float side = i % 2 ? 1.f : -1.f;
        const float z = rnd.Range(6.f, 30.f);
        const Vector3 at{side * rnd.Range(3.6f, 4.f + 0.35f * z), -0.05f, z};
        const float size = rnd.Range(0.8f, 1.35f);
        if (s.IsClear(at, 1.2f)) Pine(s, at, size, rnd);
    }
    // Drifts of snow, bluish in the palette.
    for (int i = 0; i < 12; ++i) {
        s.Add(kRock, Meshes::Sphere(0.5f, 9, 5), NearPad(s, rnd, i, 9.f, 22.f, -0.1f),
              Yaw(rnd.Range(0.f, 360.f)), {rnd.Range(1.2f, 2.6f), rnd.Range(0.35f, 0.6f), rnd.Range(0.9f, 1.6f)});
    }
}

// ---------------------------------------------------------------- the tropical island

void Palm(Parts& s, const Vector3& at, float size, Scatter& rnd) {
    const Quaternion turn = Yaw(rnd.Range(0.f, 360.f));
    const float lean = rnd.Range(10.f, 24.f);  // degrees off upright at the crown
    // The trunk bends a little more with each ring; rings overlap so that no joint shows.
    Vector3 top{0.f};
    for (int i = 0; i < 7; ++i) {
        const float tilt = lean * static_cast<float>(i) / 6.f;
        const Quaternion ring = Quat::Euler(0.f, 0.f, -tilt);
        s.Add(kTrunk, Meshes::Cylinder(0.17f - 0.01f * i, 0.62f, 7), at + turn * ((top + ring * Vector3{0.f, 0.25f, 0.f}) * size),
              turn * ring, Vector3{size}, Shade(i % 2 ? 0.86f : 1.f));
        top += ring * Vector3{0.f, 0.5f, 0.f};
    }
    const Vector3 crown = at + turn * (top * size);
    const Color tint = Shade(rnd.Range(0.9f, 1.08f));
    for (int k = 0; k < 7; ++k) {
        const Quaternion frond = turn * Yaw(360.f / 7.f * k + rnd.Range(-10.f, 10.f)) * Quat::Euler(0.f, 0.f, -rnd.Range(22.f, 38.f));
        s.Add(kLeaf, Meshes::Sphere(0.5f, 8, 4), crown + frond * (Vector3{0.85f, 0.f, 0.f} * size), frond,
              Vector3{1.9f, 0.08f, 0.5f} * size, tint);
    }
    for (int k = 0; k < 3; ++k)
        s.Add(kTrunk, Meshes::Sphere(0.14f, 7, 5), crown + turn * (Yaw(120.f * k) * Vector3{0.16f, -0.16f, 0.f}) * size,
              Quat::Identity(), Vector3{size}, Shade(0.55f));
}

// The island the pad stands on: sand sloping into the sea along a wavy shore, darker where the
// waves wet it.
Mesh IslandGround(float radius) {
    Mesh m = Meshes::Plane(2.f * radius + 8.f, 2.f * radius + 8.f, 48);
    auto& v = m.EditVertices();
    auto& c = m.EditColors();
    for (size_t i = 0; i < v.size(); ++i) {
        const float angle = std::atan2(v[i].z, v[i].x);
        const float shore = radius * (1.f + 0.08f * std::sin(3.f * angle + 0.6f) + 0.05f * std::sin(7.f * angle));
        const float r = std::sqrt(v[i].x * v[i].x + v[i].z * v[i].z * 1.35f);
        const float t = std::clamp((r - shore + 2.5f) / 3.5f, 0.f, 1.f);
        v[i].y -= 1.1f * t * t;
        const float patch = Mathf::PerlinNoise(v[i].x * 0.12f + 2.f, v[i].z * 0.12f);
        c[i] = Shade((0.93f + 0.1f * patch) * (1.f - 0.22f * t));
    }
    m.RecalculateNormals();
    return m;
}

void Island(Parts& s) {
    Scatter rnd(0x15a1du);
    s.Add(kWater, Meshes::Plane(400.f, 400.f, 8), {0.f, -0.45f, 0.f});
    s.Add(kGround, IslandGround(18.f), {0.f, -0.05f, 5.f});
    s.Add(kLandTop, Meshes::Cylinder(19.5f, 0.1f, 48), {0.f, -0.42f, 5.f}, Quat::Identity(), {1.08f, 1.f, 0.86f});  // the surf
    Pad(s);
    // A green hump and the surf round the far islands.
    const Vector4 islands[] = {{-16.f, -0.6f, 42.f, 7.f}, {18.f, -0.6f, 50.f, 8.f}, {-34.f, -0.6f, 62.f, 10.f}, {36.f, -0.6f, 36.f, 6.f}};
    for (const Vector4& i : islands) {
        const float stretch = rnd.Range(1.2f, 1.6f);
        s.Add(kLand, Meshes::Sphere(i.w, 14, 8), {i.x, i.y, i.z}, Yaw(rnd.Range(0.f, 360.f)), {stretch, 0.5f, 1.f},
              Shade(rnd.Range(0.9f, 1.05f)));
        s.Add(kGround, Meshes::Cylinder(i.w * 0.62f, 0.3f, 24), {i.x, -0.35f, i.z}, Quat::Identity(), {stretch, 1.f, 1.f});
        s.Add(kLandTop, Meshes::Cylinder(i.w * 0.68f, 0.12f, 24), {i.x, -0.4f, i.z}, Quat::Identity(), {stretch, 1.f, 1.f});
    }
    // A sleeping volcano far out.
    s.Add(kLand, Meshes::Cone(15.f, 13.f, 8), {6.f, 5.5f, 78.f}, Yaw(12.f), Vector3{1.f}, Shade(0.8f));
    s.Add(kRock, Meshes::Cone(5.2f, 4.6f, 8), {6.f, 10.1f, 78.f}, Yaw(12.f));
    Facility(s, {-5.6f, -0.05f, 15.5f}, {5.2f, -0.05f, 17.5f});
    const Vector3 palms[] = {{-4.6f, 0, 8.f}, {5.3f, 0, 10.f}, {-8.2f, 0, 12.5f}, {7.8f, 0, 6.f},
                             {-8.4f, 0, 19.5f}, {9.2f, 0, 15.f}, {-10.f, 0, 9.f}, {3.4f, 0, 17.f}};
    for (const Vector3& p : palms) Palm(s, p, rnd.Range(0.85f, 1.2f), rnd);
    for (int i = 0; i < 10; ++i) {
        Rock(s, kRock, NearPad(s, rnd, i, 12.f, 19.f, -0.1f, false), rnd.Range(0.4f, 1.f), rnd);
    }
    // Tufts of beach grass and shells on the sand.
    for (int i = 0; i < 26; ++i) {
        const Vector3 at = NearPad(s, rnd, i, 10.f, 18.f, 0.f);
        for (int k = 0; k < 3; ++k)
            s.Add(kLeaf, Meshes::Cone(0.09f, 0.55f, 5), at + Vector3{0.08f * (k - 1), 0.22f, 0.05f * k},
                  Quat::Euler(rnd.Range(-20.f, 20.f), 0.f, rnd.Range(-20.f, 20.f)), Vector3{1.f}, Shade(0.85f));
    }
    const Color shells[] = {Color::White(), Color(1.f, 0.78f, 0.7f, 1.f), Color(1.f, 0.9f, 0.72f, 1.f)};
    for (int i = 0; i < 30; ++i) {
        s.Add(kLandTop, Meshes::Sphere(0.1f, 6, 3), NearPad(s, rnd, i, 9.f, 14.f, 0.f),
              Yaw(rnd.Range(0.f, 360.f)), {1.3f, 0.5f, 1.f}, shells[(i + i / 3) % 3]);
    }
}

// ---------------------------------------------------------------- building

template <class T>
T* LoadAsset(const std::string& path) {
    T* asset = Resources::Load<T>(path);
    if (!asset) Log::Error("scenery content: the asset '" + path + "' is missing or of another kind");
    return asset;
}

void RegisterMaterials(const Scenery& s) {
    for (int p = 0; p < kPartCount; ++p) {
        auto m = std::make_shared<Material>(ShaderKind::Lit);
        m->name = MaterialName(s, static_cast<Part>(p));
        m->SetMainColor(Color::Hex(s.colours[p]));
        if (kFaceted[p]) m->SetFloat("_Flat", 1.f);
        game::NamedMaterials::Register(m->name, m);
    }
}

// One scenery: a variant object with its painter, and one paintable per kind of part. Built
// inactive and switched on at the end, so that it subscribes to the variant changes and the
// painter finds every part when it first paints; its first frame hides it unless selected.
void BuildScenery(GameObject& site, const Scenery& scenery, void (*layout)(Parts&)) {
    RegisterMaterials(scenery);
    Parts parts;
    layout(parts);
    GameObject& root = site.CreateChild(std::string("Scenery") + scenery.name);
    root.SetActive(false);
    auto unpainted = std::make_shared<Material>(ShaderKind::Lit);
    for (int p = 0; p < kPartCount; ++p) {
        if (!parts.Has(static_cast<Part>(p))) continue;
        GameObject& go = root.CreateChild(kPartNames[p]);
        go.Add<MeshFilter>().SetMesh(parts.Bake(static_cast<Part>(p)));
        auto& renderer = go.Add<MeshRenderer>();
        renderer.SetSharedMaterial(unpainted);
        // The scenery takes shadows but casts none: the shadow map is fitted to what casts, and
        // is then spent on the rocket and its cargo, the only shadows the camera sees.
        renderer.castShadows = false;
        go.Add<game::Paintable>()._visual = LoadAsset<game::VisualData>(std::string("Scenery/Parts/") + kPartNames[p]);
    }
    root.Add<game::VisualVariant>()._visual = LoadAsset<game::VisualData>(std::string("Scenery/") + scenery.name);
    root.Add<game::LevelPainter>().Palette = LoadAsset<game::LevelPalette>(std::string("Scenery/") + scenery.name + "Palette");
    root.SetActive(true);
}

}  // namespace

void BuildLaunchSiteSceneries(Scene& scene, GameObject& site) {
    BuildScenery(site, kMeadow, Meadow);
    BuildScenery(site, kDesert, Desert);
    BuildScenery(site, kSnow, Snow);
    BuildScenery(site, kIsland, Island);

    // The themes in their cycle order, one per scenery; the theme shown picks the scenery.
    GameObject& themes = scene.Create("Themes");
    themes.SetActive(false);
    auto& handler = themes.Add<game::VisualHandler>();
    for (const char* name : {"Meadow", "Desert", "Snow", "Island"})
        if (auto* theme = LoadAsset<game::StoreVisualData>(std::string("Scenery/Themes/") + name)) handler._themes.push_back(theme);
    themes.Add<game::ThemeScenery>();
    themes.SetActive(true);
}

}  // namespace content
