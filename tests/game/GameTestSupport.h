/*
 * Builds a uniquely named directory, opens the store in it, makes that store current and only then
 * starts the engine; the destructor undoes this in reverse.
 */
#pragma once
// A fresh engine with a prefs store in a temporary data directory, for game tests.
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/core/Core.h"
#include "engine/store/Prefs.h"

namespace gametest {

inline std::filesystem::path TempDir(const std::string& tag) {
    static std::mt19937_64 rng(std::random_device{}());
    auto p = std::filesystem::temp_directory_path() / ("liftload-" + tag + "-" + std::to_string(rng()));
    std::filesystem::create_directories(p);
    return p;
}

struct GameEnv {
    // Must stay declared before the store, whose initializer reads it.
    std::filesystem::path dir = TempDir("game");
    std::unique_ptr<engine::PrefsStore> store = engine::PrefsStore::Open(dir);
    std::unique_ptr<engine::Engine> engine;

    GameEnv() {
        engine::Prefs::Use(store.get());
        engine::EngineOptions o;
        o.dataDir = dir.string();
        engine = std::make_unique<engine::Engine>(o);
    }
    ~GameEnv() {
        engine.reset();
        engine::Prefs::Use(nullptr);
        store.reset();
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor, which would end the test run.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace gametest
