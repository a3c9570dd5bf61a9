// The game scene's objects with the shipped content: a level is built and started, the rocket
// stands on the pad, and the flight state launches it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/GameContent.h"
#include "engine/assets/Resources.h"
#include "engine/render/Material.h"
#include "engine/scene/RenderSettings.h"
#include "engine/scene/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "game/cargo/Shipment.h"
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

// The sky at the ground is the prepared level's own: a day level and a dawn level differ, each
// showing its asset's ground colours, with the asset's fog.
TEST(GameSceneTest, EachLevelShowsItsOwnSkyAtTheGround) {
    Color horizons[2];
    const int levels[] = {0, 3};  // Level01 at day, Level04 at dawn
    for (int i = 0; i < 2; ++i) {
        SceneEnv env(levels[i]);
        env.engine->RunFrames(2);  // the first prepares the level, the sky's routines run on
        LevelInfo* info = LevelLogic::Info();
        ASSERT_NE(info, nullptr);
        const auto& colors = info->view.Sky().colors;
        ASSERT_FALSE(colors.empty());
        const std::shared_ptr<Material>& sky = RenderSettings::Current().skybox;
        ASSERT_NE(sky, nullptr);
        for (const SkyColorParameters& entry : colors) {
            const Color shown = sky->GetColor(entry.name);
            EXPECT_NEAR(shown.r, entry.startColor.r, 1e-4f) << entry.name;
            EXPECT_NEAR(shown.g, entry.startColor.g, 1e-4f) << entry.name;
            EXPECT_NEAR(shown.b, entry.startColor.b, 1e-4f) << entry.name;
        }
        horizons[i] = sky->GetColor("_HorizonColor");
        EXPECT_TRUE(RenderSettings::Current().fog);
        EXPECT_EQ(RenderSettings::Current().fogColor, info->view.Fog().color);
        env.Capture(i == 0 ? "game_scene_day" : "game_scene_dawn");
        env.engine->Frame();
    }
    EXPECT_GT(horizons[1].r - horizons[1].b, horizons[0].r - horizons[0].b);  // the dawn's warmer horizon
}

// Every shipped level builds as its asset says: all of its cargo finds a place on the rocket,
// each of its parts rides on the rocket, and nothing is reported on the way.
TEST(GameSceneTest, EveryShippedLevelBuildsItsCargoAndParts) {
    int mainLevels = 0;
    {
        SceneEnv probe;
        mainLevels = static_cast<int>(ConfigHandler::Levels()->main.size());
    }
    ASSERT_GE(mainLevels, 30);
    for (int level = -1; level < mainLevels; ++level) {
        SCOPED_TRACE("main level index " + std::to_string(level) + " (-1: the first tutorial)");
        LogCapture log;
        SceneEnv env(level);
        env.engine->RunFrames(2);
        LevelInfo* info = LevelLogic::Info();
        ASSERT_NE(info, nullptr);
        RocketBase* rocket = LevelLogic::Instance ? LevelLogic::Instance->Rocket() : nullptr;
        ASSERT_NE(rocket, nullptr);
        ASSERT_NE(ShipmentHandler::Instance, nullptr);
        EXPECT_EQ(ShipmentHandler::Instance->Shipments.size(), info->shipments.size()) << info->Path();
        for (const std::string& part : info->rocketParts) {
            int found = 0;
            for (Transform* child : rocket->transform().children()) found += child->gameObject().name == part ? 1 : 0;
            EXPECT_GE(found, 1) << info->Path() << ": " << part;
        }
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << info->Path();
    }
}
