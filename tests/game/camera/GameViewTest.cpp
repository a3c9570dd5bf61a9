#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Material.h"
#include "engine/scene/RenderSettings.h"
#include "game/camera/GameView.h"
#include "game/flight/SkyboxHandler.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

// A level's view takes over the scene's sky and sets the fog; the next level's view without
// fog switches it off again and leaves the fog's last colour as it was.
TEST(GameViewTest, ShowsTheLevelsSkyAndFog) {
    gametest::GameEnv env;
    auto sceneSky = std::make_shared<Material>(ShaderKind::Sky);
    RenderSettings& scene = RenderSettings::Current();
    scene.skybox = sceneSky;
    auto& view = env.engine->CreateObject("View").Add<GameView>();
    view._skyboxHandler = &env.engine->CreateObject("Sky").Add<SkyboxHandler>();

    GameViewParameters level;
    level._sky.colors.push_back({"_TopColor", Color(0.8f, 0.2f, 0.1f, 1.f), Color::Black(), 100.f});
    level._fog = {true, Color(0.2f, 0.3f, 0.4f, 1.f), 12.f, 80.f};
    view.SetVisual(level);
    env.engine->Frame();
    const Color top = sceneSky->GetColor("_TopColor");
    EXPECT_NEAR(top.r, 0.8f, 1e-5f);  // on the ground: the entry's ground colour
    EXPECT_NEAR(top.g, 0.2f, 1e-5f);
    EXPECT_TRUE(scene.fog);
    EXPECT_EQ(scene.fogColor, Color(0.2f, 0.3f, 0.4f, 1.f));
    EXPECT_FLOAT_EQ(scene.fogStartDistance, 12.f);
    EXPECT_FLOAT_EQ(scene.fogEndDistance, 80.f);

    GameViewParameters clear;
    view._skyboxHandler = nullptr;  // a scene without a sky still gets its fog
    view.SetVisual(clear);
    EXPECT_FALSE(scene.fog);
    EXPECT_EQ(scene.fogColor, Color(0.2f, 0.3f, 0.4f, 1.f));
}
