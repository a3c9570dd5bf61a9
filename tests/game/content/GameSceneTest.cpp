// The game scene's objects with the shipped content: a level is built and started, the rocket
// stands on the pad, and the flight state launches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <vector>

#include "content/GameContent.h"
#include "engine/assets/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTarget.h"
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

// At height the fog is the night's: the ground far below fades into the dark sky around it,
// not into the day's haze. Each level's sky fades its fog from the fog's own colour at the ground.
TEST(GameSceneTest, AtHeightTheFogTakesTheNightSkysColour) {
    SceneEnv env(0);
    env.engine->RunFrames(2);
    LevelInfo* info = LevelLogic::Info();
    ASSERT_NE(info, nullptr);
    const SkyColorParameters* fog = nullptr;
    for (const SkyColorParameters& entry : info->view.Sky().colors)
        if (entry.name == "_FogColor") fog = &entry;
    ASSERT_NE(fog, nullptr);
    RenderSettings& scene = RenderSettings::Current();
    EXPECT_EQ(scene.fogColor, info->view.Fog().color);  // on the pad

    RocketBase* rocket = LevelLogic::Instance->Rocket();
    GameLogic::Instance->States().TrySetNextState();  // the launch
    for (int frame = 0; frame < 60 * 30 && rocket->Movement()->CoveredDistance() < fog->distance + 0.5f; ++frame) {
        rocket->Fuel()->AddFuel(1.f);
        env.engine->Frame();
    }
    ASSERT_GE(rocket->Movement()->CoveredDistance(), fog->distance + 0.5f);
    EXPECT_TRUE(scene.fog);
    EXPECT_NEAR(scene.fogColor.r, fog->endColor.r, 1e-4f);
    EXPECT_NEAR(scene.fogColor.g, fog->endColor.g, 1e-4f);
    EXPECT_NEAR(scene.fogColor.b, fog->endColor.b, 1e-4f);
    env.Capture("game_scene_night_fog");
    env.engine->Frame();

    LevelsConfig* levels = ConfigHandler::Levels();
    ASSERT_NE(levels, nullptr);
    for (const auto* list : {&levels->tutorial, &levels->main})
        for (const auto& level : *list) {
            ASSERT_TRUE(level);
            const GameViewParameters& view = level->view;
            bool found = false;
            for (const SkyColorParameters& entry : view.Sky().colors)
                if (entry.name == "_FogColor") {
                    found = true;
                    EXPECT_EQ(entry.startColor, view.Fog().color) << level->Path();
                }
            EXPECT_TRUE(found) << level->Path();
        }
}

// One flight seen at three heights, twice: on the pad, half way to the sky's `_TopColor` height
// and beyond it. The sky property is the entry's interpolation at the climb of each picture,
// the sky at the top of the frame darkens step by step, the stars come out at height, and the
// same level flown again draws the same pictures.
TEST(GameSceneTest, OneFlightDarkensTheSkyStepByStepAndTheStarsComeOut) {
    struct Shot {
        std::vector<uint8_t> rgba;
        float climb = 0.f;
        Color top;
    };
    std::vector<Shot> runs[2];
    SkyColorParameters entry;
    for (std::vector<Shot>& shots : runs) {
        SceneEnv env(0);
        env.engine->RunFrames(2);
        for (const SkyColorParameters& e : LevelLogic::Info()->view.Sky().colors)
            if (e.name == "_TopColor") entry = e;
        ASSERT_GT(entry.distance, 0.f);
        RocketBase* rocket = LevelLogic::Instance->Rocket();
        for (const float height : {0.f, entry.distance * 0.5f, entry.distance + 0.5f}) {
            if (height > 0.f && !rocket->Movement()->IsFly()) GameLogic::Instance->States().TrySetNextState();
            for (int frame = 0; frame < 60 * 30 && rocket->Movement()->CoveredDistance() < height; ++frame) {
                rocket->Fuel()->AddFuel(1.f);
                env.engine->Frame();
            }
            Shot shot;
            env.render->RequestCapture({0.0, "", [&shot](const RenderTarget& target) { target.ReadPixels(shot.rgba); }});
            env.Capture("game_scene_climb_" + std::to_string(shots.size()));
            env.engine->Frame();
            shot.climb = rocket->Movement()->CoveredDistance();
            shot.top = RenderSettings::Current().skybox->GetColor("_TopColor");
            ASSERT_EQ(shot.rgba.size(), 1080u * 1920u * 4u);
            shots.push_back(std::move(shot));
        }
    }
    auto pixel = [](const Shot& s, int x, int y) {
        const uint8_t* p = &s.rgba[(static_cast<size_t>(y) * 1080 + x) * 4];
        return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1.f);
    };
    // Points brighter than the sky on all four sides of them (a cloud is brighter than the sky
    // on one side of its edge only), in a column of the upper frame between the rocket and the
    // clouds passing on its left: how
    // many, and how bright they are on average (the mean of their channels).
    struct Stars {
        int count = 0;
        float mean = 0.f;
    };
    auto stars = [&](const Shot& s) {
        Stars found;
        auto sum = [&](int x, int y) {
            const Color c = pixel(s, x, y);
            return c.r + c.g + c.b;
        };
        for (int y = 20; y < 700; ++y)
            for (int x = 250; x < 315; ++x) {
                const float c = sum(x, y) - 0.2f;
                if (c > sum(x - 10, y) && c > sum(x + 10, y) && c > sum(x, y - 10) && c > sum(x, y + 10)) {
                    ++found.count;
                    found.mean += (c + 0.2f) / 3.f;
                }
            }
        if (found.count > 0) found.mean /= static_cast<float>(found.count);
        return found;
    };
    const std::vector<Shot>& shots = runs[0];
    float lastTop = 4.f;
    for (size_t i = 0; i < shots.size(); ++i) {
        const Shot& s = shots[i];
        const float k = std::min(s.climb / entry.distance, 1.f);
        const Color want = Color::LerpUnclamped(entry.startColor, entry.endColor, k);
        EXPECT_NEAR(s.top.r, want.r, 2e-3f) << i;
        EXPECT_NEAR(s.top.g, want.g, 2e-3f) << i;
        EXPECT_NEAR(s.top.b, want.b, 2e-3f) << i;
        const Color top = pixel(s, 60, 8);
        EXPECT_LT(top.r + top.g + top.b, lastTop) << i;
        lastTop = top.r + top.g + top.b;
        // The figures, kept as properties of the test (in --gtest_output=xml).
        char figures[256];
        std::snprintf(figures, sizeof figures,
                      "climb %.3f _TopColor (%.1f, %.1f, %.1f) want (%.1f, %.1f, %.1f) top pixel (%.0f, %.0f, %.0f) "
                      "star points %d, their mean %.0f",
                      s.climb, s.top.r * 255, s.top.g * 255, s.top.b * 255, want.r * 255, want.g * 255, want.b * 255,
                      top.r * 255, top.g * 255, top.b * 255, stars(s).count, stars(s).mean * 255);
        ::testing::Test::RecordProperty("picture" + std::to_string(i), figures);
        EXPECT_TRUE(s.rgba == runs[1][i].rgba) << "picture " << i << " differs between the two flights";
    }
    EXPECT_EQ(stars(shots[0]).count, 0);
    EXPECT_GT(stars(shots[2]).count, stars(shots[1]).count);
    EXPECT_GT(stars(shots[2]).count, 10);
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
