/*
 * Builds a headless game scene with the shipped content, for tests that then drive it frame by
 * frame. Construction sets up rendering, assets, templates and progress, and loads the scene last.
 * The resource cache is shared static state, so it is cleared on both ends of an environment's
 * life.
 */
#pragma once
// The game scene's objects with the shipped content, headless, for tests that play a level.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/CargoContent.h"
#include "content/GameContent.h"
#include "content/LevelPartsContent.h"
#include "content/PhysicsTemplates.h"
#include "engine/assets/Resources.h"
#include "engine/scene/RenderModule.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/LevelLogic.h"
#include "game/game_flow/Progress.h"
#include "tests/game/GameTestSupport.h"

namespace gametest {

struct SceneEnv : GameEnv {
    std::unique_ptr<engine::Platform> platform;
    // Not owned: the module belongs to the engine.
    engine::RenderModule* render = nullptr;

    // `mainLevel` >= 0 skips the tutorial and plays that main level.
    explicit SceneEnv(int mainLevel = -1) {
        using namespace engine;
        PlatformConfig pc;
        pc.width = 1080;
        pc.height = 1920;
        platform = CreateHeadlessPlatform(pc);
        render = &engine->AddModule<RenderModule>(*platform, RenderModuleDef{});
        Resources::SetRoot(std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets");
        Resources::Clear();
        game::RegisterGameAssetTypes();
        content::RegisterPhysicsTemplates(*engine);
        content::RegisterRocketTemplates(*engine);
        content::RegisterCargoTemplates(*engine);
        content::RegisterRocketPartTemplates(*engine);
        if (mainLevel >= 0) {
            // Both numbers are set only for an explicit level, counted from zero: 4 plays main
            // level 5.
            game::GlobalParameters::SetLevelNumberTutorial(100);
            game::GlobalParameters::SetLevelNumber(mainLevel);
        }
        engine->RegisterScene(1, "Game", content::BuildGameObjects);
        engine->LoadSceneNow(1);
    }
    ~SceneEnv() { engine::Resources::Clear(); }

    // A capture of the next frame when LIFTLOAD_TEST_CAPTURES names a directory.
    void Capture(const std::string& name) {
        // Only a request: the caller must run another frame to get the picture.
        if (const char* dir = std::getenv("LIFTLOAD_TEST_CAPTURES"))
            render->RequestCapture({0.0, std::string(dir) + "/" + name + ".png", nullptr});
    }
    // Adding 0.5 rounds to the nearest frame at 60 a second: 0.26 s gives 16.1, so 16 frames, not
    // 15.
    void Seconds(double s) { engine->RunFrames(static_cast<int>(s * 60.0 + 0.5)); }
};

}  // namespace gametest
