#include "content/Scenes.h"

#include "content/BootContent.h"
#include "content/DevToolsContent.h"
#include "content/FeedbackContent.h"
#include "content/TutorialContent.h"
#include "content/GameContent.h"
#include "content/MinigameContent.h"
#include "game/game_flow/GameState.h"
#include "game/minigame/FuelMinigame.h"
#include "game/rocket/Fuel.h"
#include "content/HudContent.h"
#include "content/SoundContent.h"
#include "game/services/PushNotifications.h"
#include "game/services/VantrelIntegration.h"

namespace content {

using namespace engine;

namespace {
// The services outlive scene loads: the publisher integration must exist before the first
// level starts, and the notification channels are registered once per start. Reloading the
// boot scene finds them already there.
void EnsureServices(Scene& scene) {
    if (game::VantrelIntegration::instance && Engine::Current().PersistentScene().Find("Services")) return;
    GameObject& services = scene.Create("Services");
    services.Add<game::VantrelIntegration>();
    services.Add<game::PushNotifications>();
    Engine::Current().DontDestroyOnLoad(services);
}
}  // namespace

void BuildBootScene(Scene& scene) {
    EnsureServices(scene);
    // Scene content of later subsystems is added below.
    BuildSoundContent(scene);
    BuildBootContent(scene);
    BuildDevTools(nullptr);
}

std::vector<SceneBuilder> GameSceneSteps() {
    // What one step makes, the later ones wire up.
    struct Parts {
        ScreenInterface hud;
        game::FuelPresenter* fuel = nullptr;
        FuelMinigameUi minigame;
    };
    auto parts = std::make_shared<Parts>();
    return {
        [](Scene& scene) { BuildSoundContent(scene); },
        [parts](Scene& scene) {
            parts->hud = BuildScreenInterface(scene);
            if (parts->hud.popupsParent) BuildTutorialPlacer(parts->hud.popupsParent->transform());
            BuildDevTools(parts->hud.canvas ? &parts->hud.canvas->transform() : nullptr);
        },
        [parts](Scene&) {
            ScreenInterface& hud = parts->hud;
            parts->fuel = hud.fuelGauge ? BuildFuelGauge(*hud.fuelGauge) : nullptr;
            if (hud.minigame) parts->minigame = BuildFuelMinigameUi(*hud.minigame, parts->fuel);
        },
        // The game's spine comes after the interface: its subscribers start before the controller.
        [parts](Scene& scene) {
            GameObjects game = BuildGameObjects(scene);
            if (parts->minigame.minigame && game.flight) BindMinigame(*parts->minigame.minigame, *game.flight);
        },
        // Keep last: binds the launch button to the preparation state built above.
        [parts](Scene& scene) {
            BindLaunchButton(scene, parts->hud);
            BindRewardCoins(scene, parts->hud);
            *parts = Parts{};  // the next load starts from nothing
        },
    };
}

void BuildGameScene(Scene& scene) {
    for (const SceneBuilder& step : GameSceneSteps()) step(scene);
}

void RegisterScenes(Engine& engine) {
    engine.RegisterScene(kBootScene, "Boot", BuildBootScene);
    // In steps, so that the loading bar of the boot scene follows the load.
    engine.RegisterScene(kGameScene, "Game", GameSceneSteps());
}

}  // namespace content
