#include "content/HudContent.h"

#include <algorithm>

#include "content/PopupContent.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiBuilder.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/GameState.h"
#include "game/game_flow/Progress.h"
#include "game/ui/GamePopups.h"

namespace content {

using namespace engine;
using namespace look;

namespace {

// The pause button shows while a level runs and pauses only a running, unpaused level: a pause
// taken between a verdict and its popup would stay open under the next level's start popup.
class PauseButtonView : public Behaviour {
public:
    Ref<CanvasGroup> _group;
    float _fadeTime = 0.2f;

    void OnFirstFrame() override { _logic = FindObjectOfType<game::GameLogic>(); }
    void OnLateFrame() override {
        if (!_group) return;
        const bool show = Running();
        const float step = _fadeTime > 0.f ? Time::unscaledDeltaTime() / _fadeTime : 1.f;
        _group->alpha = std::clamp(_group->alpha + (show ? step : -step), 0.f, 1.f);
        _group->interactable = show;
        _group->blocksRaycasts = show;
    }
    void Press() {
        if (Running() && !_logic->Events().IsPaused) _logic->SetPause();
    }

private:
    bool Running() const { return _logic && _logic->Events().IsStarted; }
    Ref<game::GameLogic> _logic;
};

}  // namespace

ScreenInterface BuildScreenInterface(Scene& scene) {
    (void)scene;  // the builders below make their objects in the scene being built
    ScreenInterface hud;
    Canvas& canvas = ui::CreateCanvas("ScreenCanvas");
    Transform& root = canvas.transform();
    hud.canvas = &canvas;
    hud.screen = &canvas.gameObject().Add<game::GameScreen>();

    hud.fuelGauge = &ui::CreateElement(root, "FuelGauge", RectDef::At({1.f, 0.5f}, {-95.f, 60.f}, {130.f, 760.f})).transform();
    RectDef minigame = RectDef::At({0.5f, 0.f}, {0.f, 80.f}, {1000.f, 660.f});
    minigame.pivot = {0.5f, 0.f};
    hud.minigame = &ui::CreateElement(root, "Minigame", minigame).transform();

    // Pause: a blue button in the top left corner with two white bars.
    GameObject& pauseRoot = ui::CreateElement(root, "Pause", RectDef::At({0.f, 1.f}, {110.f, -120.f}, {150.f, 150.f}));
    auto& pauseGroup = pauseRoot.Add<CanvasGroup>();
    pauseGroup.alpha = 0.f;  // shown once a level runs
    pauseGroup.interactable = false;
    pauseGroup.blocksRaycasts = false;
    Button& pause = BigButton(pauseRoot.transform(), "PauseButton", RectDef::Centered({150.f, 150.f}), kBlue, "");
    for (float x : {-22.f, 22.f}) {
        Image& bar = ui::CreateImage(pause.transform(), "Bar", RectDef::Centered({28.f, 74.f}, {x, 8.f}), Color::White(),
                                     ui::RoundedSprite(10.f));
        bar.raycastTarget = false;
    }
    auto& view = pauseRoot.Add<PauseButtonView>();
    view._group = &pauseGroup;
    Ref<PauseButtonView> viewRef(&view);
    pause.onClick.AddPersistentListener([viewRef] {
        if (viewRef) viewRef->Press();
    });
    hud.pauseButton = &pause;

    // The level being played, top centre, and the coins saved so far, top right: each on a dark
    // pill, so that they read on the pale sky of a climb as well as on the grass.
    Image& levelPill = Panel(root, "Level", RectDef::At({0.5f, 1.f}, {0.f, -100.f}, {360.f, 104.f}), kHudPill, 52.f);
    levelPill.raycastTarget = false;
    Text& level = Heading(levelPill.transform(), "Value", RectDef::Stretch(10.f), "", 58.f, kHudPill);
    level.outlineWidth = 0.f;
    hud.levelText = &ShowLive(level, [] { return LevelTitle(game::GlobalParameters::DoubleLevelNumber()); });
    Image& coinsPill = Panel(root, "Coins", RectDef::At({1.f, 1.f}, {-160.f, -100.f}, {280.f, 104.f}), kHudPill, 52.f);
    coinsPill.raycastTarget = false;
    IconImage(coinsPill.transform(), "Coin", RectDef::At({0.f, 0.5f}, {54.f, 0.f}, {84.f, 84.f}), IconKind::Coin);
    Text& coins = Heading(coinsPill.transform(), "Value", RectDef::At({0.f, 0.5f}, {185.f, 0.f}, {170.f, 90.f}), "", 56.f,
                          kHudPill);
    coins.outlineWidth = 0.f;
    hud.coinsText = &ShowLive(coins, [] { return game::FormatCounter(game::Economy::CoinsCount()); });

    // Launch: a big pulsing button, shown through a fade while the preparation state lasts.
    GameObject& launch = ui::CreateElement(root, "Launch", RectDef::Stretch());
    GameObject& launchRoot = ui::CreateElement(launch.transform(), "LaunchButton", RectDef::At({0.5f, 0.f}, {0.f, 330.f}, {660.f, 220.f}));
    auto& launchGroup = launchRoot.Add<CanvasGroup>();
    Button& launchButton = BigButton(launchRoot.transform(), "Button", RectDef::Centered({660.f, 220.f}), kOrange, "LAUNCH!");
    Animator& pulse = launchButton.gameObject().Add<Animator>();
    pulse.AddState("Pulse", StateEnd::Loop)
        .LocalScale("", {{0.f, Vector3{1.f}}, {0.6f, Vector3{1.06f, 1.06f, 1.f}}, {1.2f, Vector3{1.f}}}, KeyShape::Smooth);
    pulse.defaultState = "Pulse";
    auto provider = std::make_shared<game::CanvasGroupRoot>();
    provider->_canvasGroup = &launchGroup;
    auto& starter = launch.Add<game::StartGameButton>();
    starter._rootProvider = provider;
    starter._button = &launchButton;
    hud.launchButton = &starter;

    // The cargo counted at the start and at the win, for the win popup's stars.
    Engine::Current().CreateObject("FlightTally").Add<FlightTally>();

    // Popups open above everything else.
    GameObject& popups = ui::CreateElement(root, "Popups", RectDef::Stretch());
    hud.popupsParent = popups.Get<RectTransform>();
    hud.screen->PopupsParentToScale = hud.popupsParent;
    return hud;
}

void BindLaunchButton(game::StartGameButton& button, game::GameState& preparation) {
    Ref<game::StartGameButton> target(&button);
    preparation.onEnter.AddPersistentListener([target] {
        if (target) target->Enable();
    });
    preparation.onExit.AddPersistentListener([target] {
        if (target) target->Disable();
    });
}

bool BindLaunchButton(Scene& scene, const ScreenInterface& hud) {
    auto* preparation = scene.FindObjectOfType<game::PreparationState>(true);
    if (!preparation || !hud.launchButton) return false;
    BindLaunchButton(*hud.launchButton, *preparation);
    return true;
}

}  // namespace content
