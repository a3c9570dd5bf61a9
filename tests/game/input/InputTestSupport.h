#pragma once
// A level's state the test sets (started, paused), the main configuration with a chosen
// control sensitivity, and a finger the test moves; one frame is 1/60 s of game time.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "game/common/GameEventsHolder.h"
#include "game/common/LevelState.h"
#include "game/game_flow/Configs.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/TestFinger.h"

namespace inputtest {

using namespace game;

struct InputEnv : gametest::GameEnv, ILevelController {
    testsupport::TestFinger& finger = engine->AddModule<testsupport::TestFinger>();
    GameEventsHolder* events = nullptr;

    explicit InputEnv(float sensitivity = 1.f) {
        std::filesystem::create_directories(dir / "assets/Configs");
        nlohmann::json game = {{"$type", "GameConfig"},
                               {"control", {{"sensetivity", sensitivity}}}};
        std::ofstream(dir / "assets/Configs/GameConfig.json") << game.dump();
        Resources::SetRoot(dir / "assets");
        Resources::Clear();
        RegisterGameAssetTypes();
        events = &engine->CreateObject("Game").Add<GameEventsHolder>();
        LevelState::SetController(this);
    }
    ~InputEnv() override {
        LevelState::ClearController(this);
        Resources::Clear();
    }
    GameEventsHolder* LevelEvents() const override { return events; }
    void LevelWin() override {}
    void LevelFail(FailCause) override {}

    void Playing(bool playing) {
        events->IsStarted = playing;
        events->IsPaused = false;
    }
    void Frame() { engine->Frame(); }
    // Each queues the event for the next frame.
    void Down(Vector2 at = {540.f, 960.f}) { finger.Add(InputEvent::Kind::PointerDown, at); }
    void Move(Vector2 at) { finger.Add(InputEvent::Kind::PointerMove, at); }
    void Up(Vector2 at = {540.f, 960.f}) { finger.Add(InputEvent::Kind::PointerUp, at); }
    void Key(const char* name) {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = name;
        finger.next.push_back(e);
    }
};

}  // namespace inputtest
