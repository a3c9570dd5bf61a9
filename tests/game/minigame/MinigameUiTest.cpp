// The minigame's interface as the game builds it, drawn at 1080 x 1920 over a plain sky: the
// zones in the shipped colours where the shipped shares put them, the needle over them, the
// bar, and nothing of it taking touches or showing before the minigame starts. With
// LIFTLOAD_UI_CAPTURES set, the frames are saved there for people to look at.
#include "content/MinigameContent.h"
#include "engine/ui/RawImage.h"
#include "game/skins/GradientColorize.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/game/minigame/MinigameTestSupport.h"

using namespace minigametest;
using uitest::Pixels;

namespace {
struct UiEnv : gametest::GameEnv {
    UiModule& ui = engine->AddModule<UiModule>();
    Canvas* canvas = nullptr;
    content::FuelMinigameUi built;

    UiEnv() {
        Resources::SetRoot(std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets");
        Resources::Clear();
        RegisterGameAssetTypes();
        canvas = &ui::CreateCanvas("ScreenCanvas");
        // A day sky behind, as in flight.
        ui::CreateImage(canvas->transform(), "Sky", RectDef::Stretch(), Color::Hex(0x8fd3ff)).raycastTarget = false;
        RectDef place = RectDef::At({0.5f, 0.f}, {0.f, 80.f}, {1000.f, 660.f});
        place.pivot = {0.5f, 0.f};
        Transform& parent = ui::CreateElement(canvas->transform(), "Minigame", place).transform();
        built = content::BuildFuelMinigameUi(parent);
        engine->Frame();
    }
    ~UiEnv() { Resources::Clear(); }

    Pixels Capture(const char* name) {
        return uitest::DrawScreen(1080, 1920, Color::Black(), uitest::CapturePath(name));
    }
    // The screen point at `radius` from the needle's pivot, at `degrees` (0 right, 90 up).
    Vector2 OnDial(float radius, float degrees) const {
        const Vector2 pivot = *canvas->LocalToScreen(*built.ranges->_rotateNode);
        const float a = degrees * Mathf::Deg2Rad;
        return pivot + radius * Vector2{std::cos(a), std::sin(a)};
    }
};

bool Near(uitest::Rgba p, Color c, int tolerance = 40) {
    return std::abs(p.r - c.r * 255.f) < tolerance && std::abs(p.g - c.g * 255.f) < tolerance &&
           std::abs(p.b - c.b * 255.f) < tolerance;
}
}  // namespace

TEST(MinigameUiTest, TheDialShowsTheConfiguredZonesWithTheNeedleOverThem) {
    REQUIRE_GL();
    UiEnv env;
    const Pixels before = env.Capture("minigame_hidden");
    const Vector2 top = env.OnDial(325.f, 60.f);
    EXPECT_TRUE(Near(before.At(int(top.x), int(top.y)), Color::Hex(0x8fd3ff))) << "hidden until it starts";

    env.built.minigame->Activate();
    env.engine->RunFrames(30);  // the fades and the pop-in end
    // The needle a little right of the top, as it swings, and the bar after a few hits.
    env.built.pendulum->_visualizer->UpdateFilling(0.62f);
    env.built.progress->_visualizer->UpdateFilling(0.6f);
    env.engine->RunFrames(30);
    const Pixels p = env.Capture("minigame_flight");

    auto* filler = dynamic_cast<TweenedImageFiller*>(env.built.progress->_visualizer.Get());
    ASSERT_NE(filler, nullptr);
    Vector3 corners[4];
    filler->FillingImage()->rectTransform()->GetWorldCorners(corners);
    auto alongBar = [&](float f) { return Vector2(glm::mix(corners[0], corners[3], f) + (corners[1] - corners[0]) * 0.5f); };
    const uitest::Rgba filled = p.At(int(alongBar(0.3f).x), int(alongBar(0.3f).y) - 8);
    const uitest::Rgba empty = p.At(int(alongBar(0.85f).x), int(alongBar(0.85f).y) - 8);
    EXPECT_TRUE(Near(filled, filler->FillingImage()->color)) << filled.r << " " << filled.g << " " << filled.b;
    EXPECT_LT(empty.Brightness(), 250) << "the unfilled part of the bar stays dark";

    const auto& zones = ConfigHandler::Main()->fuelMinigame.bar.barElements;
    ASSERT_EQ(zones.size(), 4u);
    // Middle radius of the band, at angles inside each band from the top to the ends, both sides.
    struct Probe {
        float degrees;
        size_t zone;
    };
    const Probe probes[] = {{100.f, 0}, {75.f, 0}, {52.f, 1}, {128.f, 1}, {30.f, 2}, {150.f, 2}, {8.f, 3}, {172.f, 3}};
    for (const Probe& pr : probes) {
        const Vector2 at = env.OnDial(325.f, pr.degrees);
        EXPECT_TRUE(Near(p.At(int(at.x), int(at.y)), zones[pr.zone].rangeColor))
            << pr.degrees << " degrees should show zone " << pr.zone;
    }
    // The needle (at 180 - 0.62 x 180 = 68.4 degrees) is white over the zones, all the way out.
    for (float r : {270.f, 325.f, 390.f}) {
        const Vector2 at = env.OnDial(r, 68.4f);
        EXPECT_GT(p.At(int(at.x), int(at.y)).Brightness(), 700) << "needle at radius " << r;
    }
    // Nothing of the minigame takes a touch.
    for (float d : {10.f, 68.4f, 90.f, 170.f})
        for (float r : {0.f, 200.f, 325.f, 430.f}) EXPECT_EQ(EventSystem::Raycast(env.OnDial(r, d)), nullptr) << d << " " << r;

    env.built.minigame->Deactivate();
    env.engine->RunFrames(30);
    const Pixels after = env.Capture("minigame_done");
    EXPECT_TRUE(Near(after.At(int(top.x), int(top.y)), Color::Hex(0x8fd3ff))) << "gone after it ends";
}
