/*
 * Builds the testers' overlay by code and wires its controls to the game's debug components. The
 * build stops early in two places: with the tools off nothing is made, and without a canvas only
 * the screenshot key is. Otherwise the window comes first, because the handle made after it keeps
 * a reference to it.
 */
#include "content/DevToolsContent.h"

#include "content/PopupContent.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiBuilder.h"
#include "game/camera/CameraManagerDebug.h"
#include "game/services/DevTools.h"

namespace content {

using namespace engine;
using namespace look;

namespace {

void Tag(GameObject& go) { go.tag = game::DeveloperTools::TagToIgnore; }

game::DebugWindow& BuildDebugWindow(Transform& canvas) {
    GameObject& root = ui::CreateElement(canvas, "DebugWindow", RectDef::Stretch());
    Tag(root);
    ui::CreateImage(root.transform(), "Shade", RectDef::Stretch(), Color(0.f, 0.f, 0.f, 0.45f));  // takes the touches around
    Image& card = Panel(root.transform(), "Card", RectDef::Centered({860.f, 980.f}), kCard, 56.f, 16.f, 0.3f);
    Transform& face = card.transform();
    Heading(face, "Title", RectDef::At({0.5f, 1.f}, {0.f, -90.f}, {700.f, 100.f}), "Debug", 80.f, Darker(kPurple, 0.5f));
    // The component sits on the root and gets its two buttons and the switch through fields; only
    // the coins button has its listener added here.
    auto& window = root.Add<game::DebugWindow>();
    // Offsets run down from the card's top edge to each control's centre: this button covers 175
    // to 325, and the next starts at 355.
    window._restartButton = &BigButton(face, "RestartButton", RectDef::At({0.5f, 1.f}, {0.f, -250.f}, {600.f, 150.f}), kOrange,
                                       "RESTART");
    window._nextLevelButton =
        &BigButton(face, "NextLevelButton", RectDef::At({0.5f, 1.f}, {0.f, -430.f}, {600.f, 150.f}), kBlue, "NEXT LEVEL");
    Image& row = Panel(face, "GodModeRow", RectDef::At({0.5f, 1.f}, {0.f, -610.f}, {640.f, 140.f}), kWell, 44.f);
    Text& label = Body(row.transform(), "Label", RectDef::At({0.f, 0.5f}, {200.f, 0.f}, {340.f, 90.f}), "God mode", 54.f);
    label.alignment = TextAlign::Left;
    label.wrap = false;
    // Measured from the row's right edge, the switch covers 27 to 223, so in a row 640 wide it
    // starts at 417, clear of the label's end at 370.
    window._godModeToggle = &Switch(row.transform(), "Switch", RectDef::At({1.f, 0.5f}, {-125.f, 0.f}, {196.f, 100.f}));
    Button& coins = BigButton(face, "CoinsButton", RectDef::At({0.5f, 1.f}, {0.f, -800.f}, {600.f, 150.f}), kGold, "+1000");
    // The listener holds a checked Ref, so a press after the window is gone does nothing.
    Ref<game::DebugWindow> target(&window);
    coins.onClick.AddPersistentListener([target] {
        if (target) target->IncreaseScore(1000);
    });
    return window;
}

}  // namespace

void BuildDevTools(Transform* canvas) {
    if (!game::DevTools::Enabled()) return;
    GameObject& key = Engine::Current().CreateObject("ScreenshotKey");
    key.Add<game::ScreenshotKey>();
    if (!canvas) return;
    // E and Q step the camera rig through its states, for a tester framing a shot.
    Engine::Current().CreateObject("CameraDebug").Add<game::CameraManagerDebug>();
    game::DebugWindow& window = BuildDebugWindow(*canvas);
    // The handle: a clear hit area with a small "DEV" tag that shows while the window is open.
    GameObject& handle = ui::CreateElement(*canvas, "DebugWindowHandle", RectDef::At({0.f, 1.f}, {90.f, -22.f}, {180.f, 44.f}));
    Tag(handle);
    ui::CreateImage(handle.transform(), "HitArea", RectDef::Stretch(), Color::Clear());
    GameObject& look = ui::CreateElement(handle.transform(), "Look", RectDef::Stretch());
    // Lets taps on the tag fall through to the hit area beneath it.
    look.Add<CanvasGroup>().blocksRaycasts = false;
    Image& tag = Panel(look.transform(), "Tag", RectDef::Stretch(), kHudPill, 22.f);
    tag.raycastTarget = false;
    Heading(tag.transform(), "Label", RectDef::Stretch(4.f), "DEV", 34.f, kHudPill);
    handle.Add<game::DebugWindowHandle>()._window = &window;
}

}  // namespace content
