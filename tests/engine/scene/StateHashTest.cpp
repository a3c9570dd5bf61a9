// The run's state hash sees what moves on screen without moving a transform: a camera's lens,
// the sky's colours, a renderer's material and mesh, live particles, a line's points, an interface
// element's colour, fill, text, group alpha and rectangle, a button's state, a behaviour
// switched off.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Meshes.h"
#include "engine/scene/RenderSettings.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "tests/support/SceneKit.h"

namespace engine::testing {
namespace {

// One of everything the hash should see, standing still.
struct Stage {
    Camera* camera = nullptr;
    MeshRenderer* box = nullptr;
    ParticleSystem* puff = nullptr;
    LineRenderer* rope = nullptr;
    Image* gauge = nullptr;
    Text* label = nullptr;
    CanvasGroup* group = nullptr;
    Button* button = nullptr;
};

// Stage holds plain pointers to components that belong to the world's objects, so a Stage is of
// use only while w is alive.
Stage Build(World& w) {
    Stage s;
    GameObject& cam = w.Create("Camera");
    cam.tag = "MainCamera";
    s.camera = &cam.Add<Camera>();
    auto sky = std::make_shared<Material>(ShaderKind::Sky);
    sky->SetColor("_TopColor", Color::Hex(0x4aa8ff));
    RenderSettings::Current().skybox = sky;
    GameObject& box = w.Create("Box");
    box.Add<MeshFilter>().SetMesh(Meshes::Box());
    s.box = &box.Add<MeshRenderer>();
    s.puff = &w.Create("Puff").Add<ParticleSystem>();
    // Left to itself the system must emit nothing, so that the one live particle in the particle
    // cases is the one their Emit(1) made.
    s.puff->playOnAwake = false;
    s.rope = &w.Create("Rope").Add<LineRenderer>();
    s.rope->SetPositions({{0, 0, 0}, {1, 0, 0}});
    Canvas& hud = ui::CreateCanvas("Hud");
    s.group = &hud.gameObject().Add<CanvasGroup>();
    s.gauge = &ui::CreateImage(hud.transform(), "Gauge", RectDef::At({0.5f, 0.5f}, {0.f, 0.f}, {200.f, 40.f}));
    // The fill amount shapes only a Filled image; with another type the "image fill" case would
    // change a number that nothing on screen shows.
    s.gauge->type = ImageType::Filled;
    s.button = &ui::CreateButton(hud.transform(), "Launch", RectDef::At({0.5f, 0.2f}, {0.f, 0.f}, {300.f, 120.f}),
                                 Color::Hex(0xff9a3c), "LAUNCH!");
    s.label = &ui::CreateText(hud.transform(), "Label", RectDef::At({0.5f, 0.8f}, {0.f, 0.f}, {400.f, 80.f}), "FUEL");
    return s;
}

// One edit to a freshly built stage; what names the case when its check fails.
struct Change {
    const char* what;
    std::function<void(Stage&)> apply;
};

// Builds a new world and stage for each call, so an edit to a component cannot reach the next
// case. The hash is taken straight after the change, with no frame run in between, so it has to
// read the values as they stand and not what the last frame drew.
uint64_t HashAfter(const std::function<void(Stage&)>& change) {
    World w({108, 192}, false, 4);
    Stage s = Build(w);
    w.engine->RunFrames(2);
    // A null function means no change. Calling an empty std::function would throw, hence the test.
    if (change) change(s);
    return w.engine->StateHash();
}

TEST(StateHash, SeesWhatIsDrawnBesidesTheTransforms) {
    const uint64_t still = HashAfter(nullptr);
    // This has to hold for the rest to mean anything: if two equal builds hashed differently, each
    // EXPECT_NE below would pass whatever its change did.
    EXPECT_EQ(HashAfter(nullptr), still);  // the same build, the same hash
    const std::vector<Change> changes = {
        {"camera field of view", [](Stage& s) { s.camera->fieldOfView = 50.f; }},
        {"camera background", [](Stage& s) { s.camera->backgroundColor = Color::Red(); }},
        {"sky colour", [](Stage&) { RenderSettings::Current().skybox->SetColor("_TopColor", Color::Black()); }},
        {"fog", [](Stage&) { RenderSettings::Current().fog = true; }},
        {"renderer's own colour", [](Stage& s) { s.box->material().SetMainColor(Color::Green()); }},
        {"renderer switched off", [](Stage& s) { s.box->SetEnabled(false); }},
        {"mesh vertices edited", [](Stage& s) { s.box->Get<MeshFilter>()->mesh().EditVertices()[0].y += 2.f; }},
        {"a live particle", [](Stage& s) { s.puff->Emit(1); }},
        {"a particle moved", [](Stage& s) {
             // Emit comes first because the stage starts with no live particle, and particles()[0]
             // would have nothing to refer to.
             s.puff->Emit(1);
             s.puff->particles()[0].position.y += 0.5f;
         }},
        {"line point", [](Stage& s) { s.rope->SetPosition(1, {1, 1, 0}); }},
        {"line width", [](Stage& s) { s.rope->startWidth = 0.3f; }},
        {"image fill", [](Stage& s) { s.gauge->fillAmount = 0.5f; }},
        {"image alpha", [](Stage& s) { s.gauge->color.a = 0.5f; }},
        {"text", [](Stage& s) { s.label->text = "FUEL!"; }},
        {"group alpha", [](Stage& s) { s.group->alpha = 0.f; }},
        {"button made unusable", [](Stage& s) { s.button->interactable = false; }},
        {"element size", [](Stage& s) { s.gauge->rectTransform()->SetSizeDelta({220.f, 40.f}); }},
    };
    // Each change is compared with the untouched stage, not with the change before it, so the
    // order of the list does not matter.
    for (const Change& c : changes) EXPECT_NE(HashAfter(c.apply), still) << c.what;
}

}  // namespace
}  // namespace engine::testing
