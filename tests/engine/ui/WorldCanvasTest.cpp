// A world-space canvas seen through its camera: drawn where the camera sees it, hidden behind
// scene geometry in front of it, and touched where it shows.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/render/Meshes.h"

namespace uitest {
namespace {

class WorldCanvasTest : public UiTest {
protected:
    // The default camera: at z = -10 looking along +z.
    CameraDesc camera;
    Canvas& canvas = [this]() -> Canvas& {
        SetScreen(64, 64);
        GameObject& go = engine->CreateObject("Sign");
        go.Add<RectTransform>(RectDef::Centered({400.f, 400.f}));
        Canvas& c = go.Add<Canvas>();
        c.renderMode = CanvasRenderMode::WorldSpace;
        c.worldCamera = [this]() -> std::optional<CameraView> { return CameraView(camera, Canvas::ScreenSize()); };
        go.transform().SetLocalScale(Vector3{0.01f});  // 4 x 4 world units at the origin
        return c;
    }();
    Image& face = ui::CreateImage(canvas.transform(), "Face", RectDef::Stretch(), Color::Red());
};

TEST_F(WorldCanvasTest, ItIsDrawnAfterTheSceneAndHidesBehindWhatStandsInFront) {
    REQUIRE_GL();
    const Mesh box = Meshes::Box();
    Material green(ShaderKind::Unlit);
    green.SetMainColor(Color::Green());
    SceneEnvironment env;
    env.background = Color::Black();
    const int scenePass = RenderPasses::Add(0, [&](FrameContext& f) {
        f.renderer.BeginScene(CameraView(camera, f.target), env);
        f.renderer.DrawMesh(box, green, TRS({1.5f, 0.f, -2.f}, Quat::Identity(), Vector3{1.f}));
        f.renderer.EndScene();
    });
    Frame();
    const Pixels p = Capture(64, 64);
    RenderPasses::Remove(scenePass);
    const CameraView view(camera, {64, 64});
    const Vector3 left = view.WorldToScreenPoint({-1.f, 0.f, 0.f}), boxed = view.WorldToScreenPoint({1.5f, 0.f, -2.f});
    const Vector3 off = view.WorldToScreenPoint({3.f, 3.f, 0.f});
    EXPECT_GT(p.At(int(left.x), int(left.y)).r, 240);
    EXPECT_GT(p.At(int(boxed.x), int(boxed.y)).g, 240);  // the box in front covers the sign
    EXPECT_LT(p.At(int(boxed.x), int(boxed.y)).r, 10);
    EXPECT_LT(p.At(int(off.x), int(off.y)).Brightness(), 10);
}

TEST_F(WorldCanvasTest, PointersTouchItWhereTheCameraSeesItAndOverlaysComeFirst) {
    const CameraView view(camera, {64, 64});
    const Vector3 centre = view.WorldToScreenPoint({0.f, 0.f, 0.f}), off = view.WorldToScreenPoint({3.f, 0.f, 0.f});
    EXPECT_EQ(EventSystem::Raycast({centre.x, centre.y}), &face.gameObject());
    EXPECT_EQ(EventSystem::Raycast({off.x, off.y}), nullptr);
    const auto screen = canvas.LocalToScreen(face.transform());
    ASSERT_TRUE(screen);
    EXPECT_NEAR(screen->x, centre.x, 0.01f);

    Canvas& hud = ui::CreateCanvas("Hud");
    Image& cover = ui::CreateImage(hud.transform(), "Cover", RectDef::Stretch());
    Frame();
    EXPECT_EQ(EventSystem::Raycast({centre.x, centre.y}), &cover.gameObject());

    hud.gameObject().SetActive(false);
    canvas.worldCamera = nullptr;  // no camera: nothing sees it
    EXPECT_EQ(EventSystem::Raycast({centre.x, centre.y}), nullptr);
}

}  // namespace
}  // namespace uitest
