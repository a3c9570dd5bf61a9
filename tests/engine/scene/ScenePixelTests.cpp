// The scene components drawn through the render module, checked on small captures: a lit box
// through camera + mesh renderer + light, a dotted line renderer, the sky material's colours,
// cameras by depth and culling mask.
#include <gtest/gtest.h>

#include "tests/support/SceneKit.h"

namespace engine::testing {
namespace {

std::shared_ptr<Material> Solid(ShaderKind kind, Color c, BlendMode blend = BlendMode::Opaque) {
    auto m = std::make_shared<Material>(kind, blend);
    m->SetMainColor(c);
    return m;
}

Camera& AddCamera(World& w, Vector3 position, Color background = Color::Black()) {
    GameObject& go = w.Create("Camera");
    go.tag = "MainCamera";
    go.transform().SetPosition(position);
    Camera& cam = go.Add<Camera>();
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = background;
    return cam;
}

GameObject& AddMesh(World& w, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, Vector3 position,
                    Quaternion rotation = Quat::Identity()) {
    GameObject& go = w.Create("Mesh");
    go.transform().SetPositionAndRotation(position, rotation);
    go.Add<MeshFilter>().SetSharedMesh(std::move(mesh));
    go.Add<MeshRenderer>().SetSharedMaterial(std::move(material));
    return go;
}

TEST(ScenePixels, RedBoxLitFromTheFrontReadsRedAndItsUnlitSideIsDarker) {
    REQUIRE_GL();
    World w({96, 96}, true);
    Camera& cam = AddCamera(w, {0, 0, -6});
    cam.fieldOfView = 40.f;
    const Quaternion rot = Quat::Euler(0, 35, 0);
    AddMesh(w, std::make_shared<Mesh>(Meshes::Box()), Solid(ShaderKind::Lit, {1.f, 0.15f, 0.15f}), {0, 0, 0}, rot);
    const Vector3 front = rot * Vector3{0, 0, -1};
    Vector3 side = rot * Vector3{1, 0, 0};
    if (glm::dot(side, cam.transform().position()) < 0.f) side = -side;  // the side face the camera sees
    // The light travels straight into the front face; the side face gets none of it.
    GameObject& sun = w.Create("Sun");
    sun.Add<Light>();
    sun.transform().SetRotation(Quat::LookRotation(-front));

    Pixels frame = w.CaptureFrame();
    const Rgba lit = frame.AtScreen(cam.WorldToScreenPoint(front * 0.5f));
    const Rgba unlit = frame.AtScreen(cam.WorldToScreenPoint(side * 0.5f));
    EXPECT_GT(lit.r, 150);
    EXPECT_GT(lit.r, lit.g + 80);
    EXPECT_GT(lit.r, lit.b + 80);
    EXPECT_GT(unlit.r, unlit.g);  // still red in the ambient light
    EXPECT_LT(unlit.Brightness() + 60, lit.Brightness());
    // Around the box: the camera's background.
    EXPECT_LT(frame.AtScreen(2, 2).Brightness(), 10);

    // Without a light only the ambient remains: the front face drops to the side's level.
    sun.SetActive(false);
    Pixels dark = w.CaptureFrame();
    EXPECT_LT(dark.AtScreen(cam.WorldToScreenPoint(front * 0.5f)).Brightness() + 60, lit.Brightness());
}

TEST(ScenePixels, ADottedLineRendererShowsGapsAndAPlainOneNone) {
    REQUIRE_GL();
    World w({128, 64}, true);
    Camera& cam = AddCamera(w, {0, 0, -10});
    cam.orthographic = true;
    cam.orthographicSize = 2.f;  // 8 x 4 units
    GameObject& go = w.Create("Line");
    LineRenderer& line = go.Add<LineRenderer>();
    line.SetPositions({{-3.5f, 0, 0}, {0, 0, 0}, {3.5f, 0, 0}});
    line.startWidth = line.endWidth = 0.5f;

    auto countGaps = [&] {
        Pixels frame = w.CaptureFrame();
        const Vector3 from = cam.WorldToScreenPoint({-3.3f, 0, 0}), to = cam.WorldToScreenPoint({3.3f, 0, 0});
        int gaps = 0, lit = 0;
        bool wasLit = false;
        for (int x = static_cast<int>(from.x); x <= static_cast<int>(to.x); ++x) {
            const bool on = frame.AtScreen(static_cast<float>(x), from.y).Brightness() > 400;
            if (wasLit && !on) ++gaps;
            lit += on ? 1 : 0;
            wasLit = on;
        }
        EXPECT_GT(lit, 20);
        return gaps;
    };
    EXPECT_EQ(countGaps(), 0);  // no material: a plain white ribbon

    Material dotted(ShaderKind::Unlit, BlendMode::Alpha);
    dotted.texture = Textures::Dot();
    dotted.textureScale = {2.f, 1.f};  // a dot every half unit
    line.SetMaterial(dotted);
    line.textureMode = LineTextureMode::Tile;
    EXPECT_GE(countGaps(), 10);

    // In local space the same points follow the object.
    line.useWorldSpace = false;
    go.transform().SetPosition({0, 1.5f, 0});
    Pixels moved = w.CaptureFrame();
    int onMiddle = 0, onRaised = 0;
    for (int x = 0; x < 128; ++x) {
        onMiddle += moved.AtScreen(float(x), cam.WorldToScreenPoint({0, 0, 0}).y).Brightness() > 400;
        onRaised += moved.AtScreen(float(x), cam.WorldToScreenPoint({0, 1.5f, 0}).y).Brightness() > 400;
    }
    EXPECT_EQ(onMiddle, 0);
    EXPECT_GT(onRaised, 20);
}

TEST(ScenePixels, TheSkyShowsTheNamedColoursTheGameSets) {
    REQUIRE_GL();
    World w({16, 64}, true);
    Camera& cam = AddCamera(w, {0, 0, 0});
    cam.clearFlags = CameraClearFlags::Skybox;
    auto sky = std::make_shared<Material>(ShaderKind::Sky);
    sky->SetColor("_TopColor", Color::Red());
    sky->SetColor("_BottomColor", Color::Blue());
    sky->SetFloat("_ScreenSpace", 1.f);
    RenderSettings::Current().skybox = sky;
    Pixels day = w.CaptureFrame();
    EXPECT_GT(day.AtScreen(8, 63).r, 230);
    EXPECT_GT(day.AtScreen(8, 0).b, 230);
    // Driven at run time, as the climb darkens it.
    sky->SetColor("_TopColor", Color::Black());
    Pixels night = w.CaptureFrame();
    EXPECT_LT(night.AtScreen(8, 63).Brightness(), 20);
    // A camera that clears to its own colour ignores the sky.
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color::Green();
    EXPECT_GT(w.CaptureFrame().AtScreen(8, 63).g, 240);
}

TEST(ScenePixels, CamerasDrawByDepthEachSeeingOnlyItsLayers) {
    REQUIRE_GL();
    World w({32, 32}, true);
    Camera& overlay = AddCamera(w, {0, 0, -6});
    overlay.depth = 1.f;  // made first, drawn second
    overlay.clearFlags = CameraClearFlags::Depth;
    overlay.cullingMask = 1u << 5;
    Camera& base = AddCamera(w, {0, 0, -6});
    base.cullingMask = 1u << 0;
    auto box = std::make_shared<Mesh>(Meshes::Box());
    AddMesh(w, box, Solid(ShaderKind::Unlit, Color::Red()), {0, 0, 0});
    // Behind the red box, but on the overlay camera's layer only, drawn after its depth clear: on top.
    GameObject& front = AddMesh(w, box, Solid(ShaderKind::Unlit, Color::Green()), {0, 0, 3});
    front.SetLayer(5);
    EXPECT_EQ(Camera::allCameras().front(), &base);
    Pixels frame = w.CaptureFrame();
    const Rgba c = frame.AtScreen(16, 16);
    EXPECT_GT(c.g, 200);
    EXPECT_LT(c.r, 30);
    // Without the overlay camera the green box is on no camera's layer.
    overlay.SetEnabled(false);
    EXPECT_GT(w.CaptureFrame().AtScreen(16, 16).r, 200);
}

TEST(ScenePixels, ParticlesShowWhereTheyAre) {
    REQUIRE_GL();
    World w({64, 64}, true, 3);
    Camera& cam = AddCamera(w, {0, 0, -10});
    cam.orthographic = true;
    cam.orthographicSize = 2.f;
    GameObject& go = w.Create("Sparks");
    go.transform().SetPosition({1, 1, 0});
    ParticleSystem& ps = go.Add<ParticleSystem>();
    ps.Stop();
    ps.startSpeed = 0.f;
    ps.startSize = 0.8f;
    ps.shapeRadius = 0.f;
    ps.startColor = Color::Hex(0xff8000);
    ps.Emit(1);
    Pixels frame = w.CaptureFrame();
    const Rgba at = frame.AtScreen(cam.WorldToScreenPoint({1, 1, 0}));
    EXPECT_GT(at.r, 200);
    EXPECT_LT(frame.AtScreen(cam.WorldToScreenPoint({-1, -1, 0})).Brightness(), 10);
}

}  // namespace
}  // namespace engine::testing
