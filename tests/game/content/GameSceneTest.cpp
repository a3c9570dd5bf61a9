// The game scene's objects with the shipped content: a level is built and started, the rocket
// stands on the pad, and the flight state launches it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/GameContent.h"
#include "engine/assets/Resources.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/Generators.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

namespace {
struct SceneEnv : gametest::GameEnv {
    std::unique_ptr<Platform> platform;
    RenderModule* render = nullptr;
    SceneEnv() {
        PlatformConfig pc;
        pc.width = 1080;
        pc.height = 1920;
        platform = CreateHeadlessPlatform(pc);
        render = &engine->AddModule<RenderModule>(*platform, RenderModuleDef{});
        Resources::SetRoot(std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets");
        Resources::Clear();
        RegisterGameAssetTypes();
        content::RegisterRocketTemplates(*engine);
        engine->RegisterScene(1, "Game", content::BuildGameObjects);
        engine->LoadSceneNow(1);
    }
    ~SceneEnv() { Resources::Clear(); }
};
}  // namespace

TEST(GameSceneTest, TheFirstLevelStandsOnThePadAndLaunches) {
    SceneEnv env;
    EXPECT_TRUE(ValidateLevels());
    env.engine->Frame();
    ASSERT_NE(LevelLogic::Instance, nullptr);
    RocketBase* rocket = LevelLogic::Instance->Rocket();
    ASSERT_NE(rocket, nullptr);
    EXPECT_TRUE(GameLogic::Instance->Events().IsStarted);  // no screen yet: the level starts at once
    EXPECT_EQ(rocket->transform().position(), Vector3(0.f));
    ASSERT_NE(rocket->Fuel(), nullptr);
    EXPECT_FLOAT_EQ(rocket->Fuel()->Value(), 1.f);
    if (const char* dir = std::getenv("LIFTLOAD_TEST_CAPTURES"))
        env.render->RequestCapture({0.0, std::string(dir) + "/game_scene_pad.png", nullptr});
    env.engine->Frame();
    GameLogic::Instance->States().TrySetNextState();  // the launch
    env.engine->RunFrames(60 * 5);
    EXPECT_TRUE(rocket->Movement()->IsFly());
    EXPECT_GT(rocket->Movement()->CoveredDistance(), 0.f);
    if (const char* dir = std::getenv("LIFTLOAD_TEST_CAPTURES"))
        env.render->RequestCapture({0.0, std::string(dir) + "/game_scene_flight.png", nullptr});
    env.engine->Frame();
}
