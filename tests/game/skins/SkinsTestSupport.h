/*
 * Turns rows of skins into JSON assets under the environment's directory and points Resources at
 * them, so the game's own loading code supplies the skins. The constructor stops short of making
 * the handlers, which leaves a test room to save preferences first; StartHandlers then creates
 * both and fills the two pointers. Restart swaps the engine while assets and preferences stay on
 * disk, so StartHandlers has to follow before either pointer is used again. The static lookups
 * read the loaded configuration and need an environment to be alive.
 */
#pragma once
// An unlock configuration written for the test (each skin with a look asset of its own), a
// popup list, and the two skin handlers, for the skins' tests.
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "game/game_flow/Configs.h"
#include "game/skins/SkinHandlers.h"
#include "tests/game/GameTestSupport.h"

namespace skinstest {

using namespace engine;
using namespace game;

struct SkinRow {
    std::string id;
    SkinType type = SkinType::Player;
    bool lockedAtStart = false;
    int levelsToUnlock = 8;
};

struct SkinsEnv : gametest::GameEnv {
    std::filesystem::path root = dir / "assets";
    PlayerSkinHandler* player = nullptr;
    RocketSkinHandler* rocket = nullptr;

    explicit SkinsEnv(const std::vector<SkinRow>& skins, const std::vector<std::string>& popups = {"UnlockPopup"}) {
        // An ofstream creates no directories and fails without a word, so these come before the
        // first file.
        std::filesystem::create_directories(root / "Configs");
        std::filesystem::create_directories(root / "Looks");
        nlohmann::json list = nlohmann::json::array();
        for (const SkinRow& s : skins) {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before anything loads it.
            std::ofstream(root / ("Looks/" + s.id + ".json")) << R"({"$type": "SkinData"})";
            list.push_back({{"ID", s.id},
                            {"IsLockedAtStart", s.lockedAtStart},
                            {"Visual", "Looks/" + s.id},
                            {"SkinType", s.type == SkinType::Rocket ? "Rocket" : "Player"},
                            {"levelsToUnlock", s.levelsToUnlock},
                            {"sprite", s.id + "_icon"},
                            {"spriteBackground", s.id + "_back"}});
        }
        std::ofstream(root / "Configs/UnlockConfig.json") << nlohmann::json{{"$type", "UnlockConfig"}, {"Skins", list}}.dump();
        std::ofstream(root / "Configs/PopupsConfig.json") << nlohmann::json{{"$type", "PopupsConfig"}, {"Popups", popups}}.dump();
        Resources::SetRoot(root);
        // Drops assets cached by an earlier environment; the same paths now mean other files.
        Resources::Clear();
        RegisterGameAssetTypes();
    }
    ~SkinsEnv() {
        // The looks in the scene hold pointers to assets, so the engine goes before the cache
        // does.
        engine.reset();
        Resources::Clear();
    }

    // A new run of the game over the same saved preferences.
    void Restart() {
        // The old engine is gone before the new one is built, so two never exist at once.
        engine.reset();
        EngineOptions o;
        o.dataDir = dir.string();
        engine = std::make_unique<Engine>(o);
    }

    // Both handlers, as the game scene makes them: they read the store when they are created.
    void StartHandlers() {
        GameObject& go = engine->CreateObject("Skins");
        player = &go.Add<PlayerSkinHandler>();
        rocket = &go.Add<RocketSkinHandler>();
    }

    static const UnlockSkinData* Skin(const std::string& id) {
        for (const UnlockSkinData& s : ConfigHandler::Unlock()->Skins())
            if (s.ID == id) return &s;
        // Null for an unknown id. Look reads through the result, so it needs an id from the rows.
        return nullptr;
    }
    static VisualData* Look(const std::string& id) { return Skin(id)->Visual.Get(); }

    template <class Observer>
    Observer& AddObserver(const std::string& name, const std::string& skinId) {
        auto& o = engine->CreateObject(name).Add<Observer>();
        o._visual = Look(skinId);
        return o;
    }

    static std::vector<std::string> Ids(const std::vector<const UnlockSkinData*>& skins) {
        std::vector<std::string> out;
        for (const UnlockSkinData* s : skins) out.push_back(s ? s->ID : "none");
        return out;
    }
};

}  // namespace skinstest
