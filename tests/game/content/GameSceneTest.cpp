// The game scene's objects with the shipped content: a level is built and started, the rocket
// stands on the pad, and the flight state launches it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/GameContent.h"
#include "engine/assets/Resources.h"
#include "engine/scene/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/Generators.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"
#include "tests/game/content/GameSceneSupport.h"

using namespace game;

using gametest::SceneEnv;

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
    env.Capture("game_scene_pad");
    env.engine->Frame();
    GameLogic::Instance->States().TrySetNextState();  // the launch
    env.engine->RunFrames(60 * 5);
    EXPECT_TRUE(rocket->Movement()->IsFly());
    EXPECT_GT(rocket->Movement()->CoveredDistance(), 0.f);
    env.Capture("game_scene_flight");
    env.engine->Frame();
}
