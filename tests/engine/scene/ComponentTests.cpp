// Scene components without drawing: visibility callbacks, camera maths at the screen size,
// the main camera, shared and owned meshes and materials, baking, and the render module's
// promise to make no GL context headless unless a capture is due.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/SceneKit.h"

namespace engine::testing {
namespace {

struct Watcher : Behaviour, VisibilityListener {
    int visible = 0, invisible = 0;
    void OnBecameVisible() override { ++visible; }
    void OnBecameInvisible() override { ++invisible; }
};

GameObject& BoxAt(World& w, Vector3 p) {
    static auto box = std::make_shared<Mesh>(Meshes::Box());
    GameObject& go = w.Create("Box");
    go.transform().SetPosition(p);
    go.Add<MeshFilter>().SetSharedMesh(box);
    go.Add<MeshRenderer>();
    return go;
}

TEST(Visibility, BecameVisibleFiresOnceWhenAnObjectEntersTheViewAndInvisibleWhenItLeaves) {
    World w({200, 100});
    w.Create("Camera").Add<Camera>();  // at the origin, looking along +z
    GameObject& go = BoxAt(w, {0, 0, -20});
    Watcher& watch = go.Add<Watcher>();
    int events = 0;
    go.Get<MeshRenderer>()->BecameVisible.Subscribe([&] { ++events; });

    w.engine->RunFrames(2);
    EXPECT_EQ(watch.visible, 0);  // behind the camera
    go.transform().SetPosition({0, 0, 10});
    w.engine->Frame();
    EXPECT_EQ(watch.visible, 1);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(go.Get<MeshRenderer>()->isVisible());
    w.engine->RunFrames(3);
    EXPECT_EQ(watch.visible, 1);  // once, not every frame
    go.transform().SetPosition({100, 0, 10});
    w.engine->Frame();
    EXPECT_EQ(watch.invisible, 1);
    // Back in view, then its renderer switched off: that is leaving the view too.
    go.transform().SetPosition({0, 0, 10});
    w.engine->Frame();
    EXPECT_EQ(watch.visible, 2);
    go.Get<MeshRenderer>()->SetEnabled(false);
    EXPECT_EQ(watch.invisible, 2);
    // All of it headless without a capture: no GL context was ever made, nothing drawn.
    EXPECT_FALSE(w.platform->HasGraphics());
    EXPECT_EQ(w.render->GetRenderer(), nullptr);
    EXPECT_EQ(w.render->FramesDrawn(), 0);
}

TEST(Visibility, ALayerNoCameraSeesIsNeverVisibleAndNeitherIsAnythingWithoutACamera) {
    World w;
    GameObject& go = BoxAt(w, {0, 0, 10});
    Watcher& watch = go.Add<Watcher>();
    w.engine->Frame();
    EXPECT_EQ(watch.visible, 0);
    Camera& cam = w.Create("Camera").Add<Camera>();
    cam.cullingMask = ~(1u << 3);
    go.SetLayer(3);
    w.engine->Frame();
    EXPECT_EQ(watch.visible, 0);
    go.SetLayer(0);
    w.engine->Frame();
    EXPECT_EQ(watch.visible, 1);
}

// The renderer keeps its world bounds between frames: every change to what they are made of
// (where it stands, where its parent stands, the mesh, the mesh's vertices) shows the next time.
TEST(Visibility, WorldBoundsFollowEveryMoveAndEveryEditOfTheMesh) {
    struct Case {
        const char* change;
        std::function<void(GameObject& parent, GameObject& go)> apply;
    };
    const Case cases[] = {
        {"moved", [](GameObject&, GameObject& go) { go.transform().SetLocalPosition({3, 0, 0}); }},
        {"turned", [](GameObject&, GameObject& go) { go.transform().SetLocalEulerAngles({0, 0, 45}); }},
        {"parent scaled", [](GameObject& parent, GameObject&) { parent.transform().SetLocalScale({2, 1, 1}); }},
        {"vertices edited", [](GameObject&, GameObject& go) {
             for (Vector3& v : go.Get<MeshFilter>()->mesh().EditVertices()) v *= 3.f;
         }},
        {"other shared mesh", [](GameObject&, GameObject& go) {
             go.Get<MeshFilter>()->SetSharedMesh(std::make_shared<Mesh>(Meshes::Box(Vector3{5, 1, 1})));
         }},
        {"mesh moved into the owned one", [](GameObject&, GameObject& go) {
             // Versions lined up so the moved-in mesh's plus one is the one the bounds were
             // last worked out at (normals leave the bounds alone).
             Mesh& own = go.Get<MeshFilter>()->mesh();
             Mesh other = Meshes::Box(Vector3{1, 7, 1});
             while (own.Version() < other.Version() + 1) own.EditNormals();
             while (other.Version() + 1 < own.Version()) other.EditNormals();
             Bounds seen;
             go.Get<MeshRenderer>()->WorldBounds(seen);
             own = std::move(other);
         }},
    };
    for (const Case& c : cases) {
        World w;
        GameObject& parent = w.Create("Parent");
        GameObject& go = parent.CreateChild("Box");
        go.Add<MeshFilter>().SetMesh(Meshes::Box());
        const MeshRenderer& r = go.Add<MeshRenderer>();
        Bounds before, after;
        ASSERT_TRUE(r.WorldBounds(before));
        ASSERT_TRUE(r.WorldBounds(before));  // asked twice: the kept answer
        c.apply(parent, go);
        ASSERT_TRUE(r.WorldBounds(after));
        const Bounds want = go.Get<MeshFilter>()->activeMesh()->GetBounds().Transformed(go.transform().localToWorldMatrix());
        EXPECT_EQ(after.center, want.center) << c.change;
        EXPECT_EQ(after.extents, want.extents) << c.change;
        EXPECT_TRUE(after.center != before.center || after.extents != before.extents) << c.change << " left the box";
    }
}

TEST(CameraComponent, ScreenConversionsUseTheScreenSize) {
    World w({200, 100});
    GameObject& go = w.Create("Camera");
    go.transform().SetPosition({0, 0, -10});
    Camera& cam = go.Add<Camera>();
    const Vector3 centre = cam.WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 100.f, 1e-3f);
    EXPECT_NEAR(centre.y, 50.f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.f, 1e-4f);
    const Ray ray = cam.ScreenPointToRay(Vector2{100, 50});
    EXPECT_NEAR(ray.direction.z, 1.f, 1e-5f);
    // The camera follows its object.
    go.transform().SetEulerAngles({0, 90, 0});  // now looking along +x
    EXPECT_NEAR(cam.ScreenPointToRay(Vector2{100, 50}).direction.x, 1.f, 1e-5f);
    EXPECT_NEAR(cam.WorldToScreenPoint({5, 0, -10}).z, 5.f, 1e-4f);
    // As a world canvas's event camera: its view while it is on, nothing once it is gone.
    auto source = cam.ViewSource();
    ASSERT_TRUE(source().has_value());
    EXPECT_EQ(source()->Viewport(), (IntSize{200, 100}));
    cam.SetEnabled(false);
    EXPECT_FALSE(source().has_value());
    Destroy(go);
    w.engine->Frame();
    EXPECT_FALSE(source().has_value());
}

TEST(CameraComponent, TheMainCameraIsTheEnabledOneTaggedSoAndCamerasDrawByDepth) {
    World w;
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& ui = w.Create("UiCamera").Add<Camera>();
    ui.depth = 5.f;
    GameObject& mainGo = w.Create("Main Camera");
    mainGo.tag = "MainCamera";
    Camera& main = mainGo.Add<Camera>();
    main.depth = -1.f;
    EXPECT_EQ(Camera::main(), &main);
    ASSERT_EQ(Camera::allCameras().size(), 2u);
    EXPECT_EQ(Camera::allCameras()[0], &main);
    EXPECT_EQ(Camera::allCameras()[1], &ui);
    mainGo.SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST(MeshAndMaterial, OwnCopiesChangeOneObjectAndSharedOnesAll) {
    World w;
    auto shared = std::make_shared<Mesh>(Meshes::Box());
    auto red = std::make_shared<Material>();
    red->SetMainColor(Color::Red());
    GameObject& a = BoxAt(w, {0, 0, 0});
    GameObject& b = BoxAt(w, {1, 0, 0});
    for (GameObject* go : {&a, &b}) {
        go->Get<MeshFilter>()->SetSharedMesh(shared);
        go->Get<MeshRenderer>()->SetSharedMaterial(red);
    }
    // Own copies: edits reach this object only.
    Mesh& own = a.Get<MeshFilter>()->mesh();
    for (Vector3& v : own.EditVertices()) v *= 2.f;
    a.Get<MeshRenderer>()->material().SetMainColor(Color::Blue());
    EXPECT_NEAR(shared->GetBounds().Size().x, 1.f, 1e-5f);
    EXPECT_NEAR(a.Get<MeshFilter>()->activeMesh()->GetBounds().Size().x, 2.f, 1e-5f);
    EXPECT_EQ(red->MainColor(), Color::Red());
    EXPECT_EQ(b.Get<MeshRenderer>()->activeMaterial(), red.get());
    // A copy of the object owns a copy of the owned mesh and shares what was shared.
    GameObject* c = w.engine->Instantiate(a);
    EXPECT_NE(c->Get<MeshFilter>()->activeMesh(), a.Get<MeshFilter>()->activeMesh());
    EXPECT_NEAR(c->Get<MeshFilter>()->activeMesh()->GetBounds().Size().x, 2.f, 1e-5f);
    EXPECT_EQ(c->Get<MeshRenderer>()->activeMaterial()->MainColor(), Color::Blue());
    EXPECT_NE(c->Get<MeshRenderer>()->activeMaterial(), a.Get<MeshRenderer>()->activeMaterial());
    GameObject* d = w.engine->Instantiate(b);
    EXPECT_EQ(d->Get<MeshFilter>()->activeMesh(), shared.get());
    // Going back to a shared material drops the own copy.
    a.Get<MeshRenderer>()->SetSharedMaterial(red);
    EXPECT_FALSE(a.Get<MeshRenderer>()->hasOwnMaterial());
    // An owned mesh is freed with its filter (the shared one lives on with its other users).
    std::weak_ptr<Mesh> ownedCopy;
    {
        GameObject& e = BoxAt(w, {2, 0, 0});
        e.Get<MeshFilter>()->mesh();
        ownedCopy = std::weak_ptr<Mesh>(e.Get<MeshFilter>()->sharedMesh());
        Destroy(e);
    }
    w.engine->Frame();
    EXPECT_TRUE(ownedCopy.expired());
}

TEST(Baking, PosedMeshesBecomeOneMeshInTheRootsSpace) {
    World w;
    GameObject& root = w.Create("Figure");
    root.transform().SetPosition({10, 0, 0});
    auto box = std::make_shared<Mesh>(Meshes::Box());
    auto part = [&](const char* name, Vector3 local, Color colour) -> GameObject& {
        GameObject& go = root.CreateChild(name);
        go.transform().SetLocalPosition(local);
        go.Add<MeshFilter>().SetSharedMesh(box);
        go.Add<MeshRenderer>().material().SetMainColor(colour);
        return go;
    };
    part("Body", {0, 0, 0}, Color::Red());
    part("Head", {0, 2, 0}, Color::Blue());
    GameObject& hidden = part("Hat", {0, 5, 0}, Color::Green());
    hidden.SetActive(false);

    Mesh baked = BakeMesh(root.transform(), {.tintByMaterialColor = true});
    EXPECT_EQ(baked.VertexCount(), 2 * box->VertexCount());
    EXPECT_EQ(baked.Triangles().size(), 2 * box->Triangles().size());
    const Bounds b = baked.GetBounds();  // root-local: the root's own offset is not in it
    EXPECT_NEAR(b.Min().y, -0.5f, 1e-5f);
    EXPECT_NEAR(b.Max().y, 2.5f, 1e-5f);
    EXPECT_NEAR(b.center.x, 0.f, 1e-5f);
    EXPECT_EQ(baked.Colors().front(), Color::Red());
    EXPECT_EQ(baked.Colors().back(), Color::Blue());

    // Re-baking a new pose into the same mesh replaces it (arrays reused, not appended to).
    root.Find("Head")->transform().SetLocalPosition({0, 3, 0});
    BakeMeshInto(root.transform(), baked, {.worldSpace = true});
    EXPECT_EQ(baked.VertexCount(), 2 * box->VertexCount());
    EXPECT_NEAR(baked.GetBounds().Max().y, 3.5f, 1e-5f);
    EXPECT_NEAR(baked.GetBounds().center.x, 10.f, 1e-5f);
}

}  // namespace
}  // namespace engine::testing
