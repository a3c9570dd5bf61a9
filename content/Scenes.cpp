#include "content/Scenes.h"

#include "content/BootContent.h"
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
}

void BuildGameScene(Scene& scene) {
    (void)scene;
    // Scene content of later subsystems is added below.
    BuildSoundContent(scene);
    ScreenInterface hud = BuildScreenInterface(scene);
    game::FuelPresenter* fuel = hud.fuelGauge ? BuildFuelGauge(*hud.fuelGauge) : nullptr;
    FuelMinigameUi minigame;
    if (hud.minigame) minigame = BuildFuelMinigameUi(*hud.minigame, fuel);
    // The game's spine comes after the interface: its subscribers start before the controller.
    GameObjects game = BuildGameObjects(scene);
    if (minigame.minigame && game.flight) BindMinigame(*minigame.minigame, *game.flight);

    // Keep last: binds the launch button to the preparation state built above.
    BindLaunchButton(scene, hud);
}

void RegisterScenes(Engine& engine) {
    engine.RegisterScene(kBootScene, "Boot", BuildBootScene);
    engine.RegisterScene(kGameScene, "Game", BuildGameScene);
}

}  // namespace content
